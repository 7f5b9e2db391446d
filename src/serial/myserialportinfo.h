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
 *
 * Hot-plug without device notifications: rescanIfChanged(), run by the caller whenever ports
 * may have come or gone (PortPlaceWatcher, or a timer every PORT_RESCAN_MS), asks a cheap change
 * probe (device paths only, no descriptions) and scans only
 * when its answer differs from the one at the previous scan.
 */
class MySerialPortInfo : public QObject
{
    Q_OBJECT
public:
    using PortSource = std::function<QList<PortEntry>()>;
    /** Something that changes whenever the port list may have; see rescanIfChanged(). */
    using ChangeProbe = std::function<QStringList()>;

    static constexpr int PORT_RESCAN_MS = 1000;

    /** Without a probe, the port names of the source serve as one. */
    explicit MySerialPortInfo(PortSource source = systemPorts, ChangeProbe probe = {},
                              QObject *parent = nullptr);

    /** Scans once, emits serialPortInfoChanged with the result and returns it. */
    QStringList refreshPortList();

    /** The system's ports followed by presentExtraPorts(). */
    static QList<PortEntry> systemPorts();
    /**
     * The virtual ports named in ZINTAR_EXTRA_PORTS that exist now (a pseudo-terminal's link
     * goes when its program ends).
     */
    static QList<PortEntry> presentExtraPorts();

    /**
     * The names under which the system lists its serial devices (Linux: /sys/class/tty), read
     * in one directory listing; empty on other systems. A probe for when device notifications
     * cannot be had.
     */
    static QStringList systemDevicePaths();
    /** Every path named in ZINTAR_EXTRA_PORTS, present or not. */
    static QStringList namedExtraPortPaths();
    /** The paths named in ZINTAR_EXTRA_PORTS that exist now. A probe for the virtual ports. */
    static QStringList presentExtraPortPaths();

    /**
     * Virtual ports (pseudo-terminals, socat links) that the system's list cannot show, from a
     * colon-separated list of device paths. A path containing "-" could not be told apart from
     * the description in a port entry, so it is skipped with a debug line.
     */
    static QList<PortEntry> extraPorts(const QString &colonSeparatedPaths);

    /**
     * The port name of an entry: its text before the first "-" (the whole text without one); a
     * network connection's entry (one with "://") is its name as a whole.
     */
    static QString portNameOfEntry(const QString &entry);

    /**
     * The index of the entry whose port is the one named, as a user types it on the command line:
     * the port name itself (COM3, ttyUSB0, a virtual port's path), the same in other letter case
     * (Windows names ports without regard to case), or the device path of a listed port
     * (/dev/ttyUSB0 for ttyUSB0). -1 when no entry fits.
     */
    static int indexOfPort(const QStringList &entries, const QString &name);

public slots:
    /** Scans once and discards the list. */
    void handleTimeout();
    /** Scans, emitting the list, only when the change probe's answer changed. True if it did. */
    bool rescanIfChanged();

signals:
    void serialPortInfoChanged(QStringList spList);

private:
    PortSource source;
    ChangeProbe probe;
    QStringList probedAtLastScan;
};
