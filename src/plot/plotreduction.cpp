/*
 * Reduces a sorted series to one summary per pixel column in a single forward pass: a binary
 * search finds the first point, and the index where one column's scan ends is where the next
 * begins.
 */
#include "plot/plotreduction.h"

#include "plot/plotseriesbuffer.h"

#include <limits>

PlotReduction reduceToColumns(const PlotSeriesBuffer &series, qint64 fromKey, qint64 keysPerColumn,
                              int columns)
{
    PlotReduction out;
    if (columns <= 0 || keysPerColumn <= 0)
        return out;
    out.columns.resize(size_t(columns));
    qint64 begin = series.lowerBound(fromKey);
    const qint64 end = series.endIndex();
    for (int c = 0; c < columns && begin < end; ++c) {
        const qint64 columnEndKey = fromKey + keysPerColumn * (c + 1);
        // begin stays put, so the same point is tried on the next column: with fromKey 100 and 10
        // keys a column, key 125 passes over ends 110 and 120 and lands in column 2.
        if (series.keyAt(begin) >= columnEndKey)
            continue; // nothing in this column
        PlotSeriesBuffer::Extremes e{std::numeric_limits<double>::infinity(),
                                     -std::numeric_limits<double>::infinity()};
        const qint64 next = series.extremesBelow(begin, columnEndKey, &e);
        out.columns[size_t(c)] = {false, e.min, e.max, series.valueAt(begin),
                                  series.valueAt(next - 1)};
        begin = next;
    }
    findPointsAround(series, fromKey, fromKey + keysPerColumn * columns, &out);
    return out;
}

void findPointsAround(const PlotSeriesBuffer &series, qint64 fromKey, qint64 toKey,
                      PlotReduction *reduction)
{
    const qint64 first = series.lowerBound(fromKey);
    reduction->hasBefore = first > series.firstIndex();
    if (reduction->hasBefore)
        reduction->before = {series.keyAt(first - 1), series.valueAt(first - 1)};
    // toKey is exclusive, so a point exactly on it counts as after.
    const qint64 after = series.lowerBound(toKey);
    reduction->hasAfter = after < series.endIndex();
    if (reduction->hasAfter)
        reduction->after = {series.keyAt(after), series.valueAt(after)};
}
