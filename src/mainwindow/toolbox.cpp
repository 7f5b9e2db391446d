// The checksum tool box.

#include "mainwindow/mainwindow.h"

void MainWindow::on_toolBoxClick() {}
