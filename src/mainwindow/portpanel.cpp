// The port panel: opening and closing the port on the worker thread, and ports coming and going.

#include "mainwindow/mainwindow.h"

#include "app/globals.h"
#include "app/myserialportinfo.h"
#include "mainwindow/mainwindowui.h"
#include "serial/spwork.h"

#include <QComboBox>
#include <QDebug>
#include <QLabel>
#include <QPushButton>
#include <QSet>

void MainWindow::on_openCloseComBtn_clicked()
{
    const QPoint anchor = toastAnchor();
    if (portOpen) {
        showToast(QStringLiteral("串口已关闭"), scaled(150), anchor.x(), anchor.y(), true);
        stopWorker();
        ui->openCloseComBtn->setText(QStringLiteral("打开串口"));
        portOpen = false;
    } else if (ui->comPortComboBox->count() > 0) {
        openPort();
    } else {
        showToast(QStringLiteral("当前没有串口"), scaled(150), anchor.x(), anchor.y(), false);
    }
}

void MainWindow::openPort()
{
    stopWorker();

    auto *worker = new SpWork(globalConfigure);
    worker->moveToThread(&workerThread);
    const quint64 generation = ++workerGeneration;
    connect(&workerThread, &QThread::finished, worker, &QObject::deleteLater);
    connect(this, &MainWindow::spStart, worker, &SpWork::start);
    connect(this, &MainWindow::spWrite, worker, &SpWork::writeData);
    connect(worker, &SpWork::openComResult, this, [this, generation](bool ok) {
        if (generation == workerGeneration)
            comPortOpenResult(ok);
    });
    connect(worker, &SpWork::newFrame, &frameInbox, &FrameInbox::push, Qt::DirectConnection);
    connect(this, &MainWindow::newSplitterInterval, worker, &SpWork::onNewSplitterInterval);
    connect(this, &MainWindow::spClose, worker, &SpWork::closeSp);
    workerThread.start(QThread::InheritPriority);

    emit spStart(MySerialPortInfo::portNameOfEntry(ui->comPortComboBox->currentText()),
                 ui->baudrateComboBox->currentText(), dataBits, stopBits, parity,
                 ui->flowCtrComboBox->currentText());
}

void MainWindow::stopWorker()
{
    setPortWidgetsEnabled(true);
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
    ui->moreComSettingBtn->setEnabled(enabled);
}

void MainWindow::comPortOpenResult(bool ok)
{
    const QString portName = MySerialPortInfo::portNameOfEntry(ui->comPortComboBox->currentText());
    const QPoint anchor = toastAnchor();
    if (ok) {
        showToast(portName + QStringLiteral("打开成功"), scaled(150), anchor.x(), anchor.y(), true);
        ui->openCloseComBtn->setText(QStringLiteral("关闭串口"));
        portOpen = true;
        currentOpenPort = ui->comPortComboBox->currentText();
        setPortWidgetsEnabled(false);
    } else {
        showToast(portName + QStringLiteral("打开失败"), scaled(150), anchor.x(), anchor.y(), false);
        ui->openCloseComBtn->setText(QStringLiteral("打开串口"));
        portOpen = false;
    }
}

void MainWindow::onSerialPortInfoChanged(QStringList spList)
{
    qDebug("serial port changed");
    const QSet<QString> oldSet(portList.cbegin(), portList.cend());
    const QSet<QString> newSet(spList.cbegin(), spList.cend());
    if (oldSet == newSet)
        return;

    QString message;
    const QSet<QString> removed = oldSet - newSet;
    if (!removed.isEmpty()) {
        for (const QString &entry : removed)
            message += MySerialPortInfo::portNameOfEntry(entry) + QLatin1Char(' ');
        message += QStringLiteral("已被移除  ");
        qDebug("currentOpenPort %s", qUtf8Printable(currentOpenPort));
        if (removed.contains(currentOpenPort)) {
            stopWorker();
            ui->openCloseComBtn->setText(QStringLiteral("打开串口"));
            portOpen = false;
        }
    }
    const QSet<QString> added = newSet - oldSet;
    if (!added.isEmpty()) {
        message += QStringLiteral("新添加");
        for (const QString &entry : added)
            message += MySerialPortInfo::portNameOfEntry(entry) + QLatin1Char(' ');
    }
    const QPoint anchor = toastAnchor();
    showToast(message, scaled(200), anchor.x(), anchor.y(), false);

    portList = spList;
    ui->comPortComboBox->clear();
    ui->comPortComboBox->addItems(portList);
}

void MainWindow::onMoreSpSettingChanged(QString bitNum, QString stopBit, QString parity)
{
    dataBits = bitNum;
    stopBits = stopBit;
    this->parity = parity;
}

void MainWindow::onNewSplitterInterval(uint32_t interval)
{
    qDebug() << "interval2" << interval;
    emit newSplitterInterval(QString::number(interval));
}
