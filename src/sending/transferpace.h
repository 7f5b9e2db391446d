#pragma once

#include <QString>
#include <QtGlobal>

#include <deque>

/**
 * Estimates how long the rest of a transfer takes, from the pace of the last few seconds. Before
 * there is a pace to go by, the line rate stands in for it (10 bits a byte). Pure logic: the
 * caller passes the times, so tests state them exactly. GUI thread.
 */
class TransferPace
{
public:
    /** The span of progress the pace is taken over, in milliseconds. */
    static constexpr qint64 WINDOW_MS = 5000;
    /** The least span that gives a pace of its own. */
    static constexpr qint64 MIN_SPAN_MS = 1000;

    /** baudRate: the line's rate, or 0 or less when it says nothing about the pace. */
    explicit TransferPace(int baudRate = 0) : baudRate(baudRate) {}

    /** sentBytes in all had gone out at nowMs (any monotonic millisecond clock). */
    void record(qint64 sentBytes, qint64 nowMs);

    /** Milliseconds the remaining bytes still need; -1 when nothing tells (a stalled line). */
    qint64 remainingMs(qint64 remainingBytes) const;

    /** "1:02:03" or "2:03", whole seconds rounded up; "--" for a negative time. */
    static QString durationText(qint64 ms);

private:
    struct Sample
    {
        qint64 sent;
        qint64 at;
    };
    int baudRate;
    std::deque<Sample> samples;
};
