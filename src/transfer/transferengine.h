#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class QTimer;

// A file-transfer engine takes over a connection's byte stream for the length of one transfer:
// its host feeds it every byte received (feed), writes every byte it asks for (write) and tells
// it when those bytes have left (bytesWritten), which is what paces a streaming sender. The
// engine keeps its own time with one timer, so it lives on one thread, the one with the
// connection. It reports progress and, once, its end.

/** The classic protocols, in the order a user is offered them. */
enum class TransferProtocol {
    Xmodem,   // 128-byte blocks, checksum or CRC-16 as the receiver asks
    Xmodem1k, // 1024-byte blocks where the receiver asks for CRC-16
    Ymodem,   // batch: file name, size and time in block 0, 1024-byte blocks
    Zmodem,   // streaming with CRC-32 sub-packets and restart at the receiver's offset
};

/** How a transfer ended. */
enum class TransferError {
    None,            // every file arrived complete
    Cancelled,       // cancel() on this side; the protocol's abort was sent
    RemoteCancelled, // the far side sent its abort
    Timeout,         // the far side went quiet past the protocol's limit (a dead line)
    TooManyRetries,  // the same block or offset failed the protocol's retry limit
    ProtocolError,   // the far side sent something the protocol does not allow at that point
    FileError,       // a local file could not be opened, read or written
};

/** Where a transfer stands; bytes count file contents, not protocol overhead. */
struct TransferProgress
{
    QString fileName;     // the file on the line now (the stored name when receiving)
    int fileIndex = 0;    // counts from 0
    int fileCount = 0;    // 0 when a receiver cannot know yet
    qint64 fileDone = 0;  // bytes of this file confirmed
    qint64 fileSize = -1; // -1 when not announced (XMODEM)
    qint64 totalDone = 0; // bytes of all files confirmed
    qint64 totalSize = -1;
    int retries = 0; // blocks or sub-packets sent or asked for again, all files together
};

/** The end of a transfer, reported once. */
struct TransferResult
{
    TransferError error = TransferError::None;
    qint64 offset = 0;           // where in the current file it stopped, on failure
    QStringList files;           // files completed: the paths read, or the paths written
    QString partialFile;         // receiving: the incomplete file left behind, if any
    bool paddingKept = false;    // XMODEM receiving: the file keeps the sender's padding
    bool endUnconfirmed = false; // sending: every block was confirmed, the closing answer not
    qint64 bytes = 0;            // bytes of all files confirmed
    int retries = 0;
    bool ok() const { return error == TransferError::None; }
};

/**
 * The protocols' times and limits. The defaults are the published ones; tests shorten them to
 * play a dead line in seconds.
 */
struct TransferTiming
{
    int startMs = 60000;     // a sender waits this long for the receiver to begin
    int startRetryMs = 3000; // a receiver repeats its start request at this interval
    int replyMs = 10000;     // waiting for an answer or the next block
    int purgeMs = 100;       // after a damaged block, the line must be quiet this long
    int retryLimit = 10;     // tries of one block (X/YMODEM) or one offset (ZMODEM)
    // ZMODEM receiving: a line that stops this long in the middle of a frame, or after a
    // restart was asked for without the restart arriving, lost something on the way (the end
    // of a sub-packet, the ZDATA header): the sender waits for us, so we ask again at once
    // instead of after replyMs, by which time the sender may have given up.
    int stallMs = 500;
    // The answer to XMODEM's last EOT or YMODEM's end of batch. Receivers that quit right
    // after it often throw it away while leaving (they flush the line), so after this many
    // unanswered tries of this length the transfer counts as done: every data block was
    // confirmed already.
    int endMs = 3000;
    int endTries = 2;
    // A sender cancelled in the middle of a block: the receiver reads the abort as part of the
    // block, purges the line and asks for the block again. Its asks within this long are
    // answered with the abort once more (see TransferEngine::cancel()).
    int cancelAnswerMs = 4000;
};

class TransferEngine : public QObject
{
    Q_OBJECT
public:
    explicit TransferEngine(QObject *parent = nullptr);
    ~TransferEngine() override;

    void setTiming(const TransferTiming &timing) { time = timing; }
    const TransferTiming &timing() const { return time; }

    /** Begins: a receiver asks for the first file, a sender waits for the receiver. */
    virtual void start() = 0;
    /** Every byte the connection received while the engine holds it, in order. */
    void feed(const QByteArray &bytes);
    /** The connection has sent `count` more of the bytes the engine wrote. */
    void bytesWritten(qint64 count);
    /**
     * Stops with the protocol's abort sent to the far side. finished() follows at once, or, for
     * an engine whose far side may miss the abort (answersAfterCancel()), once that side has
     * stopped asking for a while.
     */
    void cancel();

    /** Finished, or cancelled and waiting only to repeat its abort. */
    bool isFinished() const { return done || cancelling; }
    const TransferProgress &progress() const { return state; }
    /** Bytes written and not yet reported as sent. */
    qint64 pendingWrite() const { return pending; }

signals:
    /** Bytes for the connection; the host writes them in order. */
    void write(const QByteArray &bytes);
    void progressChanged(const TransferProgress &progress);
    /** The transfer is over; after this the engine ignores feed() and owns nothing. */
    void finished(const TransferResult &result);

protected:
    virtual void received(const char *data, int size) = 0;
    virtual void timedOut() = 0;
    /** Room to write more (a streaming sender refills here). */
    virtual void drained() {}
    /** The abort this protocol sends on cancel. */
    virtual QByteArray abortSequence() const;
    /**
     * After a cancel: whether these bytes from the far side ask to go on (a receiver's NAK), so
     * the abort goes again. An engine that answers nothing here finishes at once on cancel.
     */
    virtual bool asksAfterCancel(const char *data, int size) const
    {
        Q_UNUSED(data)
        Q_UNUSED(size)
        return false;
    }
    virtual bool answersAfterCancel() const { return false; }
    /** Closes files; `error` tells whether what was received is complete. */
    virtual void release(TransferError error) { Q_UNUSED(error) }

    void send(const QByteArray &bytes);
    void arm(int ms);
    void disarm();
    void reportProgress();
    /** Ends the transfer; with `abort`, the protocol's abort is written first. */
    void finish(TransferError error, bool abort = false);

    TransferTiming time;
    TransferProgress state;
    TransferResult result;

private:
    QTimer *timer;
    qint64 pending = 0;
    bool sending = false;
    bool done = false;
    bool cancelling = false;
    int abortRepeats = 0;
};

/** The CAN bytes that abort an XMODEM or YMODEM transfer. */
QByteArray xymodemAbort();
