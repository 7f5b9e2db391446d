// The port panel: opening and closing the port on the worker thread, ports coming and going, and
// reopening a port whose device went away.

#include "mainwindow/mainwindow.h"

#include "base/globals.h"
#include "serial/myserialportinfo.h"
#include "base/verboselog.h"
#include "mainwindow/mainwindowui.h"
#include "serial/portlistchange.h"
#include "serial/spwork.h"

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

void MainWindow::on_openCloseComBtn_clicked()
{
    const QPoint anchor = toastAnchor();
    if (portOpen || reconnect.isWaiting()) {
        // While the port waits to come back, the button still reads "关闭串口": a click ends
        // the waiting like a close.
        showToast(tr("串口已关闭"), scaled(150), anchor.x(), anchor.y(), true);
        stopReconnecting();
        stopWorker();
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
    startWorker({MySerialPortInfo::portNameOfEntry(openingEntry),
                 ui->baudrateComboBox->currentText(), dataBits, stopBits, parity,
                 ui->flowCtrComboBox->currentText()});
}

void MainWindow::startWorker(const PortParams &params)
{
    stopWorker();

    auto *worker = new SpWork(globalConfigure);
    worker->moveToThread(&workerThread);
    const quint64 generation = workerGeneration;
    sessionParams = params;
    openFailure.clear();
    connect(&workerThread, &QThread::finished, worker, &QObject::deleteLater);
    connect(this, &MainWindow::spStart, worker, &SpWork::start);
    connect(this, &MainWindow::spWrite, worker, &SpWork::writeData);
    connect(worker, &SpWork::openComFailed, this, [this, generation](const QString &reason) {
        if (generation == workerGeneration)
            openFailure = reason;
    });
    connect(worker, &SpWork::openComResult, this, [this, generation](bool ok) {
        if (generation != workerGeneration)
            return;
        if (reconnect.isAttempting())
            reconnectResult(ok);
        else
            comPortOpenResult(ok);
    });
    connect(worker, &SpWork::portLost, this, [this, generation] {
        if (generation == workerGeneration && portOpen)
            onPortLost();
    });
    connect(worker, &SpWork::newFrame, &recvPipeline->inbox(), &FrameInbox::push,
            Qt::DirectConnection);
    connect(this, &MainWindow::newSplitterInterval, worker, &SpWork::onNewSplitterInterval);
    connect(this, &MainWindow::spClose, worker, &SpWork::closeSp);
    connect(this, &MainWindow::spModemLines, worker, &SpWork::setModemLines);
    connect(this, &MainWindow::spSendBreak, worker, &SpWork::sendBreak);
    connectFileSend(worker, generation);
    workerThread.start(QThread::InheritPriority);

    emit spStart(params.comPort, params.baudrate, params.dataBitCount, params.stopBitCount,
                 params.parity, params.hwFlowCtr);
}

void MainWindow::stopWorker()
{
    setPortWidgetsEnabled(true);
    endFileSendView();
    // Whatever the stopped worker still has queued for this window (an open result above all)
    // no longer speaks for the panel.
    ++workerGeneration;
    emit spClose();
    workerThread.quit();
    // Blocks until the worker thread has ended; its finished() deletes the worker, which also
    // closes the port if closeSp did not get to run.
    workerThread.wait();
}

void MainWindow::setPortWidgetsEnabled(bool enabled)
{
    ui->comPortComboBox->setEnabled(enabled);
    ui->baudrateComboBox->setEnabled(enabled);
    ui->flowCtrComboBox->setEnabled(enabled);
    // The extra settings stay reachable: the modem lines and the break work on an open port.
    // The pop-up rests its line settings meanwhile.
    updatePortSettingsPopup();
}

void MainWindow::setPortOpen(bool open)
{
    portOpen = open;
    updatePortSettingsPopup();
}

void MainWindow::comPortOpenResult(bool ok)
{
    const QString portName = MySerialPortInfo::portNameOfEntry(openingEntry);
    const QPoint anchor = toastAnchor();
    if (ok) {
        showToast(tr("%1打开成功").arg(portName), scaled(150), anchor.x(), anchor.y(), true);
        ui->openCloseComBtn->setText(tr("关闭串口"));
        setPortOpen(true);
        currentOpenPort = openingEntry;
        setPortWidgetsEnabled(false);
    } else {
        QString text = tr("%1打开失败").arg(portName);
        if (!openFailure.isEmpty())
            text += tr("：") + openFailure;
        showToast(text, scaled(150), anchor.x(), anchor.y(), false);
        ui->openCloseComBtn->setText(tr("打开串口"));
        setPortOpen(false);
    }
}

void MainWindow::onPortLost()
{
    const QPoint anchor = toastAnchor();
    showToast(tr("%1串口已断开").arg(sessionParams.comPort), scaled(150), anchor.x(), anchor.y(),
              false);
    portWentAway(portList);
}

void MainWindow::portWentAway(const QStringList &listedEntries)
{
    stopWorker();
    setPortOpen(false);
    if (!globalConfigure->autoReconnect) {
        ui->openCloseComBtn->setText(tr("打开串口"));
        return;
    }
    // The panel stays as it was while open: the button closes, the settings stay fixed.
    setPortWidgetsEnabled(false);
    reconnect.start(sessionParams.comPort,
                    portNamesOf(listedEntries).contains(sessionParams.comPort),
                    panelClock.elapsed());
    scheduleReconnect();
}

void MainWindow::scheduleReconnect()
{
    const qint64 at = reconnect.nextAttemptAt();
    if (at < 0)
        reconnectTimer.stop();
    else
        reconnectTimer.start(int(qMax<qint64>(0, at - panelClock.elapsed())));
}

void MainWindow::reconnectTick()
{
    if (reconnect.tick(panelClock.elapsed()))
        startReconnectAttempt();
    scheduleReconnect();
}

void MainWindow::startReconnectAttempt()
{
    reconnect.attemptStarted();
    startWorker(sessionParams);
    // The port widgets stay fixed while the panel waits.
    setPortWidgetsEnabled(false);
}

void MainWindow::reconnectResult(bool ok)
{
    if (!ok) {
        verboseDebug("reconnect to %s failed", qUtf8Printable(sessionParams.comPort));
        reconnect.attemptFailed(panelClock.elapsed());
        scheduleReconnect();
        return;
    }
    stopReconnecting();
    setPortOpen(true);
    // The list was refilled meanwhile; the panel shows the port that is open again.
    for (int i = 0; i < ui->comPortComboBox->count(); ++i) {
        const QString entry = ui->comPortComboBox->itemText(i);
        if (MySerialPortInfo::portNameOfEntry(entry) == sessionParams.comPort) {
            ui->comPortComboBox->setCurrentIndex(i);
            currentOpenPort = entry;
            break;
        }
    }
    const QPoint anchor = toastAnchor();
    showToast(tr("%1已重新连接").arg(sessionParams.comPort), scaled(150), anchor.x(), anchor.y(),
              true);
}

void MainWindow::stopReconnecting()
{
    reconnect.stop();
    reconnectTimer.stop();
}

void MainWindow::onSerialPortInfoChanged(QStringList spList)
{
    verboseDebug("serial port changed");
    const PortListChange change = portListChange(portList, spList);
    if (change.isEmpty())
        return;

    verboseDebug("currentOpenPort %s", qUtf8Printable(currentOpenPort));
    if (change.removed.contains(currentOpenPort) && !reconnect.isWaiting()) {
        if (portOpen) {
            // Gone before its worker noticed: the same loss, told by this toast.
            portWentAway(spList);
        } else {
            stopWorker();
            ui->openCloseComBtn->setText(tr("打开串口"));
        }
    }
    const QString message = portListChangeMessage(change);
    const QPoint anchor = toastAnchor();
    showToast(message, scaled(200), anchor.x(), anchor.y(), false);

    portList = spList;
    ui->comPortComboBox->clear();
    ui->comPortComboBox->addItems(portList);

    if (reconnect.isWaiting()) {
        if (reconnect.portListChanged(portNamesOf(portList), panelClock.elapsed()))
            startReconnectAttempt();
        scheduleReconnect();
    }
}

void MainWindow::onMoreSpSettingChanged(QString bitNum, QString stopBit, QString parity)
{
    dataBits = bitNum;
    stopBits = stopBit;
    this->parity = parity;
}

void MainWindow::onNewSplitterInterval(uint32_t interval)
{
    verboseDebug() << "interval2" << interval;
    emit newSplitterInterval(QString::number(interval));
}

bool MainWindow::openPortAtStart(const QString &portName)
{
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
