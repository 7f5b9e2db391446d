#include "serial/myserialportinfo.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSerialPortInfo>

#ifdef Q_OS_LINUX
#include <dirent.h>
#endif

MySerialPortInfo::MySerialPortInfo(PortSource source, ChangeProbe probe, QObject *parent)
    : QObject(parent), source(std::move(source)), probe(std::move(probe))
{
    if (!this->probe) {
        this->probe = [this] {
            QStringList names;
            for (const PortEntry &port : this->source())
                names.append(port.portName);
            return names;
        };
    }
    refreshPortList();
}

bool MySerialPortInfo::rescanIfChanged()
{
    if (probe() == probedAtLastScan)
        return false;
    refreshPortList();
    return true;
}

QStringList MySerialPortInfo::refreshPortList()
{
    // Probed before the scan: a device that arrives in between shows in the next probe too.
    probedAtLastScan = probe();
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
    ports.append(presentExtraPorts());
    return ports;
}

QList<PortEntry> MySerialPortInfo::presentExtraPorts()
{
    QList<PortEntry> ports;
    for (const PortEntry &port : extraPorts(qEnvironmentVariable("ZINTAR_EXTRA_PORTS"))) {
        if (QFileInfo::exists(port.portName))
            ports.append(port);
    }
    return ports;
}

QStringList MySerialPortInfo::systemDevicePaths()
{
#ifdef Q_OS_LINUX
    // Every serial device the kernel knows has an entry here, named as the port. The names are
    // all a change needs (the descriptions come with the scan), so this is one directory read
    // without a look at any entry.
    QStringList names;
    if (DIR *dir = ::opendir("/sys/class/tty")) {
        while (const dirent *entry = ::readdir(dir)) {
            if (entry->d_name[0] != '.')
                names.append(QFile::decodeName(entry->d_name));
        }
        ::closedir(dir);
    }
    names.sort();
    return names;
#else
    return {};
#endif
}

QStringList MySerialPortInfo::namedExtraPortPaths()
{
    return qEnvironmentVariable("ZINTAR_EXTRA_PORTS").split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

QStringList MySerialPortInfo::presentExtraPortPaths()
{
    // Quiet, unlike extraPorts(), since it runs every second. A path that the list skips may
    // cost a needless scan when it comes or goes, nothing more.
    QStringList paths;
    for (const QString &path : namedExtraPortPaths()) {
        if (QFileInfo::exists(path))
            paths.append(path);
    }
    return paths;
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
        ports.append({path, QCoreApplication::translate("MySerialPortInfo", "虚拟串口")});
    }
    return ports;
}

QString MySerialPortInfo::portNameOfEntry(const QString &entry)
{
    // A network connection is listed by its address alone, which may hold a "-" of its own
    // (tcp-server://, a host name).
    if (entry.contains(QLatin1String("://")))
        return entry;
    return entry.section(QLatin1Char('-'), 0, 0);
}

namespace {

int indexOfFirstPort(const QStringList &entries, const std::function<bool(const QString &)> &fits)
{
    for (int i = 0; i < entries.size(); ++i) {
        if (fits(MySerialPortInfo::portNameOfEntry(entries.at(i))))
            return i;
    }
    return -1;
}

} // namespace

int MySerialPortInfo::indexOfPort(const QStringList &entries, const QString &name)
{
    // The closest fit wins, whatever the order of the entries.
    int index = indexOfFirstPort(entries, [&](const QString &port) { return port == name; });
    if (index < 0) {
        index = indexOfFirstPort(entries, [&](const QString &port) {
            return port.compare(name, Qt::CaseInsensitive) == 0;
        });
    }
    const QString devicePrefix = QStringLiteral("/dev/");
    if (index < 0 && name.startsWith(devicePrefix)) {
        const QString deviceName = name.mid(devicePrefix.size());
        index = indexOfFirstPort(entries, [&](const QString &port) { return port == deviceName; });
    }
    return index;
}
