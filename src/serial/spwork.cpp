#include "serial/spwork.h"

#include "base/verboselog.h"
#include "config/myconfigure.h"
#include "serial/linereader.h"
#include "serial/protocolengine.h"
#include "serial/serialconnection.h"

#include <QTimer>

SpWork::SpWork(MyConfigure *config, QObject *parent)
    : QObject(parent), config(config), splitter(config->splitterInterval), dtr(config->dtr),
      rts(config->rts)
{
    registerFrameType();
}

// The connection, the timers and an engine are children, so they go with the worker, on the
// worker thread. The connection goes first: its reading thread may be handing a frame to this
// worker's newFrame() until it has been stopped.
SpWork::~SpWork()
{
    delete connection;
}

void SpWork::start(QString comPort, QString baudrate, QString dataBits, QString stopBits,
                   QString parity, QString hwFlowCtr)
{
    if (openSerialPort(comPort, baudrate, dataBits, stopBits, parity, hwFlowCtr) != 0) {
        emit openComFailed(connection ? connection->openFailure() : QString());
        emit openComResult(false);
        return;
    }
    openTaken();
}

void SpWork::openConnection(Connection *link)
{
    delete connection;
    link->setParent(this);
    connection = link;
    if (!connection->open()) {
        emit openComFailed(connection->openFailure());
        emit openComResult(false);
        return;
    }
    applyModemLines();
    openTaken();
}

bool SpWork::openTaken()
{
    frameTimer = new QTimer(this);
    const QString notice = connection->openNotice();
    if (!notice.isEmpty())
        emit openComNotice(notice);
    emit portWritable(connection->canWrite());
    emit openComResult(true);
    connect(connection, &Connection::readyRead, this, &SpWork::newData);
    connect(connection, &Connection::lost, this, &SpWork::onLost);
    connect(connection, &Connection::bytesWritten, this, &SpWork::onBytesWritten);
    connect(connection, &Connection::notice, this, &SpWork::portNotice);
    connect(connection, &Connection::writableChanged, this, &SpWork::portWritable);
    connect(frameTimer, &QTimer::timeout, this, &SpWork::onFrameTimeoutEnough);
    cutOnReadingThread();
    return true;
}

void SpWork::cutOnReadingThread(const std::vector<Connection::Chunk> &first)
{
    // A steady line then costs one thread's wake-up per chunk, not two. The frames are timed
    // when they are handed over, as emitFrame() does.
    connection->cutFramesOnOwnThread(
        splitter.intervalMs(),
        [this](const QByteArray &frame) {
            emit newFrame(Frame{frameTimeNow(), Frame::Received, frame});
        },
        first);
}

int32_t SpWork::openSerialPort(QString serialPortName, QString serialPortBaudRate, QString dataBit,
                               QString stopBit, QString parity, QString flowCtr)
{
    // Created here, inside start(), so that the port belongs to the worker thread.
    delete connection;
    const Connection::LineSettings settings{serialPortBaudRate, dataBit, stopBit, parity, flowCtr};
    connection = makeConnection ? makeConnection(serialPortName, settings, this) : nullptr;
    if (!connection)
        connection = new SerialConnection(serialPortName, settings, this);
    if (serialPortName == QLatin1String("No Serial Port"))
        return -1;

    // Stored before anything is checked, so that even refused values come back next time.
    config->storeSpConfig(
        PortParams{serialPortName, serialPortBaudRate, dataBit, stopBit, parity, flowCtr});

    if (!connection->open())
        return -1;
    // The system asserts both lines as it opens a port; a board whose reset hangs on them sees
    // them drop again right away when they are to stay off.
    applyModemLines();
    return 0;
}

void SpWork::newData()
{
    if (connection->keepsMessages()) {
        // Each message is a frame as it came: what the splitter holds never mixes with it.
        for (const QByteArray &message : connection->readMessages()) {
            if (message.isEmpty())
                continue;
            if (engine) {
                engine->received(message);
                continue;
            }
            onFrameTimeoutEnough();
            emitFrame(message);
        }
        return;
    }
    if (connection->readsOnOwnThread()) {
        // Chunks come here only while an engine holds the stream, or just after it let go.
        // Those it left go back to the reading thread to be cut there, before what came since.
        std::vector<Connection::Chunk> left;
        takingChunks = true;
        for (const Connection::Chunk &chunk : connection->takeChunks()) {
            if (engine)
                engine->received(chunk.bytes);
            else
                left.push_back(chunk);
        }
        takingChunks = false;
        if (!engine)
            cutOnReadingThread(left);
        return;
    }
    const QByteArray chunk = connection->read();
    takeChunk(chunk, LineReader::steadyNowMs());
    if (chunk.size() >= BUSY_CHUNK)
        takeWaitingChunks();
    // The line has to stay quiet for IDLE_FLUSH_MS from the last chunk on.
    if (splitter.hasPending())
        frameTimer->start(IDLE_FLUSH_MS);
}

void SpWork::takeChunk(const QByteArray &chunk, qint64 arrivedMs)
{
    if (engine) {
        // The engine may finish inside received(); what follows goes to the splitter again.
        engine->received(chunk);
        return;
    }
    const QByteArray frame = splitter.takeChunk(chunk, arrivedMs);
    if (!frame.isEmpty())
        emitFrame(frame);
}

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
    char buffer[READ_SIZE];
    for (int i = 0; i < MAX_READS_PER_PASS; ++i) {
        const qint64 n = connection->readWaiting(buffer, sizeof buffer);
        if (n <= 0)
            return;
        takeChunk(QByteArray::fromRawData(buffer, int(n)), LineReader::steadyNowMs());
    }
}

void SpWork::writeData(QByteArray data)
{
    // Nothing to write to before start() made the port; the port itself refuses a closed one.
    if (connection)
        ledger.queued(connection->write(data), false);
}

void SpWork::closeSp()
{
    // The frame being cut goes out now: the thread is stopped right after a close, before an
    // idle flush could come.
    if (connection && connection->isOpen())
        finishPort();
}

void SpWork::onLost(const QString &why)
{
    qDebug("port %s lost: %s", qUtf8Printable(connection->target()), qUtf8Printable(why));
    finishPort();
    emit portLost(why);
}

void SpWork::finishPort()
{
    // Closing a line that is gone raises errors of its own, which must not count as a loss.
    disconnect(connection, nullptr, this, nullptr);
    if (breakTimer && breakTimer->isActive()) {
        breakTimer->stop();
        endBreak();
    }
    if (fileJob)
        finishFileSend(tr("串口已关闭"), true);
    ledger.clear();
    if (connection->bytesAvailable() > 0)
        newData();
    if (engine) {
        engine->abort();
        releaseEngine(tr("串口已关闭"));
    }
    if (frameTimer) {
        onFrameTimeoutEnough();
        frameTimer->stop();
    }
    connection->close();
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
    if (connection)
        connection->setFrameCutInterval(splitter.intervalMs());
}

void SpWork::emitFrame(const QByteArray &frame)
{
    // Nothing is buffered after a hand-over, so there is nothing left for the idle timer to do.
    frameTimer->stop();
    // Timed at hand-over, not at the first byte: a frame cut by the gap rule carries the arrival
    // time of the chunk that ended it, one cut by the idle flush a time 15 ms after its last byte.
    emit newFrame(Frame{frameTimeNow(), Frame::Received, frame});
}

void SpWork::setLineSettings(QString baudrate, QString dataBits, QString stopBits, QString parity,
                             QString hwFlowCtr)
{
    if (connection && connection->isOpen())
        connection->setLineSettings({baudrate, dataBits, stopBits, parity, hwFlowCtr});
}

void SpWork::purge()
{
    if (connection && connection->isOpen())
        connection->purge();
}

void SpWork::setModemLines(bool dtr, bool rts)
{
    this->dtr = dtr;
    this->rts = rts;
    applyModemLines();
}

void SpWork::applyModemLines()
{
    if (!connection || !connection->isOpen())
        return;
    // A link that refuses a line (a pseudo-terminal has none) logs why; nothing else follows.
    const Connection::LineControls controls = connection->lineControls();
    if (controls & Connection::DataTerminalReady)
        connection->setDataTerminalReady(dtr);
    if (controls & Connection::RequestToSend)
        connection->setRequestToSend(rts);
}

void SpWork::sendBreak()
{
    if (!connection || !connection->isOpen() || (breakTimer && breakTimer->isActive())
        || !(connection->lineControls() & Connection::Break))
        return;
    if (!connection->setBreakEnabled(true))
        return;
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
    if (connection && connection->isOpen())
        connection->setBreakEnabled(false);
}

void SpWork::sendFile(QString path)
{
    if (fileJob) {
        emit fileSendFinished(0, 0, tr("正在发送文件"));
        return;
    }
    if (!connection || !connection->isOpen()) {
        emit fileSendFinished(0, 0, tr("串口未打开"));
        return;
    }
    auto job = std::make_unique<FileSendJob>();
    QString failure;
    if (!job->open(path, connection->lineRate(), &failure)) {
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
    if (engine)
        engine->written(count - fromFile);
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
    // The connection's own buffer holds at most about two pieces of the file: the next one is
    // read only when less than one is left to write.
    for (;;) {
        const QByteArray piece = fileJob->nextPiece(connection->bytesToWrite());
        if (piece.isEmpty())
            return;
        ledger.queued(connection->write(piece), true);
    }
}

void SpWork::finishFileSend(const QString &failure, bool linkClosed)
{
    const qint64 sent = fileJob->sent();
    const qint64 total = fileJob->total();
    fileJob.reset();
    fileProgressTimer->stop();
    emit fileSendFinished(sent, total, failure, linkClosed);
}

void SpWork::takeOver(ProtocolEngine *taker)
{
    taker->setParent(this);
    if (engine || !connection || !connection->isOpen()) {
        taker->deleteLater();
        emit engineFinished(engine ? tr("正在传输") : tr("串口未打开"));
        return;
    }
    // What was being cut belongs to the terminal, not to the engine.
    onFrameTimeoutEnough();
    connection->stopCuttingFrames();
    engine = taker;
    connect(taker, &ProtocolEngine::send, this, &SpWork::writeData);
    connect(taker, &ProtocolEngine::report, this, &SpWork::engineReport);
    connect(taker, &ProtocolEngine::finished, this, &SpWork::releaseEngine);
    taker->start();
}

void SpWork::cancelEngine()
{
    if (!engine)
        return;
    engine->cancel();
    // One that does not finish by itself when cancelled is let go all the same.
    if (engine)
        releaseEngine(tr("已取消"));
}

void SpWork::releaseEngine(const QString &failure)
{
    if (!engine)
        return;
    ProtocolEngine *done = engine;
    engine = nullptr;
    disconnect(done, nullptr, this, nullptr);
    // It may be inside one of its own functions now.
    done->deleteLater();
    // Inside newData() the chunks it has not handed out yet go first.
    if (!takingChunks && connection && connection->isOpen())
        cutOnReadingThread();
    emit engineFinished(failure);
}
