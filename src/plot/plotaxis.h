#pragma once

#include <QString>
#include <QtGlobal>

// Where the plot's axes get their range, ticks and labels. Stateless; any thread.

/** The y range that shows values from min to max: 5 % to spare at each end; a flat line
 *  (min == max) gets room around it. Always finite, also for values near the largest doubles,
 *  whose span does not fit in a double. */
struct PlotRange
{
    double low;
    double high;
};
PlotRange fitValueRange(double min, double max);

/**
 * Where values lie on the rows of a plot area of `rows` rows (at least 2): row 0 shows high,
 * row rows - 1 shows low. Spans are worked out in halves, so that a range from -1e308 to 1e308
 * (whose span is beyond the largest double) still gives finite rows.
 */
class PlotValueScale
{
public:
    PlotValueScale(double low, double high, int rows);
    double low() const { return lowValue; }
    double high() const { return highValue; }
    /** The row of a value; finite for any finite value, but far outside for one far outside. */
    double rowOf(double value) const { return (highValue / 2 - value / 2) * rowsPerHalf; }
    /** The value a row (or a fraction of one) shows. */
    double valueAt(double row) const;

private:
    double lowValue;
    double highValue;
    double rowsPerHalf; // rows per half a value: (rows - 1) / (high / 2 - low / 2)
    int rows;
};

/** Ticks at whole multiples of a step of 1, 2 or 5 times a power of ten. */
struct PlotValueTicks
{
    double first = 0;
    double step = 1;
    int count = 0;
    int decimals = 0; // digits after the point that tell the ticks apart

    /** The value of tick i (0 .. count - 1), worked out in halves: near the largest doubles the
     *  product i * step alone may be beyond them. */
    double value(int i) const { return (first / 2 + i * (step / 2)) * 2; }
};
/** The finest such ticks from low to high (low < high) with no more than maxTicks of them; none
 *  when the range is not finite. */
PlotValueTicks valueTicks(double low, double high, int maxTicks);
/** A tick's label: its value with the ticks' decimals (exponent form for very large or very
 *  small steps). */
QString valueTickLabel(double value, const PlotValueTicks &ticks);

/** The time axis' tick step in milliseconds, from 1 ms to 1 h in steps a clock reads well, the
 *  finest one that gives no more than maxTicks ticks over spanMsecs. */
qint64 timeTickStep(qint64 spanMsecs, int maxTicks);
/** "hh:mm:ss" of the time of day, with as many decimals of the second as the step needs. */
QString timeTickLabel(qint64 msecs, qint64 step);
