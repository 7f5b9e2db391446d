#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

/**
 * Says when ports that no device notification covers may have come or gone, without waking the
 * program while nothing changes: it watches the places where they appear (the system's device
 * directory), each named virtual port that exists (a pseudo-terminal's device goes when its
 * program ends), and the directory of each one that does not, until it comes. The receiver then
 * asks its cheap probe whether anything changed. While something cannot be watched (it does not
 * exist, or the system has no watches left) everything is looked at every POLL_MS instead.
 *
 * Places are watched through the operating system's file notifications, so a changed file in a
 * watched directory also counts; the probe tells the difference. GUI thread.
 */
class PortPlaceWatcher : public QObject
{
    Q_OBJECT
public:
    static constexpr int POLL_MS = 1000;

    /** Watches the directories in places and the named port paths in ports, with their
     *  directories. */
    PortPlaceWatcher(const QStringList &places, const QStringList &ports,
                     QObject *parent = nullptr);

    /** Whether something could not be watched and is looked at every POLL_MS. */
    bool isPolling() const { return pollTimer.isActive(); }

signals:
    /** Ports may have come or gone since the last signal. */
    void mayHaveChanged();

private:
    void onChange();
    void rewatch();

    QFileSystemWatcher watcher;
    QStringList places;
    QStringList ports;
    QTimer pollTimer;
};
