#pragma once

#include <QString>
#include <QtGlobal>

// Where the plot's axes get their range, ticks and labels. Stateless; any thread.

/** The y range that shows values from min to max: 5 % to spare at each end; a flat line
 *  (min == max) gets room around it. */
struct PlotRange
{
    double low;
    double high;
};
PlotRange fitValueRange(double min, double max);

/** Ticks at whole multiples of a step of 1, 2 or 5 times a power of ten. */
struct PlotValueTicks
{
    double first = 0;
    double step = 1;
    int count = 0;
    int decimals = 0; // digits after the point that tell the ticks apart
};
/** The finest such ticks from low to high (low < high) with no more than maxTicks of them. */
PlotValueTicks valueTicks(double low, double high, int maxTicks);
/** A tick's label: its value with the ticks' decimals (exponent form for very large or very
 *  small steps). */
QString valueTickLabel(double value, const PlotValueTicks &ticks);

/** The time axis' tick step in milliseconds, from 1 ms to 1 h in steps a clock reads well, the
 *  finest one that gives no more than maxTicks ticks over spanMsecs. */
qint64 timeTickStep(qint64 spanMsecs, int maxTicks);
/** "hh:mm:ss" of the time of day, with as many decimals of the second as the step needs. */
QString timeTickLabel(qint64 msecs, qint64 step);
