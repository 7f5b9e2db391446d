/*
 * Finds who else has a serial device open by comparing the targets of other processes' open
 * descriptors with the device's resolved path, and words the result as a notice.
 */
#include "serial/deviceholders.h"

#include <QCoreApplication>

#ifdef Q_OS_LINUX
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>
#endif

QStringList otherProgramsHolding(const QString &devicePath)
{
    QStringList names;
#ifdef Q_OS_LINUX
    // The descriptor links in /proc name the real device node, so a path that is itself a link
    // must be resolved before comparing; the result is empty when the path does not exist.
    const QString device = QFileInfo(devicePath).canonicalFilePath();
    if (device.isEmpty())
        return names;
    const QString self = QString::number(::getpid());
    const QStringList pids =
        QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString &pid : pids) {
        // /proc also lists directories that are not processes, such as sys; process entries start
        // with a digit.
        if (pid == self || !pid.at(0).isDigit())
            continue;
        const QString fdDir = QStringLiteral("/proc/") + pid + QStringLiteral("/fd");
        // Another user's processes cannot be looked into, and are skipped.
        const QStringList fds =
            QDir(fdDir).entryList(QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
        bool holds = false;
        for (const QString &fd : fds) {
            if (QFile::symLinkTarget(fdDir + QLatin1Char('/') + fd) == device) {
                holds = true;
                break;
            }
        }
        if (!holds)
            continue;
        QFile comm(QStringLiteral("/proc/") + pid + QStringLiteral("/comm"));
        QString name = comm.open(QIODevice::ReadOnly)
                           ? QString::fromLocal8Bit(comm.readAll()).trimmed()
                           : QString();
        // The process may have exited since the listing, leaving no name to read; its pid then
        // stands in.
        if (name.isEmpty())
            name = pid;
        if (!names.contains(name))
            names << name;
    }
#else
    Q_UNUSED(devicePath)
#endif
    return names;
}

QString sharedPortNotice(const QStringList &programs)
{
    if (programs.isEmpty())
        return QString();
    return QCoreApplication::translate("DeviceHolders", "串口同时被其他程序打开：%1")
        .arg(programs.join(QCoreApplication::translate("DeviceHolders", "、")));
}
