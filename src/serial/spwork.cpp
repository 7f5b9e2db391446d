#include "serial/spwork.h"

#include "base/verboselog.h"
#include "config/myconfigure.h"
#include "serial/portsettings.h"
#include "serial/timestamp.h"

#include <QSerialPort>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <poll.h>
#include <unistd.h>
#endif

SpWork::SpWork(MyConfigure *config, QObject *parent)
    : QObject(parent), config(config), splitter(config->splitterInterval), dtr(config->dtr),
      rts(config->rts)
{
}

// The port and the timer are children, so they go with the worker, on the worker thread.
SpWork::~SpWork() = default;

void SpWork::start(QString comPort, QString baudrate, QString dataBits, QString stopBits,
                   QString parity, QString hwFlowCtr)
{
    if (openSerialPort(comPort, baudrate, dataBits, stopBits, parity, hwFlowCtr) != 0) {
        emit openComFailed(openFailureReason(openFailure));
        emit openComResult(false);
        return;
    }
    frameTimer = new QTimer(this);
    emit openComResult(true);
    connect(serialPort, &QSerialPort::readyRead, this, &SpWork::newData);
    connect(serialPort, &QSerialPort::errorOccurred, this, &SpWork::onPortError);
    connect(serialPort, &QSerialPort::bytesWritten, this, &SpWork::onBytesWritten);
    connect(frameTimer, &QTimer::timeout, this, &SpWork::onFrameTimeoutEnough);
}

int32_t SpWork::openSerialPort(QString serialPortName, QString serialPortBaudRate, QString dataBit,
                               QString stopBit, QString parity, QString flowCtr)
{
    // Created here, inside start(), so that the port belongs to the worker thread.
    serialPort = new QSerialPort(this);
    if (serialPortName == QLatin1String("No Serial Port"))
        return -1;

    // Stored before anything is checked, so that even refused values come back next time.
    config->storeSpConfig(
        PortParams{serialPortName, serialPortBaudRate, dataBit, stopBit, parity, flowCtr});

    const PortSettings settings =
        parsePortSettings(serialPortName, serialPortBaudRate, dataBit, stopBit, parity, flowCtr);
    if (settings.refused != RefusedPortSetting::None) {
        qDebug("%s", refusedPortSettingMessage(settings.refused));
        return -1;
    }
    serialPort->setPortName(settings.portName);
    serialPort->setBaudRate(settings.baudRate, QSerialPort::AllDirections);
    serialPort->setDataBits(settings.dataBits);
    serialPort->setStopBits(settings.stopBits);
    serialPort->setParity(settings.parity);
    serialPort->setFlowControl(settings.flowControl);

    if (!serialPort->open(QIODevice::ReadWrite)) {
        qDebug("Failed to open port %s, error: %s", serialPortName.toLocal8Bit().constData(),
               serialPort->errorString().toLocal8Bit().constData());
        openFailure = {serialPort->error(), serialPort->errorString(),
                       serialPort->error() == QSerialPort::PermissionError
                           && portAccessDenied(serialPortName)};
        return -1;
    }
    // Whatever the driver collected before we owned the port belongs to nobody.
    serialPort->clear(QSerialPort::AllDirections);
    // The system asserts both lines as it opens a port; a board whose reset hangs on them sees
    // them drop again right away when they are to stay off.
    applyModemLines();
    return 0;
}

void SpWork::newData()
{
    // Exactly what the port holds: readAll() allocates a larger buffer, grows it for a second
    // try and shrinks it again, a copy and three allocations per notification.
    const QByteArray chunk = serialPort->read(serialPort->bytesAvailable());
    takeChunk(chunk);
#ifdef Q_OS_UNIX
    if (chunk.size() >= BUSY_CHUNK)
        takeWaitingChunks();
#endif
    // The line has to stay quiet for IDLE_FLUSH_MS from the last chunk on.
    if (splitter.hasPending())
        frameTimer->start(IDLE_FLUSH_MS);
}

void SpWork::takeChunk(const QByteArray &chunk)
{
    // The splitter needs a time line, and the gap rule is defined on whole milliseconds elapsed
    // since the previous chunk. Advancing the time line by exactly that count keeps every gap the
    // splitter sees equal to lastChunkTimer's reading.
    if (lastChunkTimer.isValid()) {
        chunkClockMs += lastChunkTimer.restart();
    } else {
        lastChunkTimer.start();
    }
    const QByteArray frame = splitter.takeChunk(chunk, chunkClockMs);
    if (!frame.isEmpty())
        emitFrame(frame);
}

#ifdef Q_OS_UNIX
void SpWork::takeWaitingChunks()
{
    // A read gets what the system's line buffer holds, a few KiB. Under a fast stream the next
    // chunk is there by the time this one is cut, and going back to the event loop for each one
    // (a poll, the notifier, the idle timer's restart) cost as much again as reading it. So
    // after a full read the next chunks are read here until the line has nothing more, each on
    // its own, exactly as the event loop would have delivered them. The bound keeps writes and a
    // close from waiting longer than about a millisecond.
    static constexpr int MAX_READS_PER_PASS = 64;
    static constexpr int READ_SIZE = 32768;
    const int fd = int(serialPort->handle());
    char buffer[READ_SIZE];
    for (int i = 0; i < MAX_READS_PER_PASS; ++i) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // Nothing there, or the line failed: the port sees it at its next look and reports it.
        if (n <= 0)
            return;
        takeChunk(QByteArray::fromRawData(buffer, int(n)));
    }
}
#endif

void SpWork::writeData(QByteArray data)
{
    // Nothing to write to before start() made the port; QSerialPort itself refuses a closed one.
    if (serialPort)
        ledger.queued(serialPort->write(data), false);
}

void SpWork::closeSp()
{
    // The frame being cut goes out now: the thread is stopped right after a close, before an
    // idle flush could come.
    if (serialPort && serialPort->isOpen())
        finishPort();
}

void SpWork::onPortError(QSerialPort::SerialPortError error)
{
    const bool hungUp = lineHungUp();
    if (!portErrorMeansLoss(error, hungUp))
        return;
    // After a hang-up the port's error text is whatever the system said last, often unrelated.
    qDebug("port %s lost: %s", qUtf8Printable(serialPort->portName()),
           hungUp ? "hang-up" : qUtf8Printable(serialPort->errorString()));
    finishPort();
    emit portLost();
}

bool SpWork::lineHungUp() const
{
#ifdef Q_OS_UNIX
    // After a hang-up every read returns nothing and the line stays readable, so the port would
    // report the same read error again at once, for ever.
    pollfd line{int(serialPort->handle()), POLLIN, 0};
    return ::poll(&line, 1, 0) > 0 && (line.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
#else
    return false;
#endif
}

void SpWork::finishPort()
{
    // Closing a line that is gone raises errors of its own, which must not count as a loss.
    disconnect(serialPort, nullptr, this, nullptr);
    if (breakTimer && breakTimer->isActive()) {
        breakTimer->stop();
        endBreak();
    }
    if (fileJob)
        finishFileSend(tr("串口已关闭"));
    ledger.clear();
    if (serialPort->bytesAvailable() > 0)
        newData();
    if (frameTimer) {
        onFrameTimeoutEnough();
        frameTimer->stop();
    }
    serialPort->close();
}

void SpWork::onFrameTimeoutEnough()
{
    // With nothing buffered the timer just keeps running; the next chunk restarts it anyway.
    const QByteArray frame = splitter.flush();
    if (!frame.isEmpty())
        emitFrame(frame);
}

void SpWork::onNewSplitterInterval(QString interval)
{
    verboseDebug("new interval %s", interval.toLocal8Bit().constData());
    // toUInt() gives 0 for anything that is not an unsigned 32-bit decimal number.
    splitter.setInterval(interval.toUInt(nullptr, 10));
}

void SpWork::emitFrame(const QByteArray &frame)
{
    // Nothing is buffered after a hand-over, so there is nothing left for the idle timer to do.
    frameTimer->stop();
    // Stamped at hand-over, not at the first byte: a frame cut by the gap rule carries the arrival
    // time of the chunk that ended it, one cut by the idle flush a time 15 ms after its last byte.
    emit newFrame(currentTimeStamp(), frame);
}

void SpWork::setModemLines(bool dtr, bool rts)
{
    this->dtr = dtr;
    this->rts = rts;
    applyModemLines();
}

void SpWork::applyModemLines()
{
    if (!serialPort || !serialPort->isOpen())
        return;
    // A port without modem lines (a pseudo-terminal, some adapters) refuses them; that costs
    // nothing else, so it is only logged and the port's error is cleared again.
    if (!serialPort->setDataTerminalReady(dtr)) {
        qDebug("DTR not set: %s", qUtf8Printable(serialPort->errorString()));
        serialPort->clearError();
    }
    // Under hardware flow control RTS belongs to the driver, which refuses to have it set.
    if (serialPort->flowControl() != QSerialPort::HardwareControl
        && !serialPort->setRequestToSend(rts)) {
        qDebug("RTS not set: %s", qUtf8Printable(serialPort->errorString()));
        serialPort->clearError();
    }
}

void SpWork::sendBreak()
{
    if (!serialPort || !serialPort->isOpen() || (breakTimer && breakTimer->isActive()))
        return;
    if (!serialPort->setBreakEnabled(true)) {
        qDebug("break not sent: %s", qUtf8Printable(serialPort->errorString()));
        serialPort->clearError();
        return;
    }
    if (!breakTimer) {
        breakTimer = new QTimer(this);
        breakTimer->setSingleShot(true);
        breakTimer->setTimerType(Qt::PreciseTimer);
        connect(breakTimer, &QTimer::timeout, this, &SpWork::endBreak);
    }
    breakTimer->start(BREAK_MS);
}

void SpWork::endBreak()
{
    if (serialPort && serialPort->isOpen() && !serialPort->setBreakEnabled(false))
        serialPort->clearError();
}

void SpWork::sendFile(QString path)
{
    if (fileJob) {
        emit fileSendFinished(0, 0, tr("正在发送文件"));
        return;
    }
    if (!serialPort || !serialPort->isOpen()) {
        emit fileSendFinished(0, 0, tr("串口未打开"));
        return;
    }
    auto job = std::make_unique<FileSendJob>();
    QString failure;
    if (!job->open(path, serialPort->baudRate(), &failure)) {
        emit fileSendFinished(0, 0, failure);
        return;
    }
    fileJob = std::move(job);
    if (!fileProgressTimer) {
        fileProgressTimer = new QTimer(this);
        fileProgressTimer->setSingleShot(true);
        connect(fileProgressTimer, &QTimer::timeout, this, &SpWork::reportFileProgress);
    }
    fileProgressClock.start();
    queueFilePieces();
    if (fileJob->allQueued() && ledger.pendingFromFile() == 0)
        finishFileSend(fileJob->readFailure()); // an empty file
}

void SpWork::cancelFileSend()
{
    if (!fileJob)
        return;
    fileJob->cancel();
    if (ledger.pendingFromFile() == 0)
        finishFileSend(QString());
}

void SpWork::onBytesWritten(qint64 count)
{
    const qint64 fromFile = ledger.written(count);
    if (!fileJob)
        return;
    fileJob->written(fromFile);
    queueFilePieces();
    if (fileJob->allQueued() && ledger.pendingFromFile() == 0) {
        finishFileSend(fileJob->readFailure());
        return;
    }
    // A report held back now still comes, even when the line stalls and no more progress does.
    const qint64 sinceReport = fileProgressClock.elapsed();
    if (sinceReport >= FILE_PROGRESS_MS) {
        reportFileProgress();
    } else if (!fileProgressTimer->isActive()) {
        fileProgressTimer->start(int(FILE_PROGRESS_MS - sinceReport));
    }
}

void SpWork::reportFileProgress()
{
    fileProgressTimer->stop();
    if (!fileJob)
        return;
    fileProgressClock.restart();
    emit fileSendProgress(fileJob->sent(), fileJob->total());
}

void SpWork::queueFilePieces()
{
    // The port's own buffer holds at most about two pieces of the file: the next one is read
    // only when less than one is left to write.
    for (;;) {
        const QByteArray piece = fileJob->nextPiece(serialPort->bytesToWrite());
        if (piece.isEmpty())
            return;
        ledger.queued(serialPort->write(piece), true);
    }
}

void SpWork::finishFileSend(const QString &failure)
{
    const qint64 sent = fileJob->sent();
    const qint64 total = fileJob->total();
    fileJob.reset();
    fileProgressTimer->stop();
    emit fileSendFinished(sent, total, failure);
}
