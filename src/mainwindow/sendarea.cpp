// The send area: the send button, timed sending and the send options. Every byte that reaches the
// port goes through the session's send, which sendAndShow stands for here.

#include "mainwindow/mainwindow.h"

#include "base/globals.h"
#include "base/verboselog.h"
#include "config/myconfigure.h"
#include "mainwindow/mainwindowui.h"
#include "sending/sendcompose.h"
#include "sending/hexconvert.h"

#include <QCheckBox>
#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

// Bytes are dropped without a message while the port is closed, so a caller that wants to tell the
// user has to test portOpen first, as the send button does.
void MainWindow::sendAndShow(const QByteArray &bytes, const QString &shownText, SendOrigin origin)
{
    if (!portOpen)
        return;
    terminal->send(bytes, origin, shownText);
}

QPoint MainWindow::sendToastPlace() const
{
    return {ui->sendPlainTextEdit->x() + scaled(20), ui->sendPlainTextEdit->y() + scaled(10)};
}

// The text is remembered before the port and the hex format are checked, so an entry refused by
// either check has already been handed to the history.
void MainWindow::on_sendBtn_clicked()
{
    const QString text = ui->sendPlainTextEdit->toPlainText();
    const QPoint at = sendToastPlace();
    if (text.isEmpty()) {
        showToast(tr("输入不能为空"), scaled(150), at.x(), at.y(), true);
        return;
    }
    // A huge paste is sent and shown but not remembered: the history is saved whole each time.
    if (MyConfigure::fitsHistory(text))
        addToHistoryPopup(text);
    globalConfigure->addHistory(text);
    if (!portOpen) {
        showToast(tr("串口未打开"), scaled(250), at.x(), at.y(), true);
        return;
    }
    ComposedSend send = composeManualSend(text, sendHex, autoLine);
    if (send.result == ComposedSend::InvalidHex) {
        showToast(tr("请输入有效的16进制格式，如 1F 0A 23 或者 1F0A23"), scaled(350), at.x(),
                  at.y(), true);
        return;
    }
    // Only hex sends take the check. The bytes and the shown text are passed together so that the
    // display can match what is sent.
    if (sendHex)
        appendCheckToHexSend(send.bytes, send.shownText, appendCheck);
    verboseDebug() << send.bytes.size();
    sendAndShow(send.bytes, send.shownText);
}

// Starting is refused with a message if the port is closed, the box is empty or the hex is
// invalid. The first failing test decides: a closed port with an empty box reports the port.
void MainWindow::on_autoSendCheckBox_clicked()
{
    const bool on = ui->autoSendCheckBox->isChecked();
    const QString text = ui->sendPlainTextEdit->toPlainText();
    if (!on) {
        terminal->stopTimedSend();
        return;
    }
    const QPoint at = sendToastPlace();
    QString refusal;
    int width = scaled(250);
    if (!portOpen) {
        refusal = tr("串口未打开");
        width = scaled(150);
    } else if (text.isEmpty()) {
        refusal = tr("输入框没有有效数据");
    } else if (sendHex && !isHexValid(text)) {
        refusal = tr("输入有效的16进制格式，如 1F 0A 23");
    }
    if (!refusal.isEmpty()) {
        showToast(refusal, width, at.x(), at.y(), true);
        // The click has already ticked the box, so a refusal must untick it. setChecked does not
        // emit clicked, so this slot is not run again.
        ui->autoSendCheckBox->setChecked(false);
        return;
    }
    terminal->startTimedSend();
}

// The box and the options are read afresh at each tick, so an edit takes effect with the next
// send. That is also why the hex is checked again here, although it was valid at the start. A
// closed port, empty content or invalid hex skips this tick only; the timed sending itself is not
// stopped.
void MainWindow::autoSendTick()
{
    if (!portOpen)
        return;
    ComposedSend send = composeTimedSend(ui->sendPlainTextEdit->toPlainText(), sendHex, autoLine);
    if (send.result == ComposedSend::Empty)
        return;
    if (send.result == ComposedSend::InvalidHex) {
        const QPoint at = sendToastPlace();
        showToast(tr("请输入有效的16进制格式，如 1F 0A 23"), scaled(250), at.x(), at.y(), true);
        return;
    }
    if (sendHex)
        appendCheckToHexSend(send.bytes, send.shownText, appendCheck);
    // The origin marks this send as timed; the button leaves it at the default.
    sendAndShow(send.bytes, send.shownText, SendOrigin::Timed);
}

void MainWindow::on_sendAutoFreqLineEdit_editingFinished()
{
    setRepeatInterval(ui->sendAutoFreqLineEdit->text());
}

// The field holds a frequency, which is converted once. The same interval then goes to the session
// and to the saved configuration, so both hold one value.
void MainWindow::setRepeatInterval(const QString &frequencyText)
{
    verboseDebug("interval %s", qUtf8Printable(frequencyText));
    const float repeatInterval = repeatIntervalForFrequency(frequencyText);
    verboseDebug() << "setRepeatInterval " << repeatInterval;
    terminal->setRepeatInterval(repeatInterval);
    globalConfigure->autoSendInterval = repeatInterval;
    globalConfigure->saveCheckOptConfig();
    verboseDebug("repeatInterval %f", double(repeatInterval));
}

void MainWindow::on_sendAutoFreqLineEdit_returnPressed()
{
    // Return also ends the editing, which is where the frequency is taken.
}

void MainWindow::on_sendHexCheckBox_clicked()
{
    // The send paths read this field, not the check box, so a change applies from the next send or
    // tick on.
    sendHex = ui->sendHexCheckBox->isChecked();
    globalConfigure->sendHex = sendHex;
    globalConfigure->saveCheckOptConfig();
}

void MainWindow::on_sendAutoLineCheckBox_clicked()
{
    autoLine = ui->sendAutoLineCheckBox->isChecked();
    globalConfigure->autoLine = autoLine;
    globalConfigure->saveCheckOptConfig();
}

void MainWindow::on_sendPlainTextEdit_textChanged() {}
