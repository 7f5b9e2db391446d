// The more menu and what it opens: the multi-send window it owns, the checksum tool box and the
// help window.

#include "mainwindow/mainwindow.h"

#include "sending/multisendform.h"
#include "tools/toolboxform.h"
#include "ui/helpform.h"
#include "ui/moremenuform.h"

namespace {
// The menu is built once, either by its button or by a request for the multi-send window that
// it owns, and afterwards only moved and shown.
MoreMenuForm *ensureMoreMenu(MainWindow *owner, MoreMenuForm *&menu)
{
    if (!menu) {
        menu = new MoreMenuForm(owner);
        menu->setAutoFillBackground(true);
        // A pop-up closes by itself on a click anywhere outside it.
        menu->setWindowFlags(Qt::Popup);
    }
    return menu;
}
} // namespace

void MainWindow::createHelpWindow()
{
    helpForm = new HelpForm(this);
    helpForm->setWindowTitle(tr("帮助"));
    helpForm->setWindowFlag(Qt::Dialog, true);
}

void MainWindow::on_moreFunctionBtn_clicked()
{
    MoreMenuForm *menu = ensureMoreMenu(this, moreMenuForm);
    // Its bottom-right corner sits 2 x s left of the window's right edge, its top 258 x s above
    // the window's bottom; the offsets are added unrounded and only the result is truncated.
    const float menuX = float(x() + width() - menu->width()) - 2 * scaleFactor;
    const float menuY = float(y() + height()) - 258 * scaleFactor;
    menu->move(int(menuX), int(menuY));
    menu->show();
}

void MainWindow::on_helpBtnClick()
{
    helpForm->show();
}

void MainWindow::showMultiSendWindow()
{
    // The menu owns the window. Asking for it before the menu was ever opened builds the menu
    // without showing it, so there is still only one multi-send window in the run.
    ensureMoreMenu(this, moreMenuForm)->multiSendWindow()->show();
}

void MainWindow::on_multiSend(QByteArray data, QString org)
{
    // The receive area records the row's text as typed, not the converted bytes.
    if (portOpen)
        sendAndShow(data, org, SendOrigin::Row);
}

void MainWindow::on_toolBoxClick()
{
    if (!toolBoxForm) {
        toolBoxForm = new ToolBoxForm(this);
        toolBoxForm->setWindowTitle(tr("工具箱"));
        toolBoxForm->setWindowFlag(Qt::Dialog, true);
    }
    toolBoxForm->show();
}
