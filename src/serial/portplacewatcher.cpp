#include "serial/portplacewatcher.h"

#include <QFileInfo>

PortPlaceWatcher::PortPlaceWatcher(const QStringList &places, const QStringList &ports,
                                   QObject *parent)
    : QObject(parent), places(places), ports(ports)
{
    connect(&watcher, &QFileSystemWatcher::directoryChanged, this, &PortPlaceWatcher::onChange);
    connect(&watcher, &QFileSystemWatcher::fileChanged, this, &PortPlaceWatcher::onChange);
    connect(&pollTimer, &QTimer::timeout, this, &PortPlaceWatcher::onChange);
    rewatch();
}

void PortPlaceWatcher::onChange()
{
    rewatch();
    emit mayHaveChanged();
}

void PortPlaceWatcher::rewatch()
{
    // A named port that exists is watched itself, which covers the device behind a link, and
    // not its directory: that is often a busy one such as /tmp, and each change in it would wake
    // the program. A missing port is waited for in its directory.
    QStringList files, directories = places;
    for (const QString &port : ports) {
        if (QFileInfo::exists(port))
            files.append(port);
        else
            directories.append(QFileInfo(port).absolutePath());
    }
    const QStringList wanted = files + directories;
    const QStringList watched = watcher.files() + watcher.directories();
    for (const QString &path : watched) {
        if (!wanted.contains(path))
            watcher.removePath(path);
    }
    bool allWatched = true;
    for (const QString &path : wanted) {
        if (!watched.contains(path) && !watcher.addPath(path))
            allWatched = false;
    }
    if (allWatched)
        pollTimer.stop();
    else if (!pollTimer.isActive())
        pollTimer.start(POLL_MS);
}
