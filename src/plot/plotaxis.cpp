#include "plot/plotaxis.h"

#include "plot/plotdata.h"
#include "serial/timestamp.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr double LARGEST = std::numeric_limits<double>::max();
// The least room a range gets, so that the rows per value of a plot area stay finite.
constexpr double LEAST_ROOM = 1e-290;
} // namespace

PlotRange fitValueRange(double min, double max)
{
    // Room added beyond the largest double is cut back to it.
    if (!(max > min)) {
        const double room = std::max(std::abs(min) * 0.1, 1.0);
        return {std::max(min - room, -LARGEST), std::min(min + room, LARGEST)};
    }
    // 5 % of the span, which for values near both ends of the range is itself beyond it.
    const double room = std::max((max / 2 - min / 2) * 0.1, LEAST_ROOM);
    return {std::max(min - room, -LARGEST), std::min(max + room, LARGEST)};
}

PlotValueScale::PlotValueScale(double low, double high, int rows)
    : lowValue(low), highValue(high), rowsPerHalf((rows - 1) / (high / 2 - low / 2)), rows(rows)
{
}

double PlotValueScale::valueAt(double row) const
{
    // Between the two ends by the row's share, without their span.
    const double share = row / (rows - 1);
    return highValue * (1 - share) + lowValue * share;
}

PlotValueTicks valueTicks(double low, double high, int maxTicks)
{
    PlotValueTicks ticks;
    if (!(high > low) || maxTicks < 1 || !std::isfinite(low) || !std::isfinite(high))
        return ticks;
    // In halves: the span from -1e308 to 1e308 is beyond the largest double.
    const double rough = (high / 2 - low / 2) / maxTicks * 2;
    if (!std::isfinite(rough) || !(rough > 0))
        return ticks;
    double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power;
    for (const double m : {1.0, 2.0, 5.0, 10.0}) {
        step = m * power;
        if (step >= rough)
            break;
    }
    // Rounding may leave one tick too many.
    while (std::isfinite(step) && std::floor(high / step) - std::ceil(low / step) + 1 > maxTicks)
        step *= 2;
    if (!std::isfinite(step) || !(step > 0))
        return ticks; // near the largest double: no step of this kind fits
    ticks.step = step;
    ticks.first = std::ceil(low / step) * step;
    ticks.count = int(std::floor(high / step) - std::ceil(low / step)) + 1;
    ticks.decimals = std::max(0, int(-std::floor(std::log10(step) + 1e-9)));
    return ticks;
}

QString valueTickLabel(double value, const PlotValueTicks &ticks)
{
    if (std::abs(value) < ticks.step * 1e-6)
        value = 0; // no "-0" or "1e-17" for zero
    if (ticks.step >= 1e7 || ticks.step < 1e-5)
        return QString::number(value, 'g', 6);
    return QString::number(value, 'f', ticks.decimals);
}

qint64 timeTickStep(qint64 spanMsecs, int maxTicks)
{
    static const qint64 steps[] = {1,     2,     5,      10,     20,     50,      100,
                                   200,   500,   1000,   2000,   5000,   10000,   15000,
                                   30000, 60000, 120000, 300000, 600000, 1800000, 3600000};
    for (const qint64 step : steps) {
        if (spanMsecs / step < maxTicks)
            return step;
    }
    return steps[sizeof steps / sizeof steps[0] - 1];
}

QString timeTickLabel(qint64 msecs, qint64 step)
{
    // A view that starts shortly after midnight reaches back into the day before.
    const qint64 day = PlotData::MSECS_PER_DAY;
    const QString full = msecsToTimeStamp(int((msecs % day + day) % day));
    if (step % 1000 == 0)
        return full.left(8);
    if (step % 100 == 0)
        return full.left(10);
    if (step % 10 == 0)
        return full.left(11);
    return full;
}
