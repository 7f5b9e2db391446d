// The application's look: one style sheet for the scale factor.

#include "mainwindow/mainwindow.h"

void MainWindow::applyStyleSheet() {}
