// The port panel: opening and closing the session's port, ports coming and going, and the panel
// while the session waits for a lost port to come back.

#include "mainwindow/mainwindow.h"

#include "base/globals.h"
#include "serial/myserialportinfo.h"
#include "base/verboselog.h"
#include "mainwindow/mainwindowui.h"
#include "net/netendpoint.h"
#include "serial/portlistchange.h"

#include <QComboBox>
#include <QDebug>
#include <QLabel>
#include <QPushButton>

namespace {
QStringList portNamesOf(const QStringList &entries)
{
    QStringList names;
    for (const QString &entry : entries)
        names << MySerialPortInfo::portNameOfEntry(entry);
    return names;
}
} // namespace

void MainWindow::wireSession()
{
    Session *s = terminal.get();
    s->setPortNames(portNamesOf(portList));
    connect(s, &Session::opened, this, [this] { comPortOpenResult(true); });
    connect(s, &Session::failed, this, [this] { comPortOpenResult(false); });
    connect(s, &Session::lost, this, &MainWindow::onPortLost);
    connect(s, &Session::reconnected, this, &MainWindow::onReconnected);
    connect(s, &Session::notice, this, [this](const QString &text) { showNotice(text, true); });
    connect(s, &Session::sendRefused, this, [this](const QString &why) {
        const QPoint at = sendToastPlace();
        showToast(why, scaled(250), at.x(), at.y(), false);
    });
    connect(s, &Session::workerStopped, this, &MainWindow::onWorkerStopped);
    connect(s, &Session::timedSendDue, this, &MainWindow::autoSendTick);
    connect(s, &Session::fileSendProgress, this, &MainWindow::fileSendProgressed);
    connect(s, &Session::fileSendFinished, this, &MainWindow::fileSendEnded);
    connect(this, &MainWindow::newSplitterInterval, s, &Session::newSplitterInterval);
}

void MainWindow::on_openCloseComBtn_clicked()
{
    const QPoint anchor = toastAnchor();
    if (portOpen || terminal->isReconnecting()) {
        // While the port waits to come back, the button still reads "关闭串口": a click ends
        // the waiting like a close.
        showToast(tr("串口已关闭"), scaled(150), anchor.x(), anchor.y(), true);
        terminal->close();
        // A file cut short by this close was said just now; a later loss message is not about it.
        fileCutShortNote.clear();
        ui->openCloseComBtn->setText(tr("打开串口"));
        setPortOpen(false);
    } else if (ui->comPortComboBox->count() > 0) {
        openPort();
    } else {
        showToast(tr("当前没有串口"), scaled(150), anchor.x(), anchor.y(), false);
    }
}

void MainWindow::openPort()
{
    openingEntry = ui->comPortComboBox->currentText();
    terminal->open({MySerialPortInfo::portNameOfEntry(openingEntry),
                    ui->baudrateComboBox->currentText(), dataBits, stopBits, parity,
                    ui->flowCtrComboBox->currentText()});
}

void MainWindow::onWorkerStopped()
{
    // While the session waits for a lost port, the panel stays as it was while open: the
    // button closes, the settings stay fixed.
    setPortWidgetsEnabled(!terminal->isReconnecting());
    endFileSendView();
}

void MainWindow::setPortWidgetsEnabled(bool enabled)
{
    portWidgetsOn = enabled;
    ui->comPortComboBox->setEnabled(enabled);
    // The extra settings stay reachable: the modem lines and the break work on an open port.
    // The pop-up rests its line settings meanwhile, except for a remote serial port, which
    // takes them while open; a network connection without a line never takes them.
    applyPortWidgetState();
}

void MainWindow::setPortOpen(bool open)
{
    portOpen = open;
    applyPortWidgetState();
}

void MainWindow::comPortOpenResult(bool ok)
{
    const QString portName = MySerialPortInfo::portNameOfEntry(openingEntry);
    const QPoint anchor = toastAnchor();
    fileCutShortNote.clear();
    if (ok) {
        // Another program reading the same line takes a share of every byte: that is said
        // instead of the plain success.
        const QString notice = terminal->openNotice();
        if (notice.isEmpty())
            showToast(tr("%1打开成功").arg(portName), scaled(150), anchor.x(), anchor.y(), true);
        else
            showToast(tr("%1打开成功，").arg(portName) + notice, scaled(150), anchor.x(),
                      anchor.y(), false);
        ui->openCloseComBtn->setText(tr("关闭串口"));
        setPortOpen(true);
        currentOpenPort = openingEntry;
        setPortWidgetsEnabled(false);
    } else {
        QString text = tr("%1打开失败").arg(portName);
        const QString reason = terminal->openFailure();
        if (!reason.isEmpty())
            text += tr("：") + reason;
        showToast(text, scaled(150), anchor.x(), anchor.y(), false);
        ui->openCloseComBtn->setText(tr("打开串口"));
        setPortOpen(false);
    }
}

void MainWindow::onPortLost()
{
    const QPoint anchor = toastAnchor();
    QString text = tr("%1串口已断开").arg(terminal->params().comPort);
    // A network connection says why in the user's words; a serial port's reason is the system's.
    if (isNetUrl(terminal->params().comPort) && !terminal->lostReason().isEmpty())
        text += tr("：") + terminal->lostReason();
    if (!fileCutShortNote.isEmpty())
        text += tr("，") + fileCutShortNote;
    showToast(text, scaled(150), anchor.x(), anchor.y(), false);
    showPortGone();
}

void MainWindow::showPortGone()
{
    setPortOpen(false);
    if (terminal->isReconnecting())
        setPortWidgetsEnabled(false);
    else
        ui->openCloseComBtn->setText(tr("打开串口"));
}

void MainWindow::onReconnected()
{
    setPortOpen(true);
    fileCutShortNote.clear();
    // The list was refilled meanwhile; the panel shows the port that is open again.
    const QString port = terminal->params().comPort;
    for (int i = 0; i < ui->comPortComboBox->count(); ++i) {
        const QString entry = ui->comPortComboBox->itemText(i);
        if (MySerialPortInfo::portNameOfEntry(entry) == port) {
            ui->comPortComboBox->setCurrentIndex(i);
            currentOpenPort = entry;
            break;
        }
    }
    const QPoint anchor = toastAnchor();
    showToast(tr("%1已重新连接").arg(port), scaled(150), anchor.x(), anchor.y(), true);
}

void MainWindow::onSerialPortInfoChanged(QStringList spList)
{
    verboseDebug("serial port changed");
    const PortListChange change = portListChange(portList, spList);
    if (change.isEmpty())
        return;

    verboseDebug("currentOpenPort %s", qUtf8Printable(currentOpenPort));
    if (change.removed.contains(currentOpenPort) && !terminal->isReconnecting()) {
        if (portOpen) {
            // Gone before its worker noticed: the same loss, told by this toast.
            terminal->portRemoved(portNamesOf(spList));
            showPortGone();
        } else {
            terminal->close();
            ui->openCloseComBtn->setText(tr("打开串口"));
        }
    }
    QString message = portListChangeMessage(change);
    if (!fileCutShortNote.isEmpty())
        message += tr("，") + fileCutShortNote;
    const QPoint anchor = toastAnchor();
    showToast(message, scaled(200), anchor.x(), anchor.y(), false);

    portList = spList;
    fillPortBox();

    // A port awaited back may be opened now.
    terminal->portListChanged(portNamesOf(portList));
}

void MainWindow::onMoreSpSettingChanged(QString bitNum, QString stopBit, QString parity)
{
    dataBits = bitNum;
    stopBits = stopBit;
    this->parity = parity;
    applyLineSettingsLive();
}

void MainWindow::onNewSplitterInterval(uint32_t interval)
{
    verboseDebug() << "interval2" << interval;
    emit newSplitterInterval(QString::number(interval));
}

bool MainWindow::openPortAtStart(const QString &portName)
{
    if (isNetUrl(portName))
        return openNetPortAtStart(portName);
    const int index = MySerialPortInfo::indexOfPort(portList, portName);
    if (index < 0) {
        const QPoint anchor = toastAnchor();
        showToast(tr("%1打开失败").arg(portName), scaled(150), anchor.x(), anchor.y(), false);
        return false;
    }
    ui->comPortComboBox->setCurrentIndex(index);
    openPort();
    return true;
}
