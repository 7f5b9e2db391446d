// History send: the pop-up of texts sent from the send box.

#include "mainwindow/mainwindow.h"

void MainWindow::createHistoryPopup() {}
void MainWindow::addToHistoryPopup(const QString &text) { Q_UNUSED(text) }
void MainWindow::on_historySendBtn_clicked() {}
void MainWindow::onSendHistoryData(QString data) { Q_UNUSED(data) }
