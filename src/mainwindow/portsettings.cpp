// The extra line settings pop-up and the frame-split settings window.

#include "mainwindow/mainwindow.h"

void MainWindow::on_moreComSettingBtn_clicked() {}
void MainWindow::on_settingBtnClick() {}
