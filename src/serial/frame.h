#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QtGlobal>

/**
 * One frame as it travels from the worker to everything that shows, keeps or reads it: when it
 * was handed over (milliseconds since the epoch, UTC), which way it went, and its bytes. The time
 * becomes "hh:mm:ss.zzz" text (local time) only where a frame is shown or saved
 * (frameTimeText()), so nothing on the way pays for text it may never need.
 */
struct Frame
{
    enum Direction : quint8 { Received, Sent };

    qint64 timeMs = 0;
    Direction direction = Received;
    QByteArray bytes;

    bool isReceived() const { return direction == Received; }
};
Q_DECLARE_METATYPE(Frame)

/** Milliseconds since the epoch now; the time a frame handed over now carries. */
qint64 frameTimeNow();
/** A frame time as milliseconds since local midnight. */
int frameTimeOfDay(qint64 timeMs);
/** A frame time as "hh:mm:ss.zzz" in local time, as the receive area and the files show it. */
QString frameTimeText(qint64 timeMs);
/** Registers Frame for queued connections; idempotent, any thread. */
void registerFrameType();
