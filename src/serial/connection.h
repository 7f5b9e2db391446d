#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

/**
 * One link to a device, whatever carries it: a serial port now, a TCP client or server, a UDP
 * peer or an RFC 2217 port later. The serial worker (SpWork) reads, cuts frames and writes
 * through this interface alone, so a new kind of link is one more implementation of it.
 *
 * Event-driven, as QIODevice is: readyRead() says bytes wait, read() takes them all. A link that
 * can hand over bytes faster than its notifier wakes (a busy serial line) also offers
 * readWaiting(), a non-blocking read straight into the caller's buffer. Everything here runs on
 * the thread that owns the connection (the worker's).
 *
 * A link may instead read on a thread of its own, blocking in poll()/read() (readsOnOwnThread()):
 * then readyRead() says a batch waits, and takeChunks() hands it over with each chunk's arrival
 * time; the rest (splitter, takeover, writes) stays as it is. Such a link may also cut the frames
 * on its reading thread (cutFramesOnOwnThread()), so that a steady stream does not wake the
 * owner's thread for every chunk.
 */
class Connection : public QObject
{
    Q_OBJECT
public:
    /** The line controls a link may offer; see lineControls(). */
    enum LineControl {
        NoLineControl = 0,
        DataTerminalReady = 1,
        RequestToSend = 2,
        Break = 4,
    };
    Q_DECLARE_FLAGS(LineControls, LineControl)

    /**
     * The line settings the port panel offers, as its texts. A link without a line of its own (a
     * network socket) ignores them; one that sets them remotely (RFC 2217) passes them on.
     */
    struct LineSettings
    {
        QString baudRate;
        QString dataBits;
        QString stopBits;
        QString parity;
        QString flowControl;
    };

    /** Bytes one read took, and when (a monotonic millisecond clock, LineReader's). */
    struct Chunk
    {
        QByteArray bytes;
        qint64 arrivedMs = 0;
    };

    using QObject::QObject;
    ~Connection() override = default;

    /** What the link reaches: a port name, a host and port. */
    virtual QString target() const = 0;

    /**
     * Opens the link. False when it did not open; openFailure() then says why in the words that
     * follow "<target>打开失败：" (empty when a setting was refused and there is nothing to say).
     */
    virtual bool open() = 0;
    virtual QString openFailure() const = 0;
    /** What the user should know about a link that did open (another program reads it too);
     *  empty when nothing. */
    virtual QString openNotice() const { return QString(); }
    virtual bool isOpen() const = 0;
    /** Closes the link; what waits unread is dropped, but a frame being cut on the reading
     *  thread still goes to its sink. Raises no lost(). */
    virtual void close() = 0;

    /** Bytes that wait to be read now. */
    virtual qint64 bytesAvailable() const = 0;
    /** Everything that waits, at once. */
    virtual QByteArray read() = 0;
    /**
     * Reads what the system holds straight into buffer without going through the link's own
     * buffering, without blocking: the count read, 0 when nothing waits (or the link cannot do
     * this). Only after read() emptied the link's own buffer.
     */
    virtual qint64 readWaiting(char *buffer, qint64 size)
    {
        Q_UNUSED(buffer)
        Q_UNUSED(size)
        return 0;
    }
    /**
     * The link carries messages (datagrams) rather than a stream: each one is a frame of its own,
     * never cut or joined by idle gaps, and is taken with readMessages() instead of read().
     */
    virtual bool keepsMessages() const { return false; }
    /** Every message that waits, each whole, in order. */
    virtual QList<QByteArray> readMessages()
    {
        const QByteArray all = read();
        return all.isEmpty() ? QList<QByteArray>() : QList<QByteArray>{all};
    }
    /** The link reads on a thread of its own: take what it read with takeChunks(). */
    virtual bool readsOnOwnThread() const { return false; }
    /** Every chunk read since the last call, oldest first (only when readsOnOwnThread()). */
    virtual std::vector<Chunk> takeChunks() { return {}; }

    /** Where frames cut on the reading thread go; called on the thread that finishes one. */
    using FrameSink = std::function<void(const QByteArray &frame)>;
    /**
     * From now on the reading thread cuts the frames (after gaps longer than intervalMs, by the
     * splitter's rules) and hands each to sink; no chunk waits for takeChunks() until
     * stopCuttingFrames(). The chunks in first, then those read and not taken, are cut first.
     * False when the link does not read on a thread of its own (it then cuts nothing).
     */
    virtual bool cutFramesOnOwnThread(uint32_t intervalMs, FrameSink sink,
                                      const std::vector<Chunk> &first)
    {
        Q_UNUSED(intervalMs)
        Q_UNUSED(sink)
        Q_UNUSED(first)
        return false;
    }
    virtual void setFrameCutInterval(uint32_t intervalMs) { Q_UNUSED(intervalMs) }
    /** Chunks wait for takeChunks() again; the frame being cut goes to the sink first. */
    virtual void stopCuttingFrames() {}
    /**
     * Whether a write now would reach anyone: false while open but with nobody on the far side
     * (a listening server without a client); writableChanged() says when that changes.
     */
    virtual bool canWrite() const { return isOpen(); }
    /** Queues bytes; the count queued, -1 on refusal. bytesWritten() reports them going out. */
    virtual qint64 write(const QByteArray &data) = 0;
    /** Bytes queued and not written yet. */
    virtual qint64 bytesToWrite() const = 0;

    /** The line's rate in bits per second, for pacing a file; 0 when the link has none. */
    virtual int lineRate() const { return 0; }

    /**
     * The line settings reach a real line (a serial port, a remote one): false for a bare socket,
     * whose panel then shows the settings disabled.
     */
    virtual bool hasLineSettings() const { return true; }
    /** Changes the line settings while open; false when the link cannot. */
    virtual bool setLineSettings(const LineSettings &settings)
    {
        Q_UNUSED(settings)
        return false;
    }
    /** Empties the buffers on the far side of the link, where it has any of its own. */
    virtual void purge() {}

    /** Which of the line controls this link honours. */
    virtual LineControls lineControls() const { return NoLineControl; }
    /** Sets a line control; false when the link refused it (its reason is logged). */
    virtual bool setDataTerminalReady(bool on)
    {
        Q_UNUSED(on)
        return false;
    }
    virtual bool setRequestToSend(bool on)
    {
        Q_UNUSED(on)
        return false;
    }
    virtual bool setBreakEnabled(bool on)
    {
        Q_UNUSED(on)
        return false;
    }

signals:
    void readyRead();
    void bytesWritten(qint64 count);
    /**
     * The device went away (a removed adapter, a hung-up line, a peer that closed). The link is
     * still open when this comes, so that what it read can be taken first; the owner closes it.
     */
    void lost(QString why);
    /** Something the user should hear that changes nothing (a client came, one was refused). */
    void notice(QString text);
    /** canWrite() changed while open. */
    void writableChanged(bool writable);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Connection::LineControls)
