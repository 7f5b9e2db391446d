// The receive area's right-click menu: the text edit's own entries, then the window's.

#include "mainwindow/mainwindow.h"

#include "mainwindow/mainwindowui.h"
#include "receive/recvtextedit.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>

// Replaces the text edit's automatic right-click menu with one built for each request from its
// standard entries and the window's shared plotAction, which must exist by then.
void MainWindow::setUpRecvContextMenu()
{
    ui->recvPlainTextEdit->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->recvPlainTextEdit, &QWidget::customContextMenuRequested, this,
            &MainWindow::showRecvContextMenu);
}

void MainWindow::showRecvContextMenu(const QPoint &position)
{
    RecvTextEdit *area = ui->recvPlainTextEdit;
    QMenu *menu = area->createStandardContextMenu(position);
    menu->setObjectName(QStringLiteral("recvContextMenu"));
    // popup() returns at once, so the menu has to delete itself on closing; plotAction belongs to
    // the window and outlives it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSeparator();
    menu->addAction(plotAction);
    menu->popup(area->viewport()->mapToGlobal(position));
}
