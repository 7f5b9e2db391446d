// The online services: feedback, version check, advert and start statistic.

#include "mainwindow/mainwindow.h"

void MainWindow::connectOnlineServices() {}
void MainWindow::on_feedBackClick() {}
void MainWindow::on_newVersionGet(QString newVersion) { Q_UNUSED(newVersion) }
void MainWindow::onNewAdTitleAndAdress(QString title, QString address)
{
    Q_UNUSED(title)
    Q_UNUSED(address)
}
void MainWindow::on_advPushButton_clicked() {}
void MainWindow::on_sendReqAdTitleAddressTimerout() {}
void MainWindow::on_sendStartStatisticTimerTimeout() {}
