/*
 * Checks the plotting chain stage by stage, against answers worked out by hand or against a slower
 * and simpler calculation. parsePlotLine reads values from text, PlotData cuts frames into lines
 * and stores the values under time keys in one PlotSeriesBuffer per name, reduceToColumns
 * condenses a buffer to the extremes of each pixel column, and PlotRasterizer draws runs into
 * memory. reduceToColumns is compared with a plain scan over the points, and PlotColumnCache is
 * then compared with reduceToColumns. The random inputs have fixed seeds, so a failure repeats on
 * the next run.
 */
#include "common/frametime.h"
#include "plot/plotaxis.h"
#include "plot/plotcolumncache.h"
#include "plot/plotdata.h"
#include "plot/plotlineparser.h"
#include "plot/plotrasterizer.h"
#include "plot/plotreduction.h"
#include "plot/plotseriesbuffer.h"

#include <QtTest>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <limits>

// The plot's core: reading values from lines, cutting frames into lines, time keys, the bounded
// series buffer and the reduction to pixel columns.
class TestPlotCore : public QObject
{
    Q_OBJECT
private slots:
    void parseLine_data();
    void parseLine();
    void framesToLines_data();
    void framesToLines();
    void timeKeysKeepOrder();
    void seventeenthNameIsRefused();
    void ringBufferIsBounded();
    void reductionKeepsEveryExtreme_data();
    void reductionKeepsEveryExtreme();
    void columnCacheFollowsTheData();
    void rasterizerDrawsConnectedRuns_data();
    void rasterizerDrawsConnectedRuns();
    void scaleStaysFiniteAtTheEndsOfTheRange_data();
    void scaleStaysFiniteAtTheEndsOfTheRange();
};

namespace {

// Converts by explicit length, so a name need not end in a zero byte, and decodes UTF-8 so that
// names in other scripts compare as text.
QStringList namesOf(const PlotLineValue *values, int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QString::fromUtf8(values[i].name.data(), int(values[i].name.size()));
    return names;
}

// Both ends are included: names(1, 3, "n") gives n1, n2, n3. Without a prefix the result is the
// names that the parser gives to unnamed positions.
QStringList names(int from, int to, const char *prefix = "")
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << QString::fromLatin1(prefix) + QString::number(i);
    return out;
}

QList<double> count(int from, int to)
{
    QList<double> out;
    for (int i = from; i <= to; ++i)
        out << i;
    return out;
}

// Two empty columns are equal whatever their other fields hold. The rest is compared exactly,
// since a reduction picks values out of the data and does no arithmetic on them.
bool sameColumn(const PlotColumn &a, const PlotColumn &b)
{
    return a.empty == b.empty
           && (a.empty
               || (a.min == b.min && a.max == b.max && a.first == b.first && a.last == b.last));
}

// Prints first, min..max and last; a column that starts at 2, spans 1 to 3 and ends at 2 reads "2
// 1..3 2".
QString describe(const PlotColumn &c)
{
    return c.empty ? QStringLiteral("empty")
                   : QStringLiteral("%1 %2..%3 %4").arg(c.first).arg(c.min).arg(c.max).arg(c.last);
}

// Every value series `name` holds, oldest first.
QList<double> valuesOf(const PlotData &data, const QString &name)
{
    QList<double> out;
    for (int s = 0; s < data.seriesCount(); ++s) {
        if (data.seriesName(s) != name)
            continue;
        const PlotSeriesBuffer &points = data.points(s);
        // Indices do not start at zero once old points have been dropped, hence the loop from
        // firstIndex() to endIndex(). A name that is not present gives an empty list.
        for (qint64 i = points.firstIndex(); i < points.endIndex(); ++i)
            out << points.valueAt(i);
    }
    return out;
}

} // namespace

// The rows fix two readings of a line. If it holds a usable name and value pair, only pairs count
// and other words are skipped; otherwise all fields must be numbers, named by position from 1, and
// a single word makes the whole line text.
void TestPlotCore::parseLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<double>>("values");

    QTest::newRow("pairs with units") << QByteArray("temp=24.15C hum=49.3%")
                                      << QStringList{"temp", "hum"} << QList<double>{24.15, 49.3};
    QTest::newRow("pairs after a counter")
        << QByteArray("#000012 temp=22.51C hum=45.0%") << QStringList{"temp", "hum"}
        << QList<double>{22.51, 45.0};
    QTest::newRow("colons and blanks around")
        << QByteArray("x: 1 y :2 z = 3") << QStringList{"x", "y", "z"} << QList<double>{1, 2, 3};
    QTest::newRow("unit ends at a comma")
        << QByteArray("v=3.3V,i=-0.5A") << QStringList{"v", "i"} << QList<double>{3.3, -0.5};
    QTest::newRow("signs and exponents")
        << QByteArray("a=-1.5 b=+2 c=3e-3 d=-4.5E+2 e=.5") << QStringList{"a", "b", "c", "d", "e"}
        << QList<double>{-1.5, 2, 0.003, -450, 0.5};
    QTest::newRow("names in any script") << QByteArray("温度=25.5 湿度:60")
                                         << QStringList{"温度", "湿度"} << QList<double>{25.5, 60};
    QTest::newRow("text value gives nothing")
        << QByteArray("mode=auto x=1") << QStringList{"x"} << QList<double>{1};
    QTest::newRow("nan and inf pairs give nothing")
        << QByteArray("a=nan b=inf c=-Infinity d=2") << QStringList{"d"} << QList<double>{2};
    // 1e999 is beyond the largest double, about 1.8e308. The pair is dropped and not stored as
    // infinity, while its neighbour still counts.
    QTest::newRow("out of range gives nothing")
        << QByteArray("a=1e999 b=7") << QStringList{"b"} << QList<double>{7};
    QTest::newRow("a name twice") << QByteArray("a=1 a=2") << QStringList{"a", "a"}
                                  << QList<double>{1, 2};
    // No pair fits, and "a=nan" is no number: the line is text.
    QTest::newRow("only a nan pair") << QByteArray("a=nan") << QStringList{} << QList<double>{};
    // If 12 were accepted as a name, this clock time would put a point with value 0 into a series
    // called 12.
    QTest::newRow("clock time is no pair")
        << QByteArray("12:00:05") << QStringList{} << QList<double>{};

    QTest::newRow("positions by commas")
        << QByteArray("1.5,-2,3e2") << QStringList{"1", "2", "3"} << QList<double>{1.5, -2, 300};
    // A run of blanks or tabs is one separator, so the two tabs leave no empty field between them;
    // two commas do.
    QTest::newRow("positions by blanks and tabs")
        << QByteArray("  10 20\t\t30  ") << QStringList{"1", "2", "3"} << QList<double>{10, 20, 30};
    QTest::newRow("commas with blanks")
        << QByteArray("1, 2 ,3") << QStringList{"1", "2", "3"} << QList<double>{1, 2, 3};
    // The empty field uses up position 2, so the 3 stays in series 3. Closing the gap would move
    // later values into the wrong curve whenever a field is missing.
    QTest::newRow("empty field keeps positions")
        << QByteArray("1,,3") << QStringList{"1", "3"} << QList<double>{1, 3};
    QTest::newRow("nan and inf keep positions")
        << QByteArray("1 nan -inf 4") << QStringList{"1", "4"} << QList<double>{1, 4};
    QTest::newRow("signed decimals") << QByteArray("+.25 -0.75 1E3") << QStringList{"1", "2", "3"}
                                     << QList<double>{0.25, -0.75, 1000};

    QTest::newRow("words") << QByteArray("hello world") << QStringList{} << QList<double>{};
    QTest::newRow("a word among numbers")
        << QByteArray("1 two 3") << QStringList{} << QList<double>{};
    QTest::newRow("reply with a version")
        << QByteArray("ZINTAR-DEVSIM 1.0") << QStringList{} << QList<double>{};
    // A unit is accepted after the number of a pair, as in temp=24.15C, but without a name it
    // makes the field a word.
    QTest::newRow("number with a unit") << QByteArray("24.5C") << QStringList{} << QList<double>{};
    QTest::newRow("hexadecimal") << QByteArray("0x1F") << QStringList{} << QList<double>{};
    QTest::newRow("lone sign") << QByteArray("- 1") << QStringList{} << QList<double>{};
    // The length is given explicitly because the data contains a zero byte, at which a plain
    // string literal would end.
    QTest::newRow("binary bytes") << QByteArray("\x01\xfe\x00=\x02\xaa\x55", 7) << QStringList{}
                                  << QList<double>{};
    QTest::newRow("empty") << QByteArray() << QStringList{} << QList<double>{};

    QByteArray manyPairs;
    // Twenty pairs go in and n1 to n16 must come out: the surplus at the end is cut off, and the
    // line as a whole is still used.
    for (int i = 1; i <= 20; ++i)
        manyPairs += "n" + QByteArray::number(i) + "=" + QByteArray::number(i) + " ";
    QTest::newRow("more than 16 names") << manyPairs << names(1, 16, "n") << count(1, 16);
    QByteArray manyNumbers;
    for (int i = 1; i <= 20; ++i)
        manyNumbers += QByteArray::number(i) + ",";
    QTest::newRow("more than 16 positions") << manyNumbers << names(1, 16) << count(1, 16);
}

void TestPlotCore::parseLine()
{
    QFETCH(QByteArray, line);
    QFETCH(QStringList, names);
    QFETCH(QList<double>, values);
    // The array has room for exactly MAX_PLOT_SERIES values, so the rows with twenty fields also
    // check that the parser stops at its end.
    PlotLineValue out[MAX_PLOT_SERIES];
    const int n = parsePlotLine(std::string_view(line.constData(), size_t(line.size())), out);
    QCOMPARE(namesOf(out, n), names);
    QList<double> got;
    for (int i = 0; i < n; ++i)
        got << out[i].value;
    QCOMPARE(got, values);
}

// linePerFrame decides what a frame without a line end means. When true, such a frame is a line by
// itself; when false, the bytes are one continuous stream and just a line end completes a line. In
// both modes an unfinished tail after a line end waits for the next frame.
void TestPlotCore::framesToLines_data()
{
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<bool>("linePerFrame");
    QTest::addColumn<QList<double>>("values");

    // Every kind of line end; "a=5" waits for the rest of its line.
    QTest::newRow("lines in a frame")
        << QList<QByteArray>{"a=1\r\na=2\na=3\ra=4\r\r\na=5"} << true << QList<double>{1, 2, 3, 4};
    // parsePlotLine reports both values of "a=1 a=2", so it is PlotData that keeps the first. One
    // line has one time key, and a series gets one point for it.
    QTest::newRow("a name twice in a line keeps the first")
        << QList<QByteArray>{"a=1 a=2\r\na=3\r\n"} << true << QList<double>{1, 3};
    QTest::newRow("a frame without line end is a line")
        << QList<QByteArray>{"a=5", "a=6"} << true << QList<double>{5, 6};
    // The line end came first; the rest of the last line follows in the next frame.
    QTest::newRow("a frame cut after a line end")
        << QList<QByteArray>{"a=1\r\na=2", "3\r\n"} << true << QList<double>{1, 23};
    // Each piece is 5 bytes, so the loop stops at 1005 bytes with 201 lines. The "a=12" added
    // behind them has to wait for ".5" and come out as 12.5, not as 12.
    QByteArray longFrame;
    while (longFrame.size() <= 1000)
        longFrame += "a=1\r\n";
    QList<double> ones;
    for (int i = 0; i < longFrame.size() / 5; ++i)
        ones << 1;
    // A fast stream is cut every thousand-odd bytes, here in the middle of "a=12.5".
    QTest::newRow("a long frame cut inside a number")
        << QList<QByteArray>{longFrame + "a=12", ".5\r\n"} << true << (ones + QList<double>{12.5});
    // Joined, the pieces read "a=12\r\na=3\n". The \r and \n of the first line end arrive in
    // different frames and still belong together.
    QTest::newRow("continuous stream joins pieces")
        << QList<QByteArray>{"a=", "1", "2\r", "\na=3", "\n"} << false << QList<double>{12, 3};
    QTest::newRow("continuous tail waits for its line end")
        << QList<QByteArray>{"a=1\r\na=2"} << false << QList<double>{1};
    // The start "a=1" followed by letters would pass as a number with a unit, so the missing 1
    // shows that the whole line was discarded. Reading resumes after its line end, which comes in
    // the next frame.
    QTest::newRow("overlong line is dropped")
        << QList<QByteArray>{"a=1" + QByteArray(5000, 'x'), "\r\na=2\r\n"} << false
        << QList<double>{2};
}

void TestPlotCore::framesToLines()
{
    QFETCH(QList<QByteArray>, frames);
    QFETCH(bool, linePerFrame);
    QFETCH(QList<double>, values);
    // One PlotData takes all frames of a row, since the unfinished tail is carried over inside it.
    // The time stamp is the same throughout, so the results depend on the bytes alone.
    PlotData data;
    for (const QByteArray &frame : frames)
        data.addFrame(receivedAt(QStringLiteral("10:00:00.000"), frame), linePerFrame);
    QCOMPARE(valuesOf(data, "a"), values);
}

void TestPlotCore::timeKeysKeepOrder()
{
    PlotData data;
    // Series are numbered in the order their names first appear: a is 0 and b is 1, because the
    // first line names them in that order.
    auto keys = [&data] {
        QList<qint64> out;
        const PlotSeriesBuffer &a = data.points(0);
        for (qint64 i = a.firstIndex(); i < a.endIndex(); ++i)
            out << a.keyAt(i);
        return out;
    };
    data.addFrame(receivedAt(QStringLiteral("23:59:59.900"), "a=1 b=1\r\n"), true);
    // Two lines in one frame share its time stamp yet stay apart, in order.
    data.addFrame(receivedAt(QStringLiteral("00:00:00.100"), "a=2\r\na=3 b=3\r\n"), true);
    // A clock set back a little does not take the axis backwards.
    data.addFrame(receivedAt(QStringLiteral("00:00:00.050"), "a=4\r\n"), true);
    // Another frame at the same time: its line follows the one before.
    data.addFrame(receivedAt(QStringLiteral("00:00:00.050"), "a=5\r\n"), true);

    const QList<qint64> a = keys();
    QCOMPARE(a.size(), 5);
    // 23:59:59.900 lies 100 ms before midnight: 86,400,000 - 100 = 86,399,900.
    QCOMPARE(PlotData::msecsOfKey(a[0]), 86399900);
    // Going from 23:59:59.900 to 00:00:00.100 is taken as passing midnight, so a day is added. The
    // later step from .100 back to .050 is taken as a corrected clock, and no day is added for it.
    QCOMPARE(PlotData::msecsOfKey(a[1]), PlotData::MSECS_PER_DAY + 100); // the next day
    QCOMPARE(PlotData::msecsOfKey(a[2]), PlotData::MSECS_PER_DAY + 100);
    // is_sorted alone would let equal neighbours through; together with the next check the keys
    // must strictly increase, even for the lines a=2 and a=3 from the same millisecond.
    QVERIFY(std::is_sorted(a.begin(), a.end()));
    QVERIFY(std::adjacent_find(a.begin(), a.end()) == a.end()); // no two lines share a key
    // The values of one line share its key.
    const PlotSeriesBuffer &b = data.points(1);
    // b appears in the first and third lines only, so its second point has to carry the key of
    // a=3, which is a[2].
    QCOMPARE(b.keyAt(b.firstIndex()), a[0]);
    QCOMPARE(b.keyAt(b.firstIndex() + 1), a[2]);
    QCOMPARE(data.newestKey(), a[4]);
}

void TestPlotCore::seventeenthNameIsRefused()
{
    PlotData data;
    // s1 to s16 fill all places and s17 finds none. It has to be refused without pushing out an
    // older series.
    for (int i = 1; i <= 17; ++i)
        data.addLine(1000 + i, "s" + std::to_string(i) + "=1");
    QCOMPARE(data.seriesCount(), MAX_PLOT_SERIES);
    QVERIFY(data.namesRefused());
    QCOMPARE(valuesOf(data, "s17"), QList<double>{});
    // Known names still take values.
    data.addLine(2000, "s16=2 s17=2");
    // The same line also names s17: a refused name must not cost the known names beside it their
    // values.
    QCOMPARE(valuesOf(data, "s16"), (QList<double>{1, 2}));
    // Clearing forgets the names as well as the points, so all places are free again and the
    // refusal no longer stands.
    data.clear();
    QVERIFY(!data.namesRefused());
    QCOMPARE(data.seriesCount(), 0);
}

void TestPlotCore::ringBufferIsBounded()
{
    const qint64 capacity = 4 * PlotSeriesBuffer::CHUNK_POINTS;
    PlotSeriesBuffer buffer(capacity);
    // Ten times the capacity and a little more, so the storage has been reused many times over
    // before the contents are checked.
    const qint64 total = 10 * capacity + 123;
    qint64 largest = 0;
    for (qint64 i = 0; i < total; ++i) {
        // Keys are twice the index, which leaves every odd key between two points for the
        // lowerBound() checks below.
        buffer.append(i * 2, double(i));
        largest = std::max(largest, buffer.size());
    }
    QCOMPARE(largest, capacity);
    // Old points go a whole chunk at a time to make room, so the size drops below the capacity,
    // but by less than one chunk.
    QVERIFY(buffer.size() > capacity - PlotSeriesBuffer::CHUNK_POINTS);
    // endIndex() counts all points ever appended, not those held. An index therefore keeps meaning
    // the same point after older ones are dropped.
    QCOMPARE(buffer.endIndex(), total);
    // What is held is the newest points, intact, and searchable.
    for (qint64 i = buffer.firstIndex(); i < buffer.endIndex(); ++i) {
        if (buffer.valueAt(i) != double(i) || buffer.keyAt(i) != i * 2)
            QFAIL(qPrintable(QStringLiteral("point %1 changed").arg(i)));
    }
    // Key 0 was dropped long ago, so the search lands on the oldest point still held.
    QCOMPARE(buffer.lowerBound(0), buffer.firstIndex());
    // The odd key 2 * total - 21 lies between point total - 11 with key 2 * total - 22 and point
    // total - 10 with key 2 * total - 20; the result is the first key not below it.
    QCOMPARE(buffer.lowerBound(2 * (total - 10) - 1), total - 10);
    // The newest key is 2 * total - 2, so nothing matches and the answer is one past the last
    // point.
    QCOMPARE(buffer.lowerBound(2 * total), total);
    buffer.clear();
    QCOMPARE(buffer.size(), 0);
}

void TestPlotCore::reductionKeepsEveryExtreme_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("columns");
    QTest::addColumn<qint64>("capacity");

    const qint64 big = PlotSeriesBuffer::DEFAULT_CAPACITY;
    // Keys grow by at most 2 a point, so 300 points span fewer than 800 keys. The column width
    // falls to its minimum of 1, and columns beyond the newest key have to come out empty.
    QTest::newRow("fewer points than columns") << 300 << 800 << big;
    QTest::newRow("a few points a column") << 10000 << 700 << big;
    QTest::newRow("hundreds a column") << 300000 << 640 << big;
    QTest::newRow("one column") << 5000 << 1 << big;
    // The buffer has wrapped: the oldest chunks are gone, and their slots reused.
    QTest::newRow("wrapped buffer") << 50000 << 333 << 3 * PlotSeriesBuffer::CHUNK_POINTS;
}

void TestPlotCore::reductionKeepsEveryExtreme()
{
    QFETCH(int, points);
    QFETCH(int, columns);
    QFETCH(qint64, capacity);
    QRandomGenerator random(points + columns);
    PlotSeriesBuffer buffer(capacity);
    // Plain copies of all appended points. Entry i matches index i of the buffer, and this still
    // holds after the buffer has dropped its oldest chunks.
    std::vector<qint64> keys;
    std::vector<double> values;
    qint64 key = 1000;
    for (int i = 0; i < points; ++i) {
        key += random.bounded(3); // repeated keys and gaps
        // Lone spikes, which a reduction that samples would miss.
        const double value =
            random.bounded(100) == 0 ? random.bounded(1e6) - 5e5 : random.bounded(10.0);
        buffer.append(key, value);
        keys.push_back(key);
        values.push_back(value);
    }
    // The view starts and ends inside the data.
    const qint64 from =
        keys[size_t(buffer.firstIndex()) + (keys.size() - size_t(buffer.firstIndex())) / 10];
    // Ends the view about a tenth before the newest key, with whole keys per column. With key
    // 11000, from 2000 and 700 columns: 11000 - 900 - 2000 = 8100, divided by 700 gives 11, so the
    // view ends at 2000 + 7700 = 9700.
    const qint64 keysPerColumn = std::max<qint64>(1, (key - (key - from) / 10 - from) / columns);
    const qint64 to = from + keysPerColumn * columns;
    const PlotReduction reduction = reduceToColumns(buffer, from, keysPerColumn, columns);
    QCOMPARE(int(reduction.columns.size()), columns);

    for (int c = 0; c < columns; ++c) {
        const qint64 begin = from + keysPerColumn * c;
        const qint64 end = begin + keysPerColumn;
        PlotColumn expected;
        // Scans from the oldest held point for each column; slow, but simple enough to trust as
        // the reference. Points already dropped from the buffer must not be expected.
        for (size_t i = size_t(buffer.firstIndex()); i < keys.size(); ++i) {
            // A column takes its begin key but not its end key, so a point on a border belongs to
            // exactly one column.
            if (keys[i] < begin || keys[i] >= end)
                continue;
            // The first match sets all four values; afterwards min, max and last move on while
            // first stays.
            if (expected.empty)
                expected = {false, values[i], values[i], values[i], values[i]};
            expected.min = std::min(expected.min, values[i]);
            expected.max = std::max(expected.max, values[i]);
            expected.last = values[i];
        }
        const PlotColumn &got = reduction.columns[size_t(c)];
        if (!sameColumn(got, expected))
            QFAIL(qPrintable(QStringLiteral("column %1: got %2, expected %3")
                                 .arg(c)
                                 .arg(describe(got), describe(expected))));
    }
    // The points on either side of the view, for joining the curve to its edges.
    const auto held = keys.begin() + buffer.firstIndex();
    // The first held point at or after the left edge; the one before it, if there is one, is the
    // neighbour the reduction must report.
    const auto firstInView = std::lower_bound(held, keys.end(), from);
    QCOMPARE(reduction.hasBefore, firstInView != held);
    if (reduction.hasBefore)
        QCOMPARE(reduction.before.key, *(firstInView - 1));
    // The right edge is outside the view, so a point whose key equals it already counts as the one
    // after.
    const auto after = std::lower_bound(held, keys.end(), to);
    QCOMPARE(reduction.hasAfter, after != keys.end());
    if (reduction.hasAfter)
        QCOMPARE(reduction.after.key, *after);
}

void TestPlotCore::columnCacheFollowsTheData()
{
    // Points arrive in bursts while the view follows the newest ones, now and then stands still
    // (paused) or changes its grid (zoomed); the buffer is small, so old points are dropped too.
    // Whatever happened, the cache gives what a fresh reduction gives.
    QRandomGenerator random(7);
    // Two chunks hold far fewer points than 600 bursts of up to 119 supply, so cached columns also
    // have to cope with points that vanish at the old end.
    PlotSeriesBuffer buffer(2 * PlotSeriesBuffer::CHUNK_POINTS);
    PlotColumnCache cache;
    qint64 key = -5000; // the view starts before the first midnight
    qint64 keysPerColumn = 10;
    const int columns = 97;
    qint64 pausedFirst = 0;
    for (int step = 0; step < 600; ++step) {
        for (int n = int(random.bounded(120)); n > 0; --n) {
            key += random.bounded(4);
            buffer.append(key, random.bounded(1000.0) - 500);
        }
        // Of twenty outcomes, 0 changes the column width, 1 stores the current position, 2 and 3
        // go back to the stored one, and the rest follow the newest point.
        const int what = int(random.bounded(20));
        if (what == 0)
            keysPerColumn = 1 + random.bounded(40);
        // Finds the newest key's column with division rounded down, then steps back so that it is
        // the last of the 97. C++ rounds toward zero: at width 10, key -11 would give -1, while
        // (-11 + 1) / 10 - 1 = -2 is the column from -20 to -11.
        qint64 first =
            (key >= 0 ? key / keysPerColumn : (key + 1) / keysPerColumn - 1) - columns + 1;
        if (what == 1)
            pausedFirst = first;
        else if (what < 4)
            first = pausedFirst;
        // The cache takes the position as a column number and reduceToColumns takes it as a key,
        // hence the multiplication below. The view therefore starts on a multiple of the column
        // width.
        cache.reduce(buffer, keysPerColumn, first, columns);
        const PlotReduction fresh =
            reduceToColumns(buffer, first * keysPerColumn, keysPerColumn, columns);
        for (int c = 0; c < columns; ++c) {
            if (!sameColumn(cache.column(c), fresh.columns[size_t(c)]))
                QFAIL(qPrintable(
                    QStringLiteral("step %1, column %2: got %3, expected %4")
                        .arg(step)
                        .arg(c)
                        .arg(describe(cache.column(c)), describe(fresh.columns[size_t(c)]))));
        }
        const PlotReduction &got = cache.around();
        QCOMPARE(got.hasBefore, fresh.hasBefore);
        QCOMPARE(got.hasAfter, fresh.hasAfter);
        // The neighbour's key has a meaning only if the flag says there is one, so it is compared
        // just in that case.
        if (got.hasBefore)
            QCOMPARE(got.before.key, fresh.before.key);
        if (got.hasAfter)
            QCOMPARE(got.after.key, fresh.after.key);
    }
}

// A curve as a list of steps: "L x y" runs on to (x, y), "C x first min max last" is a column.
using Steps = QList<QList<double>>;

// Pictures are 6 columns by 5 rows with row 0 at the top. Steps of two numbers are points, and
// steps of five are columns in the order x, first, min, max, last.
void TestPlotCore::rasterizerDrawsConnectedRuns_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QStringList>("picture");

    QTest::newRow("single point") << Steps{{2, 3}}
                                  << QStringList{"......", "......", "......", "..#...", "......"};
    // The line falls 0.8 rows a column: 0, 0.8, 1.6, 2.4, 3.2 and 4 round to rows 0, 1, 2, 2, 3
    // and 4, which gives the flat piece in the middle.
    QTest::newRow("shallow line: a pixel a column")
        << Steps{{0, 0}, {5, 4}} << QStringList{"#.....", ".#....", "..##..", "....#.", ".....#"};
    // The rise is split between the two columns.
    QTest::newRow("steep line: runs that touch")
        << Steps{{1, 0}, {2, 4}} << QStringList{".#....", ".#....", ".#....", "..#...", "..#..."};
    // The first column ends at row 1 and the next starts at row 4. Their middle is 2.5, so column
    // 2 is extended down to row 2 and column 3 up to row 3, and no gap is left.
    QTest::newRow("columns meet half-way")
        << Steps{{2, 0, 0, 1, 1}, {3, 4, 4, 4, 4}}
        << QStringList{"..#...", "..#...", "..#...", "...#..", "...#.."};
    // Column 0 covers its extremes, rows 1 to 3, but the curve leaves it at its last value, row 2.
    // The empty columns 1 to 3 are bridged along that row.
    QTest::newRow("a column's extremes and a gap")
        << Steps{{0, 2, 1, 3, 2}, {4, 2, 2, 2, 2}}
        << QStringList{"......", "#.....", "#####.", "#.....", "......"};
    // The point before the view lies far to the left: only the visible part is drawn.
    QTest::newRow("far outside") << Steps{{-1e12, 2}, {1e12, 2}}
                                 << QStringList{"......", "......", "######", "......", "......"};
    // Down the first column, then up across the image: it crosses it between columns 2 and 3.
    QTest::newRow("off the top and bottom")
        << Steps{{0, -1e9}, {0, 1e9}, {5, -1e9}}
        << QStringList{"#.#...", "#.#...", "#.#...", "#.#...", "#.#..."};
    // Rows no integer holds: straight up out of the image, and a column that lies nowhere.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("toward an infinite row")
        << Steps{{0, 2}, {2, -inf}}
        << QStringList{"#.....", "#.....", "#.....", "......", "......"};
    QTest::newRow("a column of NaN")
        << Steps{{1, nan, nan, nan, nan}}
        << QStringList{"......", "......", "......", "......", "......"};
}

void TestPlotCore::scaleStaysFiniteAtTheEndsOfTheRange_data()
{
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    const double largest = std::numeric_limits<double>::max();
    QTest::newRow("ordinary") << 1.0 << 2.0;
    // The two values are 2e308 apart, more than a double can hold, although each of them fits.
    QTest::newRow("1e308 apart on both sides") << -1e308 << 1e308;
    QTest::newRow("the largest doubles") << -largest << largest;
    // A flat range has to be widened, and here there is no finite value above it: only the low end
    // can move.
    QTest::newRow("flat at the largest") << largest << largest;
    // The smallest positive double; dividing it by a number of rows or ticks gives 0, which would
    // leave a step of zero.
    QTest::newRow("the smallest step") << 0.0 << std::numeric_limits<double>::denorm_min();
}

// The span of values near both ends of the double range is itself beyond it: the range, its
// ticks and the rows of the values must still be finite numbers (an infinite span made the
// rows NaN, and the drawing converted them to integers).
void TestPlotCore::scaleStaysFiniteAtTheEndsOfTheRange()
{
    QFETCH(double, min);
    QFETCH(double, max);
    const PlotRange range = fitValueRange(min, max);
    QVERIFY(std::isfinite(range.low) && std::isfinite(range.high));
    // The range must contain both values and have a height even when they are equal, since the
    // scale works with the distance between its ends.
    QVERIFY(range.low <= min && range.high >= max && range.low < range.high);

    const PlotValueTicks ticks = valueTicks(range.low, range.high, 8);
    QVERIFY(ticks.count >= 1 && ticks.count <= 8);
    for (int i = 0; i < ticks.count; ++i) {
        const double tick = ticks.value(i);
        QVERIFY(std::isfinite(tick));
        const double slack = ticks.step * 1e-6; // the last digit of a tick may round outward
        QVERIFY(tick >= range.low - slack && tick <= range.high + slack);
    }

    const int rows = 300;
    const PlotValueScale scale(range.low, range.high, rows);
    // Row 0 is the top, so the highest value has the lowest row number; with 300 rows the lowest
    // value sits on row 299.
    QCOMPARE(scale.rowOf(range.high), 0.0);
    QCOMPARE(scale.rowOf(range.low), double(rows - 1));
    for (const double value : {min, max}) {
        const double row = scale.rowOf(value);
        QVERIFY2(row >= 0 && row <= rows - 1, qPrintable(QString::number(row)));
    }
    // Larger values lie higher up. Equality is allowed because the flat case gives the same row
    // twice.
    QVERIFY(scale.rowOf(min) >= scale.rowOf(max));
    QCOMPARE(scale.valueAt(0), range.high);
    QCOMPARE(scale.valueAt(rows - 1), range.low);
    // The ends can be right while the middle is not: for the largest doubles, high - low is
    // infinite, and half of it still is.
    QVERIFY(std::isfinite(scale.valueAt(rows / 2)));
}

void TestPlotCore::rasterizerDrawsConnectedRuns()
{
    QFETCH(Steps, steps);
    QFETCH(QStringList, picture);
    const int width = 6;
    const int height = 5;
    std::vector<quint32> pixels(size_t(width * height), 0);
    // The second argument is the length of a row in bytes: 6 pixels of 4 bytes make 24.
    PlotRasterizer raster(pixels.data(), width * 4, width, height);
    raster.begin(1);
    for (const QList<double> &step : steps) {
        if (step.size() == 2)
            raster.lineTo(step[0], step[1]);
        else
            raster.column(int(step[0]), step[1], step[2], step[3], step[4]);
    }
    // The picture is read after end(), when the curve is finished, so a run that is still open at
    // the last step is not missed.
    raster.end();
    QStringList got;
    for (int y = 0; y < height; ++y) {
        QString row;
        // Any pixel no longer zero counts as drawn, so the pictures compare shape and not colour.
        for (int x = 0; x < width; ++x)
            row += pixels[size_t(y * width + x)] ? QLatin1Char('#') : QLatin1Char('.');
        got << row;
    }
    QCOMPARE(got, picture);
}

// Drawing goes into a plain array, so the test needs no display and runs without a GUI
// application.
QTEST_GUILESS_MAIN(TestPlotCore)
#include "testplotcore.moc"
