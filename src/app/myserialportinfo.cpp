/*
 * Turns every scan of the port source into sorted "name-description" strings and emits them.
 * Construction, the timeout slot and direct callers share one refresh path. Taking the port name
 * back out of an entry relies on names without "-".
 */
#include "app/myserialportinfo.h"

#include <QDebug>
#include <QSerialPortInfo>

MySerialPortInfo::MySerialPortInfo(PortSource source, QObject *parent)
    : QObject(parent), source(std::move(source))
{
    // Nothing can be connected yet, so this first list reaches no receiver; one that needs it must
    // scan again.
    refreshPortList();
}

QStringList MySerialPortInfo::refreshPortList()
{
    QStringList list;
    for (const PortEntry &port : source())
        list.append(port.portName + QLatin1Char('-') + port.description);
    list.sort(Qt::CaseSensitive);
    emit serialPortInfoChanged(list);
    return list;
}

void MySerialPortInfo::handleTimeout()
{
    refreshPortList();
}

QList<PortEntry> MySerialPortInfo::systemPorts()
{
    QList<PortEntry> ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        ports.append({info.portName(), info.description()});
    ports.append(extraPorts(qEnvironmentVariable("ZINTAR_EXTRA_PORTS")));
    return ports;
}

QList<PortEntry> MySerialPortInfo::extraPorts(const QString &colonSeparatedPaths)
{
    QList<PortEntry> ports;
    const QStringList paths = colonSeparatedPaths.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &path : paths) {
        if (path.contains(QLatin1Char('-'))) {
            qDebug() << "virtual port skipped, its path contains \"-\":" << path;
            continue;
        }
        ports.append({path, QStringLiteral("虚拟串口")});
    }
    return ports;
}

QString MySerialPortInfo::portNameOfEntry(const QString &entry)
{
    // "COM3-USB-SERIAL" gives "COM3": a "-" in the description does no harm.
    return entry.section(QLatin1Char('-'), 0, 0);
}
