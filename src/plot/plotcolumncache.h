#pragma once

#include "plot/plotreduction.h"

#include <vector>

class PlotSeriesBuffer;

/**
 * One series reduced to pixel columns on a fixed grid of keys (column g holds the keys from
 * g * keysPerColumn on), kept from one drawing to the next. A view that moves on with the newest
 * data needs only its new columns reduced, and again those that points may still arrive in; the
 * rest are taken over where they are (the columns are a ring, so nothing moves). Anything else
 * (another grid, points dropped from the series' front, a cleared series) starts afresh.
 * GUI thread.
 */
class PlotColumnCache
{
public:
    /** The column of the grid that holds key (keysPerColumn > 0). */
    static qint64 columnOf(qint64 key, qint64 keysPerColumn);

    /** Makes the columns firstColumn .. firstColumn + count - 1 of the series ready. */
    void reduce(const PlotSeriesBuffer &series, qint64 keysPerColumn, qint64 firstColumn,
                int count);
    void clear();

    /** The c-th column of the view last made ready (0 <= c < count). */
    const PlotColumn &column(int c) const
    {
        const size_t i = start + size_t(c);
        return ring[i < ring.size() ? i : i - ring.size()];
    }
    /** The points just outside that view, as in PlotReduction. */
    const PlotReduction &around() const { return edges; }

private:
    std::vector<PlotColumn> ring; // the view's columns, the first at `start`
    size_t start = 0;
    PlotReduction edges; // only its points before and after are used
    qint64 keysPer = 0;
    qint64 viewFirst = 0;
    // Columns below this one are complete: the series already has a point beyond them.
    qint64 completeEnd = 0;
    qint64 seriesFirst = -1; // the series' first and end index when last reduced
    qint64 seriesEnd = -1;
};
