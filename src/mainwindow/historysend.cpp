// History send: the pop-up of texts sent from the send box.

#include "mainwindow/mainwindow.h"

#include "base/globals.h"
#include "mainwindow/mainwindowui.h"
#include "sendingui/historysendform.h"

#include <QPlainTextEdit>

void MainWindow::createHistoryPopup()
{
    historySendForm = new HistorySendForm(globalConfigure, this);
    historySendForm->setAutoFillBackground(true);
    // A pop-up floats over the send area and closes by itself on a click elsewhere.
    historySendForm->setWindowFlags(Qt::Popup);
    connect(historySendForm, &HistorySendForm::sendHistoryData, this,
            &MainWindow::onSendHistoryData);
}

void MainWindow::addToHistoryPopup(const QString &text)
{
    historySendForm->addHistoryItem(text);
}

void MainWindow::on_historySendBtn_clicked()
{
    // Its bottom-right corner sits 50 x s left of and 5 x s above the window's, over the send
    // area; the offsets are added unrounded and only the result is truncated.
    const float x = float(this->x() + width() - historySendForm->width()) - 50 * scaleFactor;
    const float y = float(this->y() + height() - historySendForm->height()) - 5 * scaleFactor;
    historySendForm->move(int(x), int(y));
    historySendForm->show();
}

void MainWindow::onSendHistoryData(QString data)
{
    ui->sendPlainTextEdit->clear();
    ui->sendPlainTextEdit->setPlainText(data);
}
