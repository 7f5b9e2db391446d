#include "serial/frameinbox.h"

#include <QtTest>

#include <atomic>
#include <limits>
#include <thread>

class TestFrameInbox : public QObject
{
    Q_OBJECT
private slots:
    void signalling_data();
    void signalling();
    void aFloodSignalsOncePerTake_data();
    void aFloodSignalsOncePerTake();
    void portions_data();
    void portions();
    void streamFromAnotherThreadArrivesWholeAndInOrder_data();
    void streamFromAnotherThreadArrivesWholeAndInOrder();
};

namespace {
// Frame i of a test stream: distinct bytes, 0 to sizeCycle - 1 of them (1 to 40 for 0).
QByteArray testFrame(int i, int sizeCycle)
{
    const int size = sizeCycle > 0 ? (i * 7919) % sizeCycle : 1 + i % 40;
    QByteArray frame(size, Qt::Uninitialized);
    for (int k = 0; k < size; ++k)
        frame[k] = char((i * 31 + k) & 0xff);
    return frame;
}
} // namespace

// Steps: 'p' push a frame, 't' take everything, 'o' take one frame, 'w' wake for every frame
// on, 'q' off.
// expected: the framesWaiting() count after each step.
void TestFrameInbox::signalling_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("first frame signals, the rest wait for the next take")
        << "ppp" << QList<int>{1, 1, 1};
    QTest::newRow("a take that found frames leaves the window looking on its own")
        << "ptpp" << QList<int>{1, 1, 1, 1};
    QTest::newRow("a take that found nothing makes the next frame signal")
        << "ptptp" << QList<int>{1, 1, 1, 1, 1}; // the second take found a frame
    QTest::newRow("empty take re-arms") << "pttp" << QList<int>{1, 1, 1, 2};
    QTest::newRow("every frame signals after each take when asked")
        << "wptptpp" << QList<int>{0, 1, 1, 2, 2, 3, 3};
    QTest::newRow("switching it on with frames waiting does not signal twice")
        << "ptpwp" << QList<int>{1, 1, 1, 1, 1};
    QTest::newRow("switching it off keeps quiet until the window finds it empty")
        << "wptqptp" << QList<int>{0, 1, 1, 1, 2, 2, 2};
    QTest::newRow("quiet while a portion left frames: the window comes back by itself")
        << "wpppoptp" << QList<int>{0, 1, 1, 1, 1, 1, 1, 2};
}

void TestFrameInbox::signalling()
{
    QFETCH(QString, steps);
    QFETCH(QList<int>, expected);
    FrameInbox inbox;
    int count = 0;
    connect(&inbox, &FrameInbox::framesWaiting, this, [&count] { ++count; });
    QList<int> seen;
    for (QChar step : steps) {
        switch (step.toLatin1()) {
        case 'p':
            inbox.push(Frame{0, Frame::Received, QByteArray("x")});
            break;
        case 't':
            inbox.takeAll();
            break;
        case 'o':
            inbox.take(1);
            break;
        case 'w':
            inbox.setWakeForEveryFrame(true);
            break;
        case 'q':
            inbox.setWakeForEveryFrame(false);
            break;
        }
        seen << count;
    }
    QCOMPARE(seen, expected);
}

void TestFrameInbox::aFloodSignalsOncePerTake_data()
{
    QTest::addColumn<int>("frameSize");
    QTest::addColumn<int>("framesToSignal");
    QTest::newRow("by frame count") << 1 << int(FrameInbox::WAKE_FRAMES);
    QTest::newRow("by bytes") << int(FrameInbox::WAKE_BYTES / 4) << 4;
}

void TestFrameInbox::aFloodSignalsOncePerTake()
{
    // After a take that found frames the window looks again on its own; a flood must not be
    // left to pile up until then.
    QFETCH(int, frameSize);
    QFETCH(int, framesToSignal);
    FrameInbox inbox;
    int count = 0;
    connect(&inbox, &FrameInbox::framesWaiting, this, [&count] { ++count; });
    const QByteArray frame(frameSize, 'f');
    inbox.push(Frame{0, Frame::Received, frame});
    QCOMPARE(count, 1);
    QCOMPARE(inbox.takeAll().size(), size_t(1));
    for (int round = 0; round < 2; ++round) {
        for (int i = 1; i < framesToSignal; ++i)
            inbox.push(Frame{0, Frame::Received, frame});
        QCOMPARE(count, 1 + round);
        inbox.push(Frame{0, Frame::Received, frame});
        QCOMPARE(count, 2 + round);
        for (int i = 0; i < framesToSignal; ++i)
            inbox.push(Frame{0, Frame::Received, frame});
        QCOMPARE(count, 2 + round);
        QCOMPARE(inbox.takeAll().size(), size_t(2 * framesToSignal));
    }
}

void TestFrameInbox::portions_data()
{
    QTest::addColumn<QList<int>>("sizes");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QList<int>>("framesPerTake");
    QTest::newRow("as many as fit") << QList<int>{100, 100, 100} << 250 << QList<int>{2, 1};
    QTest::newRow("exactly full") << QList<int>{100, 150, 1} << 250 << QList<int>{2, 1};
    QTest::newRow("a larger frame goes alone")
        << QList<int>{10, 1000, 10} << 100 << QList<int>{1, 1, 1};
    QTest::newRow("frames across block boundaries")
        << QList<int>{700000, 700000, 3000000, 5} << 1500000 << QList<int>{2, 1, 1};
}

void TestFrameInbox::portions()
{
    // Portions come oldest first with their bytes intact, and say whether frames are left.
    QFETCH(QList<int>, sizes);
    QFETCH(int, maxBytes);
    QFETCH(QList<int>, framesPerTake);
    auto frameBytes = [&sizes](int i) { return QByteArray(sizes[i], char('a' + i)); };
    FrameInbox inbox;
    for (int i = 0; i < sizes.size(); ++i)
        inbox.push(Frame{i, Frame::Received, frameBytes(i)});
    int next = 0;
    for (int t = 0; t < framesPerTake.size(); ++t) {
        bool more = true;
        const std::vector<Frame> frames = inbox.take(maxBytes, &more);
        QCOMPARE(int(frames.size()), framesPerTake[t]);
        for (const Frame &frame : frames) {
            QCOMPARE(frame.timeMs, qint64(next));
            QCOMPARE(frame.bytes, frameBytes(next));
            ++next;
        }
        QCOMPARE(more, t + 1 < framesPerTake.size());
    }
    QVERIFY(inbox.takeAll().empty());
}

void TestFrameInbox::streamFromAnotherThreadArrivesWholeAndInOrder_data()
{
    QTest::addColumn<qint64>("portion");
    QTest::addColumn<int>("sizeCycle");
    QTest::newRow("everything at once, small frames") << std::numeric_limits<qint64>::max() << 0;
    QTest::newRow("4 KiB portions, frames up to 3 KiB") << qint64(4096) << 3000;
}

void TestFrameInbox::streamFromAnotherThreadArrivesWholeAndInOrder()
{
    QFETCH(qint64, portion);
    QFETCH(int, sizeCycle);
    // A worker pushes as fast as it can while this thread takes whenever it is told to and now
    // and then on its own, as the window does. Every frame must arrive once, in order.
    constexpr int FRAMES = 200000;
    FrameInbox inbox;
    std::atomic<int> signalCount{0};
    connect(
        &inbox, &FrameInbox::framesWaiting, this, [&signalCount] { ++signalCount; },
        Qt::DirectConnection);
    std::thread worker([&inbox, sizeCycle] {
        for (int i = 0; i < FRAMES; ++i)
            inbox.push(Frame{i, Frame::Received, testFrame(i, sizeCycle)});
    });
    int next = 0;
    bool ok = true;
    while (next < FRAMES && ok) {
        for (Frame &frame : inbox.take(portion)) {
            ok = ok && frame.timeMs == qint64(next) && frame.bytes == testFrame(next, sizeCycle);
            ++next;
        }
    }
    worker.join();
    QVERIFY2(ok, qPrintable(QStringLiteral("frame %1 out of order or damaged").arg(next)));
    QCOMPARE(next, FRAMES);
    QVERIFY(inbox.takeAll().empty());
    // Signalled only after takes that found the inbox empty, never once per frame.
    QVERIFY(signalCount.load() >= 1);
    QVERIFY(signalCount.load() < FRAMES);
}

QTEST_GUILESS_MAIN(TestFrameInbox)
#include "testframeinbox.moc"
