#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

/**
 * The connection as a script sees it: the one way from the script host to the line. An adapter
 * implements it over whatever owns the connection. The host calls it only on the thread the
 * object lives on (through queued calls), so an implementation needs no locking of its own; its
 * signals may be emitted from that thread only as well.
 *
 * Line settings travel as the texts the settings panel uses: baud rate "9600", data bits "5" to
 * "8", stop bits "1", "1.5" or "2", parity "None", "Even", "Odd", "Space" or "Mark", flow control
 * "None", "Software" or "Hardware". The host checks values before handing them on.
 */
class ScriptPort : public QObject
{
    Q_OBJECT
public:
    enum class Setting { BaudRate, DataBits, StopBits, Parity, FlowControl };

    using QObject::QObject;

    /** Starts opening with the current settings; the outcome is opened() or openFailed(). */
    virtual void open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    /** Queues the bytes for the line; false when the connection is not open. */
    virtual bool send(const QByteArray &bytes) = 0;

    virtual QString setting(Setting which) const = 0;
    /** Applies at once when open, else at the next open; false when the value was refused. */
    virtual bool setSetting(Setting which, const QString &value) = 0;

    virtual bool dtr() const = 0;
    virtual bool setDtr(bool on) = 0;
    virtual bool rts() const = 0;
    virtual bool setRts(bool on) = 0;
    /** Holds the line in the break condition for durationMs; false when not open. */
    virtual bool sendBreak(int durationMs) = 0;

signals:
    void opened();
    void openFailed(const QString &reason);
    /** One received frame: its arrival in milliseconds since the epoch and its bytes. */
    void frameReceived(qint64 timeMs, const QByteArray &bytes);
};
