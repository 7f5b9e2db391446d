#pragma once

#include "base/clock.h"

/** A clock that tests set and advance by hand. */
class ManualClock : public Clock
{
public:
    qint64 msecs() const override { return now; }
    void set(qint64 ms) { now = ms; }
    void advance(qint64 ms) { now += ms; }

private:
    qint64 now = 0;
};
