#pragma once

#include "serial/connection.h"
#include "serial/filesendjob.h"
#include "serial/frame.h"
#include "serial/framesplitter.h"
#include "serial/writeledger.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class MyConfigure;
class ProtocolEngine;
class QTimer;

/**
 * Owns one connection for one open attempt: opens it, cuts the received bytes into time-stamped
 * frames and writes what it is given. The connection is a serial port opened from the six
 * parameter strings (start()), or any other Connection (openConnection()).
 *
 * When the device goes away (a removed adapter, the far end of a pseudo-terminal closed) the worker
 * notices it itself: it hands over the frame it was cutting, closes the connection and says so;
 * its thread then has nothing left to wait for.
 *
 * It also sets the line controls DTR and RTS (at the open and whenever asked), holds the line in
 * the break state on request, and sends a file piece by piece as the connection takes the pieces.
 *
 * A protocol engine can take the received byte stream over for a while (takeOver()): the frame
 * being cut is handed over first, then every chunk goes to the engine until it finishes, and
 * what it reports comes out as engineReport().
 *
 * A connection that reads on a thread of its own cuts the frames there too while no engine holds
 * the stream, and newFrame() is then emitted on that thread: every frame passes through this
 * worker's thread only when the link is closed or handed to an engine. Connect to newFrame()
 * either directly to something thread-safe or queued.
 *
 * Created on the GUI thread, then moved to the worker thread; use only through queued signals.
 * The connection and the idle timer are created or taken in start(), on the worker thread.
 */
class SpWork : public QObject
{
    Q_OBJECT
public:
    static constexpr int IDLE_FLUSH_MS = FrameSplitter::IDLE_FLUSH_MS;

    /** How long a break holds the line, in milliseconds. */
    static constexpr int BREAK_MS = 250;
    /**
     * A chunk at least this large means the line is busy: what waits behind it is read in the
     * same pass (where the connection can).
     */
    static constexpr int BUSY_CHUNK = 2048;
    /** Least time between two reports of a file's progress, in milliseconds. */
    static constexpr int FILE_PROGRESS_MS = 100;

    /**
     * Takes the frame-split interval and the modem lines from config now; stores the port
     * parameters there at open.
     */
    explicit SpWork(MyConfigure *config, QObject *parent = nullptr);
    ~SpWork() override;

    /**
     * Makes the connection for a port name that is not a serial port's (a network address), or
     * returns null for a serial port. Called in start(), on the worker thread.
     */
    using ConnectionMaker = std::function<Connection *(
        const QString &portName, const Connection::LineSettings &settings, QObject *parent)>;
    /** Before start(). */
    void setConnectionMaker(ConnectionMaker maker) { makeConnection = std::move(maker); }

signals:
    /** One non-empty received frame, timed when handed over; see above for the thread. */
    void newFrame(Frame frame);
    /**
     * Just before openComResult(true): what the user should know about the port that opened
     * (other programs have it open too).
     */
    void openComNotice(QString notice);
    /** Exactly once per start(): true when the port is open and reading. */
    void openComResult(bool ok);
    /**
     * Just before openComResult(false): why the port did not open, in the words that follow
     * "<port>打开失败：" (see openFailureReason()); empty for a refused parameter.
     */
    void openComFailed(QString reason);
    /**
     * The open port's device went away; why is the connection's word for it (for a network
     * connection a sentence for the user). Every frame read before is emitted first; the port is
     * closed by then.
     */
    void portLost(QString why);
    /** Bytes of the file being sent that went out so far, of its total; at most every
     *  FILE_PROGRESS_MS. */
    void fileSendProgress(qint64 sent, qint64 total);
    /**
     * The file send ended: every byte went out, or it was cancelled (then sent is less than
     * total), or it failed (failure says why, in the user's words). sent counts the bytes that
     * went out, including those after the last progress report. linkClosed: the link closed or
     * went away before the end (failure then says "串口已关闭").
     */
    void fileSendFinished(qint64 sent, qint64 total, QString failure, bool linkClosed = false);
    /**
     * Whether a write would reach anyone now (see Connection::canWrite()): once before
     * openComResult(true), then at every change while open.
     */
    void portWritable(bool writable);
    /** Something the open link has to tell the user that changes nothing (see Connection). */
    void portNotice(QString text);
    /** A line the engine holding the stream reports, for the receive area. */
    void engineReport(QString text);
    /** The engine gave the stream back (or was refused, or the link closed under it). */
    void engineFinished(QString failure);

public slots:
    void start(QString comPort = QString(), QString baudrate = QString(),
               QString dataBits = QString(), QString stopBits = QString(),
               QString parity = QString(), QString hwFlowCtr = QString());
    /**
     * Opens any connection (one not opened yet, moved to this thread) and takes it over; answered
     * by openComResult() like start().
     */
    void openConnection(Connection *connection);
    /** Returns 0 when the port is open, -1 otherwise. */
    int32_t openSerialPort(QString serialPortName, QString serialPortBaudRate, QString dataBit,
                           QString stopBit, QString parity, QString flowCtr);
    void newData();
    void writeData(QByteArray data);
    /** Hands over the frame being cut, then closes the port. */
    void closeSp();
    void onFrameTimeoutEnough();
    /** Decimal milliseconds; a text that is not an unsigned 32-bit number sets 0. */
    void onNewSplitterInterval(QString interval);
    /**
     * The modem lines to assert: set at once while the port is open, and at every open. RTS is
     * left to the driver under hardware flow control.
     */
    void setModemLines(bool dtr, bool rts);
    /** New line settings for the open link, where it can take them while open. */
    void setLineSettings(QString baudrate, QString dataBits, QString stopBits, QString parity,
                         QString hwFlowCtr);
    /** Empties the far side's buffers, where the link has any of its own. */
    void purge();
    /** Holds the line in the break state for BREAK_MS, when the port is open and not already. */
    void sendBreak();
    /** Sends the file's bytes as they are; answered by fileSendFinished (at once on refusal). */
    void sendFile(QString path);
    /** Queues no more of the file; what is already queued still goes out. */
    void cancelFileSend();
    /**
     * Gives the received stream to engine (which this worker then owns) until it finishes;
     * refused, with engineFinished(), while the link is closed or another engine holds it.
     */
    void takeOver(ProtocolEngine *engine);
    /** The user stops the engine holding the stream, if any. */
    void cancelEngine();

private:
    bool openTaken();
    void takeChunk(const QByteArray &chunk, qint64 arrivedMs);
    void takeWaitingChunks();
    void emitFrame(const QByteArray &frame);
    void cutOnReadingThread(const std::vector<Connection::Chunk> &first = {});
    void onLost(const QString &why);
    void finishPort();
    void applyModemLines();
    void endBreak();
    void onBytesWritten(qint64 count);
    void queueFilePieces();
    void finishFileSend(const QString &failure, bool linkClosed = false);
    void reportFileProgress();
    void releaseEngine(const QString &failure);

    MyConfigure *config;
    ConnectionMaker makeConnection;
    Connection *connection = nullptr;
    QTimer *frameTimer = nullptr;
    FrameSplitter splitter;
    bool dtr = true;
    bool rts = true;
    QTimer *breakTimer = nullptr; // running while the line is held in the break state
    WriteLedger ledger;
    std::unique_ptr<FileSendJob> fileJob;
    QElapsedTimer fileProgressClock;     // since the last progress report
    QTimer *fileProgressTimer = nullptr; // a report held back by FILE_PROGRESS_MS is due
    QPointer<ProtocolEngine> engine;     // holds the received stream while set
    bool takingChunks = false;           // newData() is handing taken chunks out
};
