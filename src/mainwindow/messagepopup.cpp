// The small pop-up that answers a version check.

#include "mainwindow/mainwindow.h"

#include "ui/popupmessageboxform.h"

void MainWindow::createMessagePopup()
{
    // Created once and kept: each answer only changes its text, colour, size and place.
    popUpMessage = new PopUpMessageBoxForm(this, QString());
}
