/*
 * Keeps a short sliding window of progress samples and extrapolates the remaining time from its
 * first and last entry.
 */
#include "sending/transferpace.h"

void TransferPace::record(qint64 sentBytes, qint64 nowMs)
{
    // With samples at 0, 2000 and 5000, one at 7000 drops the first, as 2000 is already 5000 ms
    // old; the span is then 5000.
    samples.push_back({sentBytes, nowMs});
    // The oldest sample kept is the last one at least WINDOW_MS old, so the span stays full.
    while (samples.size() > 2 && nowMs - samples[1].at >= WINDOW_MS)
        samples.pop_front();
}

qint64 TransferPace::remainingMs(qint64 remainingBytes) const
{
    if (remainingBytes <= 0)
        return 0;
    if (samples.size() >= 2) {
        const Sample &first = samples.front();
        const Sample &last = samples.back();
        const qint64 span = last.at - first.at;
        if (span >= MIN_SPAN_MS) {
            const qint64 bytes = last.sent - first.sent;
            // No progress over a long enough span means a stall, so the line rate is not used as a
            // fallback.
            if (bytes <= 0)
                return -1;
            // Rounded up: 1000 bytes left at 3000 bytes in 2000 ms gives 667 ms.
            return (remainingBytes * span + bytes - 1) / bytes;
        }
    }
    if (baudRate > 0)
        return (remainingBytes * 10 * 1000 + baudRate - 1) / baudRate;
    return -1;
}

QString TransferPace::durationText(qint64 ms)
{
    if (ms < 0)
        return QStringLiteral("--");
    // Rounding up shows 1 ms as "0:01", so "0:00" appears only for zero.
    const qint64 seconds = (ms + 999) / 1000;
    const qint64 h = seconds / 3600;
    const qint64 m = seconds / 60 % 60;
    const qint64 s = seconds % 60;
    if (h > 0)
        return QStringLiteral("%1:%2:%3")
            .arg(h)
            .arg(m, 2, 10, QLatin1Char('0'))
            .arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}
