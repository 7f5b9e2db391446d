/*
 * Turns received text into keyed points, one buffer per series. The time has to be taken before a
 * line is read, because readLine() builds the key from the current millisecond and the count of
 * lines already read in it. Each parsed value then finds its series by name, and a new name adds a
 * series until the limit is reached.
 */
#include "plot/plotdata.h"

#include "serial/frame.h"

#include <algorithm>

namespace {
constexpr qint64 LINES_PER_MSEC = qint64(1) << PlotData::KEY_SHIFT;
} // namespace

PlotData::PlotData(qint64 pointsPerSeries) : capacity(pointsPerSeries)
{
    std::fill(std::begin(seriesOfSlot), std::end(seriesOfSlot), -1);
}

void PlotData::addFrame(const Frame &frame, bool linePerFrame)
{
    takeTime(frameTimeOfDay(frame.timeMs));
    lines.split(frame.bytes, linePerFrame, [this](std::string_view line) { readLine(line); });
}

void PlotData::addLine(int msecs, std::string_view line)
{
    takeTime(msecs);
    readLine(line);
}

void PlotData::takeTime(int msecs)
{
    if (msecs < 0) // not a time stamp: the line counts as arriving with the one before
        return;
    qint64 at = dayOffset + msecs;
    if (lineMsecs >= 0) {
        // Half a day tells midnight from a clock set back: 23:59:59.900 followed by 00:00:00.100
        // moves on a day, while a step back of one second is held at the earlier line's time
        // below.
        if (at < lineMsecs - MSECS_PER_DAY / 2) {
            dayOffset += MSECS_PER_DAY;
            at += MSECS_PER_DAY;
        }
        at = std::max(at, lineMsecs);
    }
    if (at != lineMsecs) {
        lineMsecs = at;
        linesAtMsecs = 0;
    }
}

void PlotData::readLine(std::string_view line)
{
    const int count = parsePlotLine(line, values);
    if (count == 0)
        return;
    // Lines before the first valid stamp count as time 0. The third line with values at 1000 ms
    // gets 1000 * 65536 + 2 = 65536002. The count stops at 65535 so that it cannot spill into the
    // milliseconds; further lines then share that key.
    const qint64 key =
        keyOfMsecs(std::max<qint64>(lineMsecs, 0)) + std::min(linesAtMsecs, LINES_PER_MSEC - 1);
    ++linesAtMsecs;
    quint32 given = 0; // the series this line gave a value to, by bit
    for (int slot = 0; slot < count; ++slot) {
        const int series = seriesFor(values[slot].name, slot);
        // A name the line gave before keeps its first value.
        if (series < 0 || (given & (1u << series)))
            continue;
        given |= 1u << series;
        seriesList[size_t(series)].points.append(key, values[slot].value);
        anyPoint = true;
    }
    newest = key;
}

namespace {
// Names are short: comparing them here is quicker than a call to memcmp.
bool sameName(const std::string &known, std::string_view name)
{
    if (known.size() != name.size())
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        if (known[i] != name[i])
            return false;
    }
    return true;
}
} // namespace

int PlotData::seriesFor(std::string_view name, int slot)
{
    // The remembered series is only a guess: its name is compared, and a line with another layout
    // falls through to the search.
    const int guess = seriesOfSlot[slot];
    if (guess >= 0 && sameName(seriesList[size_t(guess)].name, name))
        return guess;
    int found = -1;
    for (int i = 0; i < seriesCount() && found < 0; ++i) {
        if (sameName(seriesList[size_t(i)].name, name))
            found = i;
    }
    if (found < 0) {
        if (seriesCount() == MAX_PLOT_SERIES) {
            refused = true;
            return -1;
        }
        seriesList.push_back({std::string(name), PlotSeriesBuffer(capacity)});
        found = seriesCount() - 1;
    }
    seriesOfSlot[slot] = found;
    return found;
}

QString PlotData::seriesName(int series) const
{
    const std::string &name = seriesList[size_t(series)].name;
    return QString::fromUtf8(name.data(), int(name.size()));
}

void PlotData::clear()
{
    seriesList.clear();
    lines.clear();
    // seriesFor() uses these as indexes into seriesList, so they must not outlast the series.
    std::fill(std::begin(seriesOfSlot), std::end(seriesOfSlot), -1);
    dayOffset = 0;
    lineMsecs = -1;
    linesAtMsecs = 0;
    newest = 0;
    anyPoint = false;
    refused = false;
}
