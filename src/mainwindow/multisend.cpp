// Multi-send: fifteen prepared rows, each sent with one click.

#include "mainwindow/mainwindow.h"

void MainWindow::showMultiSendWindow() {}
void MainWindow::on_multiSend(QByteArray data, QString org)
{
    Q_UNUSED(data)
    Q_UNUSED(org)
}
