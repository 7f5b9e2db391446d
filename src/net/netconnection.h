#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

/** The six settings of a serial line, as the port panel shows them. */
struct NetLineSettings
{
    QString portName;
    QString baudRate;             // a number of bits per second, as text
    QString dataBits = "8";       // "5" to "8"
    QString stopBits = "1";       // "1", "1.5" or "2"
    QString parity = "None";      // "None", "Even", "Odd", "Space" or "Mark"
    QString flowControl = "None"; // "None", "Software" or "Hardware"

    bool operator==(const NetLineSettings &o) const
    {
        return portName == o.portName && baudRate == o.baudRate && dataBits == o.dataBits
               && stopBits == o.stopBits && parity == o.parity && flowControl == o.flowControl;
    }
    bool operator!=(const NetLineSettings &o) const { return !(*this == o); }
};

/**
 * A connection over the network that carries a terminal's bytes: open it, read what arrives,
 * write, close. It reports the end of an attempt to open through opened() or failed(reason), and a
 * connection that went away while open through lost(reason); each reason is a sentence for the
 * user. Notices that change nothing for the caller (a refused option, a refused second client)
 * come through notice(text).
 *
 * Lives on the thread that created it; its sockets are made in open(), on that thread.
 */
class NetConnection : public QObject
{
    Q_OBJECT
public:
    /** What a connection can do beyond moving bytes. */
    enum Feature {
        LineSettings, // the six line settings reach a real serial line
        Dtr,
        Rts,
        Break,
        Purge,     // clear() empties the buffers on the far side
        Datagrams, // readFrames() gives each datagram as it came
    };

    explicit NetConnection(QObject *parent = nullptr) : QObject(parent) {}

    /** Starts opening; opened() or failed() follows, never at once inside this call. */
    virtual void open(const NetLineSettings &settings) = 0;
    /** Closes without any signal. Safe to call at any time. */
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    /** Every data byte received and not read yet (datagram boundaries are lost here). */
    virtual QByteArray read() = 0;
    /** What read() gives, cut where the peer's datagrams ended, or one piece for a stream. */
    virtual QList<QByteArray> readFrames()
    {
        QByteArray all = read();
        return all.isEmpty() ? QList<QByteArray>() : QList<QByteArray>{all};
    }
    /**
     * Queues data to send; returns its size, or -1 when nothing can be sent now (not open, or a
     * server without a client). bytesWritten() reports the data bytes as they leave.
     */
    virtual qint64 write(const QByteArray &data) = 0;
    /**
     * Whether write() would send anything now; writableChanged() says when that changes while
     * open (a server's client comes or goes).
     */
    virtual bool canWrite() const { return isOpen(); }
    /** Bytes queued and not yet handed to the network. */
    virtual qint64 bytesToWrite() const = 0;

    virtual bool supports(Feature feature) const
    {
        Q_UNUSED(feature)
        return false;
    }
    /** Takes effect on the far side's serial line where LineSettings is supported. */
    virtual void setLineSettings(const NetLineSettings &settings) { Q_UNUSED(settings) }
    virtual void setDtr(bool on) { Q_UNUSED(on) }
    virtual void setRts(bool on) { Q_UNUSED(on) }
    /** Holds the line in break for durationMs. */
    virtual void sendBreak(int durationMs) { Q_UNUSED(durationMs) }
    /** Drops what is waiting here to be read, and where Purge is supported on the far side. */
    virtual void clear() = 0;

signals:
    void opened();
    void failed(const QString &reason);
    void lost(const QString &reason);
    void notice(const QString &text);
    void readyRead();
    void bytesWritten(qint64 count);
    void writableChanged(bool writable);
};
