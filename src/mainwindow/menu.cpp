// The more menu and the help window.

#include "mainwindow/mainwindow.h"

void MainWindow::createHelpWindow() {}
void MainWindow::on_moreFunctionBtn_clicked() {}
void MainWindow::on_helpBtnClick() {}
