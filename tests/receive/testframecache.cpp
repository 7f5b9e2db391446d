#include "common/frametime.h"
#include "common/verboselines.h"
#include "receive/framecache.h"
#include "serial/frameinbox.h"
#include "serial/timestamp.h"

#include <QFile>

#include <QtTest>

class TestFrameCache : public QObject
{
    Q_OBJECT
private slots:
    void cacheTrimsInSteps();
    void cacheCountsPerFrameOverhead();
    void cacheKeepNewestAndOddStamps();
    void replacedFrameKeepsItsPlaceAndCount();
    void fillsTheBlocksTheInboxGaveUpBeforeFreshOnes();
};

namespace {
// The process's resident memory, from the system's own count.
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * 4096 : -1;
}

QByteArray patterned(int i, int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int k = 0; k < size; ++k)
        bytes[k] = char(i * 31 + k * 7);
    return bytes;
}
} // namespace

void TestFrameCache::fillsTheBlocksTheInboxGaveUpBeforeFreshOnes()
{
    // A burst that got ahead of the window: six blocks' worth waits in the inbox at once.
    constexpr int FRAME = 4096;
    const int frames = int(6 * MEMORY_BLOCK_SIZE / FRAME);
    FrameInbox inbox;
    for (int i = 0; i < frames; ++i)
        inbox.push(Frame{i, Frame::Received, patterned(i, FRAME)});
    const std::vector<Frame> taken = inbox.takeAll();
    QCOMPARE(int(taken.size()), frames);
    std::vector<MemoryBlock> given = inbox.takeReleasedBlocks();
    // One used-up block stays with the inbox for the stream to go on with.
    QCOMPARE(int(given.size()), 5);
    QVERIFY(inbox.takeReleasedBlocks().empty());

    FrameCache cache;
    cache.donate(std::move(given));
    // Only as many as the cache keeps spare: the fifth goes back to the system.
    const qint64 before = residentBytes();
    for (int i = 0; i < frames; ++i)
        cache.append(taken[size_t(i)]);
    const qint64 grown = residentBytes() - before;
    for (int i = 0; i < frames; ++i) {
        if (cache.dataAt(i) != taken[size_t(i)].bytes)
            QFAIL(qPrintable(QStringLiteral("frame %1 damaged").arg(i)));
    }
    // Six blocks filled, four of them donated: the memory grew by about two, not six.
    const qint64 block = qint64(MEMORY_BLOCK_SIZE);
    QVERIFY2(grown < 4 * block, qPrintable(QStringLiteral("grew by %1 bytes").arg(grown)));
}

void TestFrameCache::cacheTrimsInSteps()
{
    const quint64 step = FrameCache::BULK_SIZE_TO_DELETE_IN_RECV_DIS_BACKEND_CACHE;
    const quint64 overhead = FrameCache::PER_FRAME_OVERHEAD;
    const quint64 limit = 100000;
    FrameCache cache(limit);
    QCOMPARE(cache.append(receivedAt("00:00:00.001", QByteArray(40000, 'a'))), qint64(0));
    QCOMPARE(cache.append(receivedAt("00:00:00.002", QByteArray(40000, 'b'))), qint64(1));
    QCOMPARE(cache.byteCount(), 80000 + 2 * overhead);
    // 120000 + overhead is above the limit but not above limit + one step: nothing goes yet.
    cache.append(sentAt("00:00:00.003", QByteArray(40000, 'c')));
    QCOMPARE(cache.size(), 3);
    QVERIFY(cache.byteCount() <= limit + step);
    QCOMPARE(cache.byteCount(), 120000 + 3 * overhead);

    // Now above: the oldest frame loses 30720 bytes from its front first, then goes whole.
    const VerboseLinesOn verbose;
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^recvAreaBackendCacheCount > "));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^while recvAreaBackendCacheCount"));
    QTest::ignoreMessage(QtDebugMsg, "remove bytes in frame0 40000");
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^while recvAreaBackendCacheCount"));
    QTest::ignoreMessage(QtDebugMsg, "remove frame 0 9280");
    cache.append(receivedAt("00:00:00.004", QByteArray(11000, 'd')));
    QCOMPARE(cache.size(), 3);
    QCOMPARE(cache.firstSequence(), qint64(1));
    QCOMPARE(cache.dataAt(0), QByteArray(40000, 'b'));
    QCOMPARE(cache.at(1).bytes, QByteArray(40000, 'c'));
    QCOMPARE(cache.at(1).isReceived(), false);
    QCOMPARE(frameTimeText(cache.at(2).timeMs), QStringLiteral("00:00:00.004"));
    QVERIFY(cache.byteCount() <= limit);
    QCOMPARE(cache.byteCount(), quint64(40000 + 40000 + 11000) + 3 * overhead);

    // A frame larger than the whole limit is cut from its front, step by step, down to the limit.
    FrameCache small(limit);
    QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QByteArray big(200000, 'x');
    big[199999] = 'z';
    small.append(receivedAt("00:00:01.000", big));
    qInstallMessageHandler(previous);
    QCOMPARE(small.size(), 1);
    QCOMPARE(small.dataAt(0).size(), 200000 - 4 * int(step));
    QCOMPARE(small.dataAt(0).back(), 'z');
}

void TestFrameCache::cacheCountsPerFrameOverhead()
{
    // A flood of one-byte frames is bounded like large frames: each frame's record counts.
    const quint64 limit = 1600000;
    FrameCache cache(limit);
    QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    for (int i = 0; i < 300000; ++i)
        cache.append(receivedAt("12:00:00.000", QByteArray(1, char(i))));
    qInstallMessageHandler(previous);
    QVERIFY(cache.byteCount() <= limit + FrameCache::BULK_SIZE_TO_DELETE_IN_RECV_DIS_BACKEND_CACHE);
    QVERIFY(quint64(cache.size()) <= limit / (1 + FrameCache::PER_FRAME_OVERHEAD) + 2000);
    // The newest frames are the ones kept, with their own bytes.
    QCOMPARE(cache.dataAt(cache.size() - 1), QByteArray(1, char(299999)));
    QCOMPARE(cache.nextSequence(), qint64(300000));
}

void TestFrameCache::cacheKeepNewestAndOddStamps()
{
    FrameCache cache;
    // empty frames are not cached
    QCOMPARE(cache.append(Frame{0, Frame::Received, QByteArray()}), qint64(-1));
    // An odd time, far from the others (2100-01-01), is kept exactly, all its bits.
    const qint64 oddTime = 4102444800123;
    for (int i = 0; i < 10; ++i) {
        const qint64 time = i == 7 ? oddTime : frameTimeAt(msecsToTimeStamp(i));
        cache.append(
            Frame{time, i % 2 == 0 ? Frame::Received : Frame::Sent, QByteArray::number(i)});
    }
    cache.keepNewest(4);
    QCOMPARE(cache.size(), 4);
    QCOMPARE(cache.dataAt(0), QByteArray("6"));
    QCOMPARE(cache.timeAt(1), oddTime);
    QCOMPARE(frameTimeText(cache.timeAt(0)), msecsToTimeStamp(6));
    QCOMPARE(cache.isReceived(1), false);
    QCOMPARE(cache.byteCount(), 4 * (1 + FrameCache::PER_FRAME_OVERHEAD));
    cache.clear();
    QVERIFY(cache.isEmpty());
    QCOMPARE(cache.byteCount(), quint64(0));
}

void TestFrameCache::replacedFrameKeepsItsPlaceAndCount()
{
    const quint64 overhead = FrameCache::PER_FRAME_OVERHEAD;
    FrameCache cache(1000);
    cache.append(receivedAt("00:00:00.001", QByteArray(300, 'a')));
    const qint64 line = cache.append(sentAt("00:00:00.002", "[file] x (9 bytes)"));
    cache.append(receivedAt("00:00:00.003", QByteArray(300, 'c')));

    // Longer than before: the frame says the new bytes in its old place, with its time and
    // direction, and the count follows; its neighbours are untouched.
    const QByteArray revised("[file] x (cut short: 3 of 9 bytes sent)");
    QVERIFY(cache.replaceData(line, revised));
    QCOMPARE(cache.size(), 3);
    QCOMPARE(cache.dataAt(1), revised);
    QCOMPARE(cache.dataSizeAt(1), revised.size());
    QVERIFY(!cache.isReceived(1));
    QCOMPARE(frameTimeText(cache.timeAt(1)), QStringLiteral("00:00:00.002"));
    QCOMPARE(cache.dataAt(0), QByteArray(300, 'a'));
    QCOMPARE(cache.dataAt(2), QByteArray(300, 'c'));
    QCOMPARE(cache.byteCount(), 600 + quint64(revised.size()) + 3 * overhead);

    // Trimmed away like any frame, with its own size; a frame no longer cached cannot be
    // replaced.
    cache.keepNewest(1);
    QCOMPARE(cache.byteCount(), 300 + overhead);
    QVERIFY(!cache.replaceData(line, "late"));
    QVERIFY(!cache.replaceData(cache.nextSequence(), "not yet"));
    QCOMPARE(cache.dataAt(0), QByteArray(300, 'c'));
}

QTEST_GUILESS_MAIN(TestFrameCache)
#include "testframecache.moc"
