#include "serial/reconnectwatch.h"

void ReconnectWatch::start(const QString &portName, bool listedNow, qint64 nowMs)
{
    port = portName;
    waiting = true;
    attempting = false;
    listed = listedNow;
    seenGone = !listedNow;
    // A device still listed right after its loss is most likely on its way out; it gets one
    // retry period before it is tried.
    retryAt = nowMs + RETRY_MS;
}

void ReconnectWatch::stop()
{
    waiting = false;
    attempting = false;
}

bool ReconnectWatch::portListChanged(const QStringList &portNames, qint64 nowMs)
{
    if (!waiting)
        return false;
    listed = portNames.contains(port);
    if (!listed) {
        seenGone = true;
        return false;
    }
    if (seenGone && !attempting) {
        // Back again: no reason to wait any longer.
        seenGone = false;
        retryAt = nowMs;
        return true;
    }
    return tick(nowMs);
}

bool ReconnectWatch::tick(qint64 nowMs) const
{
    return waiting && !attempting && listed && nowMs >= retryAt;
}

qint64 ReconnectWatch::nextAttemptAt() const
{
    return waiting && !attempting && listed ? retryAt : -1;
}

void ReconnectWatch::attemptStarted()
{
    attempting = true;
}

void ReconnectWatch::attemptFailed(qint64 nowMs)
{
    attempting = false;
    retryAt = nowMs + RETRY_MS;
}
