#pragma once

#include <QString>

// Frame time stamps: local wall-clock time as "hh:mm:ss.zzz".

/** The local time now, as QTime::currentTime().toString("hh:mm:ss.zzz") gives it. */
QString currentTimeStamp();

/** "hh:mm:ss.zzz" to milliseconds since midnight; -1 when the text is not in that form. */
int timeStampToMsecs(const QString &timeStamp);
/** Milliseconds since midnight to "hh:mm:ss.zzz". */
QString msecsToTimeStamp(int msecs);
