#pragma once

#include <QtGlobal>

#include <vector>

class PlotSeriesBuffer;

// Reduces a stretch of a series to what a row of pixel columns can show. Any thread.

struct PlotPoint
{
    qint64 key = 0;
    double value = 0;
};

/** What falls into one pixel column: nothing, or its extremes and its first and last value. */
struct PlotColumn
{
    bool empty = true;
    double min = 0;
    double max = 0;
    double first = 0;
    double last = 0;
};

struct PlotReduction
{
    std::vector<PlotColumn> columns;
    /** The last point before the stretch and the first one after it, so a curve can run on to
     *  the edges of the view. */
    bool hasBefore = false;
    PlotPoint before;
    bool hasAfter = false;
    PlotPoint after;
};

/**
 * The points with keys from fromKey on, reduced to `columns` columns of keysPerColumn keys each
 * (column c takes the keys from fromKey + c * keysPerColumn up to the next column's). Every point
 * in the stretch is in exactly one column and every column keeps the least and the greatest of
 * its values, so no spike is lost however many points share a pixel. The cost grows with the
 * number of columns, hardly with the number of points.
 */
PlotReduction reduceToColumns(const PlotSeriesBuffer &series, qint64 fromKey, qint64 keysPerColumn,
                              int columns);

/** The points just outside the keys from fromKey up to toKey, as in PlotReduction. */
void findPointsAround(const PlotSeriesBuffer &series, qint64 fromKey, qint64 toKey,
                      PlotReduction *reduction);
