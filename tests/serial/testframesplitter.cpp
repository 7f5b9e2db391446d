/*
 * Replays scripted line events through a FrameSplitter and compares the frames it returns with an
 * expected list. Each data row gives a starting interval, a script of chunks, idle flushes and
 * interval changes, and the frames that should result. The times are plain numbers handed to the
 * splitter, so no port, timer or waiting is involved. The replay gathers every non-empty result in
 * order, then flushes once more to get the frame still being built.
 */
#include "serial/framesplitter.h"

#include <QList>
#include <QMetaType>
#include <QtTest>

namespace {

// One event on the line, at an exact time: a chunk read from the port, the idle timer firing,
// or a new interval arriving from the settings form.
struct Step
{
    // Only Chunk steps use atMs and bytes, and only Interval steps use interval. The other two
    // kinds take effect purely by their place in the script.
    enum Kind { Chunk, Quiet, Interval };
    Kind kind = Chunk;
    qint64 atMs = 0;
    QByteArray bytes;
    uint32_t interval = 0;
};
using Script = QList<Step>;

Step chunk(qint64 atMs, const QByteArray &bytes)
{
    return Step{Step::Chunk, atMs, bytes, 0};
}

// Fills the chunk with one repeated character, so that rows about the size bound stay short and
// neighbouring chunks can be told apart by letter.
Step chunk(qint64 atMs, int size, char fill)
{
    return chunk(atMs, QByteArray(size, fill));
}

Step quiet()
{
    return Step{Step::Quiet, 0, {}, 0};
}

Step newInterval(uint32_t ms)
{
    return Step{Step::Interval, 0, {}, ms};
}

QByteArray bytes(int size, char fill)
{
    return QByteArray(size, fill);
}

} // namespace

// Lets a Script travel through the QVariant-based test table. The macro specializes a Qt template,
// so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Script)

class TestFrameSplitter : public QObject
{
    Q_OBJECT
private slots:
    void cutsFrames_data();
    void cutsFrames();
};

void TestFrameSplitter::cutsFrames_data()
{
    QTest::addColumn<uint32_t>("interval");
    QTest::addColumn<Script>("script");
    QTest::addColumn<QList<QByteArray>>("frames");

    // Every script ends with the line going quiet, so the expected frames hold every byte fed.

    QTest::newRow("gap 12 > interval 10 splits")
        << 10u << Script{chunk(0, "aa"), chunk(12, "bb")} << QList<QByteArray>{"aa", "bb"};
    QTest::newRow("gap 8 < interval 10 stays together")
        << 10u << Script{chunk(0, "aa"), chunk(8, "bb")} << QList<QByteArray>{"aabb"};
    // The rule is strictly greater.
    QTest::newRow("gap equal to interval stays together")
        << 10u << Script{chunk(0, "aa"), chunk(10, "bb")} << QList<QByteArray>{"aabb"};
    QTest::newRow("gap one above interval splits")
        << 10u << Script{chunk(0, "aa"), chunk(11, "bb")} << QList<QByteArray>{"aa", "bb"};
    // Each gap is 9 ms, though "d" comes 27 ms after "a".
    QTest::newRow("gap measured from previous chunk, not frame start")
        << 10u << Script{chunk(0, "a"), chunk(9, "b"), chunk(18, "c"), chunk(27, "d")}
        << QList<QByteArray>{"abcd"};

    // The second chunk comes only 5 ms after the first, so the interval of 10 would have joined
    // them: the flush alone makes the cut.
    QTest::newRow("idle flush ends frame, next chunk starts a new one")
        << 10u << Script{chunk(0, "aa"), quiet(), chunk(5, "bb")} << QList<QByteArray>{"aa", "bb"};
    QTest::newRow("idle flush with nothing buffered gives nothing")
        << 10u << Script{quiet(), chunk(0, "a"), quiet(), quiet()} << QList<QByteArray>{"a"};

    // Blocks of chunks under 5 ms apart with 15 ms of quiet after each: the idle flush, not the
    // interval, separates them, for any interval the settings allow.
    for (uint32_t interval : {5u, 10u, 15u, 50u, 100u}) {
        // From "a3" at 8 to "b1" at 28 is 20 ms, which intervals 50 and 100 would not cut without
        // the flush.
        QTest::addRow("blocks split by quiet, interval %u", interval)
            << interval << Script{chunk(0, "a1"),  chunk(4, "a2"),  chunk(8, "a3"), quiet(),
                                  chunk(28, "b1"), chunk(32, "b2"), chunk(36, "b3")}
            << QList<QByteArray>{"a1a2a3", "b1b2b3"};
    }

    // The bound looks at what is buffered before the new chunk joins: 1000 is not above 1000, so
    // "b" is added and the frame grows to 1001.
    QTest::newRow("exactly 1000 buffered bytes do not force a cut")
        << 10u << Script{chunk(0, 1000, 'a'), chunk(1, "b")}
        << QList<QByteArray>{bytes(1000, 'a') + "b"};
    QTest::newRow("1001 buffered bytes force a cut, the chunk starts the next frame")
        << 10u << Script{chunk(0, 1001, 'a'), chunk(1, "b")}
        << QList<QByteArray>{bytes(1001, 'a'), "b"};
    // The fourth chunk finds 900 bytes and joins them; the fifth finds 1200 and forces the cut.
    QTest::newRow("bound counts bytes from several chunks")
        << 10u
        << Script{chunk(0, 300, 'a'), chunk(1, 300, 'b'), chunk(2, 300, 'c'), chunk(3, 300, 'd'),
                  chunk(4, 300, 'e')}
        << QList<QByteArray>{bytes(300, 'a') + bytes(300, 'b') + bytes(300, 'c') + bytes(300, 'd'),
                             bytes(300, 'e')};
    // A continuous stream yields frames of just over 1000 bytes.
    QTest::newRow("continuous stream cut after each 1024 bytes")
        << 100u << Script{chunk(0, 256, 'a'), chunk(1, 256, 'a'), chunk(2, 256, 'a'),
                          chunk(3, 256, 'a'), chunk(4, 256, 'b'), chunk(5, 256, 'b'),
                          chunk(6, 256, 'b'), chunk(7, 256, 'b'), chunk(8, 256, 'c')}
        << QList<QByteArray>{bytes(1024, 'a'), bytes(1024, 'b'), bytes(256, 'c')};

    QTest::newRow("a large chunk is never cut")
        << 10u << Script{chunk(0, 5000, 'a')} << QList<QByteArray>{bytes(5000, 'a')};
    QTest::newRow("a large chunk joins a small buffer whole")
        << 10u << Script{chunk(0, "x"), chunk(1, 5000, 'a'), chunk(2, "y")}
        << QList<QByteArray>{"x" + bytes(5000, 'a'), "y"};

    // "b" and "c" share a millisecond, and a gap of 0 is not greater than 0, so they stay
    // together.
    QTest::newRow("interval 0: a chunk a millisecond later starts a new frame")
        << 0u << Script{chunk(0, "a"), chunk(1, "b"), chunk(1, "c"), chunk(3, "d")}
        << QList<QByteArray>{"a", "bc", "d"};
    // A stored -1 wraps to this; no gap can exceed it.
    QTest::newRow("interval 4294967295 never cuts on a gap")
        << 4294967295u << Script{chunk(0, "a"), chunk(3600 * 1000, "b")} << QList<QByteArray>{"ab"};
    // The elapsed time is compared as an unsigned 32-bit count of milliseconds.
    QTest::newRow("gap compared as unsigned 32-bit")
        << 10u << Script{chunk(0, "a"), chunk((qint64(1) << 32) + 5, "b")}
        << QList<QByteArray>{"ab"};

    // "c" comes 3 ms after "b": more than the new 2, far less than the old 100.
    QTest::newRow("new interval applies from the next chunk")
        << 100u << Script{chunk(0, "a"), chunk(5, "b"), newInterval(2), chunk(8, "c")}
        << QList<QByteArray>{"ab", "c"};
    QTest::newRow("new interval does not cut what is buffered")
        << 100u << Script{chunk(0, "a"), chunk(50, "b"), newInterval(2)} << QList<QByteArray>{"ab"};

    // A readyRead can come with nothing left to read.
    QTest::newRow("empty read after a gap cuts and adds nothing")
        << 10u << Script{chunk(0, "a"), chunk(20, ""), chunk(22, "b")}
        << QList<QByteArray>{"a", "b"};
}

void TestFrameSplitter::cutsFrames()
{
    QFETCH(uint32_t, interval);
    QFETCH(Script, script);
    QFETCH(QList<QByteArray>, frames);

    FrameSplitter splitter(interval);
    QList<QByteArray> got;
    // An empty result means that no frame ended at this step, so it is not recorded.
    auto take = [&got](const QByteArray &frame) {
        if (!frame.isEmpty())
            got << frame;
    };
    for (const Step &step : script) {
        switch (step.kind) {
        case Step::Chunk:
            take(splitter.takeChunk(step.bytes, step.atMs));
            break;
        case Step::Quiet:
            take(splitter.flush());
            break;
        case Step::Interval:
            splitter.setInterval(step.interval);
            break;
        }
    }
    take(splitter.flush());

    // Sizes go first: a failed QCOMPARE leaves the function, so the loop never indexes past the
    // end of got.
    QCOMPARE(got.size(), frames.size());
    for (int i = 0; i < frames.size(); ++i)
        QCOMPARE(got.at(i), frames.at(i));
    QVERIFY(!splitter.hasPending());
}

QTEST_GUILESS_MAIN(TestFrameSplitter)
#include "testframesplitter.moc"
