#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

/**
 * Decides when a port whose device went away while it was open is opened again. The moment the
 * port list shows the port back after it was seen gone, an attempt starts at once; while the
 * list shows it (a device that came back before a rescan saw it go, or one that failed to open
 * just after it arrived), an attempt starts every RETRY_MS. Only one attempt runs at a time.
 *
 * Pure logic: the caller gives the time on any monotonic millisecond clock, owns the timer that
 * calls tick() and runs the attempts. Used by the main window on the GUI thread.
 */
class ReconnectWatch
{
public:
    static constexpr qint64 RETRY_MS = 1000;

    /** Starts waiting for portName; listed says whether the port list shows it now. */
    void start(const QString &portName, bool listed, qint64 nowMs);
    /** Stops waiting (the user closed the port, or it is open again). */
    void stop();

    bool isWaiting() const { return waiting; }
    bool isAttempting() const { return attempting; }
    QString portName() const { return port; }

    /** The port names now listed. True when an attempt should start now. */
    bool portListChanged(const QStringList &portNames, qint64 nowMs);
    /** True when an attempt should start now. */
    bool tick(qint64 nowMs) const;
    /** When tick() will next say yes, or -1 when only a change of the port list can lead on. */
    qint64 nextAttemptAt() const;

    void attemptStarted();
    /** The attempt failed; the next one comes RETRY_MS later, if the port is listed then. */
    void attemptFailed(qint64 nowMs);

private:
    QString port;
    bool waiting = false;
    bool attempting = false;
    bool listed = false;
    bool seenGone = false;
    qint64 retryAt = 0;
};
