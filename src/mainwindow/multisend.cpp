// Multi-send: fifteen prepared rows, each sent with one click. The window belongs to the more
// menu (menu.cpp).

#include "mainwindow/mainwindow.h"

void MainWindow::on_multiSend(QByteArray data, QString org)
{
    // The receive area records the row's text as typed, not the converted bytes.
    if (portOpen)
        sendAndShow(data, org);
}
