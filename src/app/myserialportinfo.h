#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

/** One port as the system reports it. */
struct PortEntry
{
    QString portName;    // e.g. COM3, ttyUSB0, or a full device path for a virtual port
    QString description; // may be empty and may itself contain "-"
};

/**
 * Lists the serial ports that the port panel offers, one entry per port: the port name, "-",
 * and the description, sorted in plain character order. Every scan emits the whole list, changed
 * or not; comparing with what is shown is the receiver's job. Lives on the GUI thread.
 *
 * The source of port entries is replaceable so the listing can be tested with a fixed list.
 */
class MySerialPortInfo : public QObject
{
    Q_OBJECT
public:
    using PortSource = std::function<QList<PortEntry>()>;

    explicit MySerialPortInfo(PortSource source = systemPorts, QObject *parent = nullptr);

    /** Scans once, emits serialPortInfoChanged with the result and returns it. */
    QStringList refreshPortList();

    /** The system's ports followed by the virtual ports named in ZINTAR_EXTRA_PORTS. */
    static QList<PortEntry> systemPorts();

    /**
     * Virtual ports (pseudo-terminals, socat links) that the system's list cannot show, from a
     * colon-separated list of device paths. A path containing "-" could not be told apart from
     * the description in a port entry, so it is skipped with a debug line.
     */
    static QList<PortEntry> extraPorts(const QString &colonSeparatedPaths);

    /** The port name of an entry: its text before the first "-" (the whole text without one). */
    static QString portNameOfEntry(const QString &entry);

public slots:
    /** Scans once and discards the list. */
    void handleTimeout();

signals:
    void serialPortInfoChanged(QStringList spList);

private:
    PortSource source;
};
