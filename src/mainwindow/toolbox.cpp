// The checksum tool box.

#include "mainwindow/mainwindow.h"

#include "tools/toolboxform.h"

void MainWindow::on_toolBoxClick()
{
    // Built at the first click and reused afterwards; as a child it is deleted with this window.
    if (!toolBoxForm) {
        toolBoxForm = new ToolBoxForm(this);
        toolBoxForm->setWindowTitle(tr("工具箱"));
        toolBoxForm->setWindowFlag(Qt::Dialog, true);
    }
    toolBoxForm->show();
}
