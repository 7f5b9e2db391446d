/*
 * Holds queued writes as first-in, first-out segments; written() consumes them from the front and
 * keeps both pending totals in step.
 */
#include "serial/writeledger.h"

void WriteLedger::queued(qint64 size, bool fromFile)
{
    if (size <= 0)
        return;
    pendingBytes += size;
    if (fromFile)
        pendingFileBytes += size;
    // Consecutive writes of one kind are one segment, so a long transfer keeps one or two.
    if (!segments.empty() && segments.back().fromFile == fromFile)
        segments.back().size += size;
    else
        segments.push_back({size, fromFile});
}

qint64 WriteLedger::written(qint64 size)
{
    qint64 fromFile = 0;
    // Any excess over the queued bytes is ignored, so the totals cannot go negative.
    while (size > 0 && !segments.empty()) {
        Segment &front = segments.front();
        // With 10 file bytes then 5 others queued, written(12) takes 10 and 2, returns 10 and
        // leaves 3 pending.
        const qint64 taken = qMin(size, front.size);
        front.size -= taken;
        size -= taken;
        pendingBytes -= taken;
        if (front.fromFile) {
            fromFile += taken;
            pendingFileBytes -= taken;
        }
        if (front.size == 0)
            segments.pop_front();
    }
    return fromFile;
}

void WriteLedger::clear()
{
    segments.clear();
    pendingBytes = 0;
    pendingFileBytes = 0;
}
