#include "serial/timestamp.h"

#include <QDateTime>

QString currentTimeStamp()
{
    // QTime::currentTime() has the C library look up the time zone on every call, which reads
    // the zone settings again; at a frame per chunk that shows. The offset from UTC is taken
    // once a second instead (a change of daylight saving time shows up within that second).
    thread_local qint64 offsetValidUntil = 0;
    thread_local qint64 offsetMs = 0;
    const qint64 utc = QDateTime::currentMSecsSinceEpoch();
    if (utc >= offsetValidUntil || utc < offsetValidUntil - 1000) {
        offsetMs = qint64(QDateTime::fromMSecsSinceEpoch(utc).offsetFromUtc()) * 1000;
        offsetValidUntil = (utc / 1000 + 1) * 1000;
    }
    const qint64 day = 24 * 60 * 60 * 1000;
    return msecsToTimeStamp(int(((utc + offsetMs) % day + day) % day));
}

int timeStampToMsecs(const QString &timeStamp)
{
    if (timeStamp.size() != 12 || timeStamp.at(2) != QLatin1Char(':')
        || timeStamp.at(5) != QLatin1Char(':') || timeStamp.at(8) != QLatin1Char('.'))
        return -1;
    auto digits = [&timeStamp](int from, int count) {
        int value = 0;
        for (int i = from; i < from + count; ++i) {
            const int d = timeStamp.at(i).unicode() - '0';
            if (d < 0 || d > 9)
                return -1;
            value = value * 10 + d;
        }
        return value;
    };
    const int h = digits(0, 2), m = digits(3, 2), s = digits(6, 2), ms = digits(9, 3);
    if (h < 0 || m < 0 || s < 0 || ms < 0 || h > 23 || m > 59 || s > 59)
        return -1;
    return ((h * 60 + m) * 60 + s) * 1000 + ms;
}

QString msecsToTimeStamp(int msecs)
{
    const int ms = msecs % 1000;
    const int s = msecs / 1000 % 60;
    const int m = msecs / 60000 % 60;
    const int h = msecs / 3600000;
    const char text[] = {char('0' + h / 10),   char('0' + h % 10),       ':',
                         char('0' + m / 10),   char('0' + m % 10),       ':',
                         char('0' + s / 10),   char('0' + s % 10),       '.',
                         char('0' + ms / 100), char('0' + ms / 10 % 10), char('0' + ms % 10)};
    return QString::fromLatin1(text, int(sizeof text));
}
