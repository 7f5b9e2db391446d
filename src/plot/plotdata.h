#pragma once

#include "plot/plotlineparser.h"
#include "plot/plotlinesplitter.h"
#include "plot/plotseriesbuffer.h"
#include "serial/frame.h"

#include <QByteArray>
#include <QString>

#include <string>
#include <string_view>
#include <vector>

/**
 * What the plot shows: the series read from received text, each a bounded buffer of points, in
 * the order their names first came. At most MAX_PLOT_SERIES series; values of further names are
 * left out (namesRefused() tells).
 *
 * A point's key is its time with room for order: the frame's time stamp in milliseconds, shifted
 * left by KEY_SHIFT bits, plus the number of earlier lines with values at the same millisecond.
 * So keys never decrease, all values of one line share one key (the export puts them in one
 * row), and lines that arrived together stay apart and in order. Time stamps carry no date: a
 * stamp well before the last one (past midnight) counts as the next day, and a clock set back a
 * little does not take the time axis backwards. GUI thread.
 */
class PlotData
{
public:
    static constexpr int KEY_SHIFT = 16;
    static constexpr qint64 MSECS_PER_DAY = 24 * 60 * 60 * 1000;

    explicit PlotData(qint64 pointsPerSeries = PlotSeriesBuffer::DEFAULT_CAPACITY);

    /**
     * Reads a received frame: every line it completes gives its values at the frame's time (its
     * local time of day). linePerFrame: frames are shown one per line (else as a continuous
     * stream); see PlotLineSplitter.
     */
    void addFrame(const Frame &frame, bool linePerFrame);
    /** Reads one line (without its line end) received at msecs since midnight. */
    void addLine(int msecs, std::string_view line);
    void clear();

    int seriesCount() const { return int(seriesList.size()); }
    QString seriesName(int series) const;
    const PlotSeriesBuffer &points(int series) const { return seriesList[size_t(series)].points; }
    /** The key of the newest point of any series; 0 when there is none. */
    qint64 newestKey() const { return newest; }
    bool isEmpty() const { return !anyPoint; }
    /** A line named a series beyond the first MAX_PLOT_SERIES since the last clear(). */
    bool namesRefused() const { return refused; }

    static qint64 msecsOfKey(qint64 key) { return key >> KEY_SHIFT; }
    static qint64 keyOfMsecs(qint64 msecs) { return msecs << KEY_SHIFT; }

private:
    struct Series
    {
        std::string name; // as received (UTF-8)
        PlotSeriesBuffer points;
    };
    int seriesFor(std::string_view name, int slot);
    void takeTime(int msecs);
    void readLine(std::string_view line);

    qint64 capacity;
    std::vector<Series> seriesList;
    PlotLineSplitter lines;
    PlotLineValue values[MAX_PLOT_SERIES]; // of the line being read
    // The series the n-th value of the last line went to: lines usually repeat their layout.
    int seriesOfSlot[MAX_PLOT_SERIES];
    qint64 dayOffset = 0;
    qint64 lineMsecs = -1; // time of the lines being read, since the first day's midnight
    qint64 linesAtMsecs = 0;
    qint64 newest = 0;
    bool anyPoint = false;
    bool refused = false;
};
