/*
 * Keeps a series' reduced pixel columns between drawings, so that a scrolled view costs only the
 * columns it lacks. reduce() first decides whether the last view can be carried on, and turns the
 * ring or empties it. It then fills the missing columns and records the grid and index range that
 * the next call compares against.
 */
#include "plot/plotcolumncache.h"

#include "plot/plotseriesbuffer.h"

#include <algorithm>

qint64 PlotColumnCache::columnOf(qint64 key, qint64 keysPerColumn)
{
    // Rounded toward minus infinity: keys before the first day's midnight are negative.
    const qint64 column = key / keysPerColumn;
    // Division truncates toward zero, so a negative key off a boundary needs one less: -5 / 10
    // gives 0, corrected to -1, while -10 / 10 stays -1.
    return column - ((key % keysPerColumn != 0) && (key < 0));
}

void PlotColumnCache::clear()
{
    ring.clear();
    start = 0;
    // No grid has 0 keys per column, so the next reduce() starts afresh.
    keysPer = 0;
    seriesFirst = seriesEnd = -1;
}

void PlotColumnCache::reduce(const PlotSeriesBuffer &series, qint64 keysPerColumn,
                             qint64 firstColumn, int count)
{
    const qint64 keptCount = qint64(ring.size());
    const bool sameSeries = keysPerColumn == keysPer && count == keptCount
                            && series.firstIndex() == seriesFirst && series.endIndex() >= seriesEnd;
    qint64 validFrom = firstColumn; // columns from here on are reduced again
    if (sameSeries && firstColumn >= viewFirst && firstColumn < viewFirst + keptCount) {
        // The view moved on by some columns: those that left it make room for the new ones.
        start = size_t((qint64(start) + firstColumn - viewFirst) % keptCount);
        // The newest point's column may still gain points. With columns 100 to 109 kept,
        // completeEnd 108 and a move to 103, columns 108 to 112 are reduced.
        validFrom = std::max(firstColumn, std::min(completeEnd, viewFirst + keptCount));
    } else {
        ring.assign(size_t(count), PlotColumn());
        start = 0;
    }
    const qint64 endColumn = firstColumn + count;
    if (validFrom < endColumn) {
        const PlotReduction fresh = reduceToColumns(series, validFrom * keysPerColumn,
                                                    keysPerColumn, int(endColumn - validFrom));
        for (size_t i = 0; i < fresh.columns.size(); ++i) {
            size_t at = start + size_t(validFrom - firstColumn) + i;
            if (at >= ring.size())
                at -= ring.size();
            ring[at] = fresh.columns[i];
        }
    }
    findPointsAround(series, firstColumn * keysPerColumn, endColumn * keysPerColumn, &edges);

    keysPer = keysPerColumn;
    viewFirst = firstColumn;
    seriesFirst = series.firstIndex();
    seriesEnd = series.endIndex();
    completeEnd = series.isEmpty() ? firstColumn
                                   : columnOf(series.keyAt(series.endIndex() - 1), keysPerColumn);
}
