#include "plot/plotreduction.h"

#include "plot/plotseriesbuffer.h"

#include <limits>

PlotReduction reduceToColumns(const PlotSeriesBuffer &series, qint64 fromKey, qint64 toKey,
                              int columns)
{
    PlotReduction out;
    if (columns <= 0 || toKey <= fromKey)
        return out;
    out.columns.resize(size_t(columns));
    const qint64 span = toKey - fromKey;
    qint64 begin = series.lowerBound(fromKey);
    if (begin > series.firstIndex()) {
        out.hasBefore = true;
        out.before = {series.keyAt(begin - 1), series.valueAt(begin - 1)};
    }
    const qint64 end = series.endIndex();
    for (int c = 0; c < columns && begin < end; ++c) {
        const qint64 columnEndKey = fromKey + span * (c + 1) / columns;
        if (series.keyAt(begin) >= columnEndKey)
            continue; // nothing in this column
        PlotSeriesBuffer::Extremes e{std::numeric_limits<double>::infinity(),
                                     -std::numeric_limits<double>::infinity()};
        const qint64 next = series.extremesBelow(begin, columnEndKey, &e);
        out.columns[size_t(c)] = {false, e.min, e.max, series.valueAt(begin),
                                  series.valueAt(next - 1)};
        begin = next;
    }
    if (begin < end && series.keyAt(begin) >= toKey) {
        out.hasAfter = true;
        out.after = {series.keyAt(begin), series.valueAt(begin)};
    }
    return out;
}
