#pragma once

#include <QElapsedTimer>

/**
 * A monotonic millisecond clock. A rule that depends on time is given one rather than reading
 * the time itself, so that its tests can state times exactly.
 */
class Clock
{
public:
    virtual ~Clock() = default;
    /** Milliseconds on a monotonic time line whose start is arbitrary. */
    virtual qint64 msecs() const = 0;
};

/** The real clock: milliseconds since it was made. Any thread. */
class SteadyClock : public Clock
{
public:
    SteadyClock() { timer.start(); }
    qint64 msecs() const override { return timer.elapsed(); }

private:
    QElapsedTimer timer;
};
