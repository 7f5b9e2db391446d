// The small pop-up that answers a version check.

#include "mainwindow/mainwindow.h"

void MainWindow::createMessagePopup() {}
