/*
 * Merges the series into rows by key, relying on each series holding its points in key order. A
 * cursor per series marks its next unwritten point. Each round finds the smallest key under the
 * cursors, writes one row and advances the cursors that had it.
 */
#include "plot/plotcsv.h"

#include "plot/plotdata.h"
#include "serial/timestamp.h"

#include <QIODevice>

#include <charconv>
#include <limits>
#include <vector>

namespace {
// Written in pieces of about this size: a full plot is hundreds of MiB of text.
constexpr int WRITE_PIECE = 1 << 20;
} // namespace

bool writePlotCsv(const PlotData &data, QIODevice &out)
{
    QByteArray text("\xef\xbb\xbf");
    text += QStringLiteral("时间").toUtf8();
    for (int s = 0; s < data.seriesCount(); ++s)
        text += ',' + data.seriesName(s).toUtf8();
    text += "\r\n";

    std::vector<qint64> next;
    for (int s = 0; s < data.seriesCount(); ++s)
        next.push_back(data.points(s).firstIndex());
    for (;;) {
        // One row per key: the values one line gave share it.
        qint64 key = std::numeric_limits<qint64>::max();
        for (int s = 0; s < data.seriesCount(); ++s) {
            const PlotSeriesBuffer &points = data.points(s);
            if (next[size_t(s)] < points.endIndex())
                key = std::min(key, points.keyAt(next[size_t(s)]));
        }
        // The start value is left over only when every cursor has reached its series' end.
        if (key == std::numeric_limits<qint64>::max())
            break;
        // Keys run on past midnight, so the remainder brings them back to a time of day:
        // 90,000,000 ms becomes 3,600,000, one in the morning.
        text +=
            msecsToTimeStamp(int(PlotData::msecsOfKey(key) % PlotData::MSECS_PER_DAY)).toLatin1();
        for (int s = 0; s < data.seriesCount(); ++s) {
            const PlotSeriesBuffer &points = data.points(s);
            text += ',';
            qint64 &i = next[size_t(s)];
            // Keys 5, 7 and 5, 6 give three rows: both values, the second only, the first only. A
            // further point with the same key waits for a row of its own.
            if (i < points.endIndex() && points.keyAt(i) == key) {
                char number[32];
                const std::to_chars_result r =
                    std::to_chars(number, number + sizeof number, points.valueAt(i));
                text.append(number, int(r.ptr - number));
                ++i;
            }
        }
        text += "\r\n";
        if (text.size() >= WRITE_PIECE) {
            // A short write counts as failure; pieces already written stay in the device.
            if (out.write(text) != text.size())
                return false;
            text.clear();
        }
    }
    return out.write(text) == text.size();
}
