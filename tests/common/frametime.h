#pragma once

// Frames at a given local time of day, today, so that tests can state the "hh:mm:ss.zzz" text
// the receive area and the files show for them.

#include "serial/frame.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

/** Milliseconds since the epoch at "hh:mm:ss.zzz" local time today. */
inline qint64 frameTimeAt(const QString &timeOfDay)
{
    const QTime time = QTime::fromString(timeOfDay, QStringLiteral("hh:mm:ss.zzz"));
    return QDateTime(QDate::currentDate(), time).toMSecsSinceEpoch();
}

inline Frame receivedAt(const QString &timeOfDay, const QByteArray &bytes)
{
    return Frame{frameTimeAt(timeOfDay), Frame::Received, bytes};
}

inline Frame sentAt(const QString &timeOfDay, const QByteArray &bytes)
{
    return Frame{frameTimeAt(timeOfDay), Frame::Sent, bytes};
}
