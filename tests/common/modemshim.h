#pragma once

// Modem lines and breaks for pseudo-terminals, which have neither. A test executable that links
// modemshim.cpp answers the port's line requests (TIOCMGET/SET/BIS/BIC) on a pseudo-terminal
// itself and records them, and records when a break goes on and off, per device path. Everything
// else goes to the system untouched.

#include <QList>
#include <QString>

namespace ModemShim {

/** A line's state: -1 until the port sets it, then 0 (off) or 1 (asserted). */
struct Lines
{
    int dtr = -1;
    int rts = -1;
};

/** A break going on (true) or off, at a steady-clock time in milliseconds. */
struct BreakEvent
{
    bool on;
    qint64 atMs;
};

/** False when the program's calls do not come here (then the test cannot see the lines). */
bool active();
Lines lines(const QString &devicePath);
QList<BreakEvent> breakEvents(const QString &devicePath);
/** Forgets what was recorded for the device. */
void forget(const QString &devicePath);

} // namespace ModemShim
