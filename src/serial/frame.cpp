#include "serial/frame.h"

#include "serial/timestamp.h"

#include <QDateTime>
#include <QString>

#include <limits>

qint64 frameTimeNow()
{
    return QDateTime::currentMSecsSinceEpoch();
}

int frameTimeOfDay(qint64 timeMs)
{
    // Asking the system for the zone's offset costs a look at its zone settings; frames come
    // in runs within the same second, so the offset is taken once per second of frame time
    // (a change of daylight saving time shows from the next second on). GUI thread and worker
    // alike, each with its own.
    thread_local qint64 offsetSecond = std::numeric_limits<qint64>::min();
    thread_local qint64 offsetMs = 0;
    const qint64 second = timeMs >= 0 ? timeMs / 1000 : (timeMs - 999) / 1000;
    if (second != offsetSecond) {
        offsetMs = qint64(QDateTime::fromMSecsSinceEpoch(timeMs).offsetFromUtc()) * 1000;
        offsetSecond = second;
    }
    const qint64 day = 24 * 60 * 60 * 1000;
    return int(((timeMs + offsetMs) % day + day) % day);
}

QString frameTimeText(qint64 timeMs)
{
    return msecsToTimeStamp(frameTimeOfDay(timeMs));
}

void registerFrameType()
{
    static const int id = qRegisterMetaType<Frame>("Frame");
    Q_UNUSED(id)
}
