// Multi-send: fifteen prepared rows, each sent with one click.

#include "mainwindow/mainwindow.h"

#include "sending/multisendform.h"

void MainWindow::showMultiSendWindow()
{
    // Hidden, never rebuilt, when closed: the rows keep what was typed for the whole run.
    if (!multiSendForm) {
        multiSendForm = new MultiSendForm(this);
        multiSendForm->setWindowFlags(Qt::Window);
    }
    multiSendForm->show();
}

void MainWindow::on_multiSend(QByteArray data, QString org)
{
    // The receive area records the row's text as typed, not the converted bytes.
    if (portOpen)
        sendAndShow(data, org);
}
