#include "serial/linereader.h"

#include "common/ptypair.h"
#include "common/threadreads.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QtTest>

#include <chrono>
#include <mutex>
#include <thread>
#include <fcntl.h>
#include <unistd.h>

// The reading thread against a real pseudo-terminal: the test writes as the device on the
// master side and takes what the reader kept, as the serial connection does.
class TestLineReader : public QObject
{
    Q_OBJECT

    struct Reading
    {
        PtyPair pty;
        int fd = -1;
        std::unique_ptr<LineReader> reader;
        // What the owner does when told, as the serial connection does: take everything.
        bool takeWhenTold = false;
        std::mutex lock;
        std::vector<qint64> toldAtUs;
        QByteArray taken;

        Reading()
        {
            // The reader wants a descriptor of its own that never blocks, as the port's is.
            fd = ::open(pty.slavePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            reader = std::make_unique<LineReader>(fd, [this] {
                const std::lock_guard<std::mutex> hold(lock);
                toldAtUs.push_back(nowUs());
                if (takeWhenTold) {
                    for (const LineReader::Chunk &chunk : reader->take())
                        taken += chunk.bytes;
                }
            });
        }
        ~Reading()
        {
            reader.reset();
            if (fd >= 0)
                ::close(fd);
        }
        static qint64 nowUs()
        {
            return std::chrono::duration_cast<std::chrono::microseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        }
        void write(const QByteArray &bytes)
        {
            QCOMPARE(::write(pty.masterFd(), bytes.constData(), size_t(bytes.size())),
                     ssize_t(bytes.size()));
        }
        QByteArray takenSoFar()
        {
            const std::lock_guard<std::mutex> hold(lock);
            return taken;
        }
        int tellings()
        {
            const std::lock_guard<std::mutex> hold(lock);
            return int(toldAtUs.size());
        }
    };

    // Frames the reading thread cut, and whether each came on a thread other than the test's.
    struct Cut
    {
        std::mutex lock;
        QStringList frames;
        bool allOnOtherThreads = true;
        std::thread::id testThread = std::this_thread::get_id();

        LineReader::FrameSink sink()
        {
            return [this](const QByteArray &frame) {
                const std::lock_guard<std::mutex> hold(lock);
                frames << QString::fromLatin1(frame);
                if (std::this_thread::get_id() == testThread)
                    allOnOtherThreads = false;
            };
        }
        QStringList soFar()
        {
            const std::lock_guard<std::mutex> hold(lock);
            return frames;
        }
    };

    static QByteArray joined(const std::vector<LineReader::Chunk> &chunks)
    {
        QByteArray out;
        for (const LineReader::Chunk &chunk : chunks)
            out += chunk.bytes;
        return out;
    }

private slots:
    void streamIsToldInBatchesAndKeepsEveryByte()
    {
        Reading r;
        QVERIFY(r.pty.isValid() && r.fd >= 0);
        r.takeWhenTold = true;
        QVERIFY(r.reader->start());
        // Many small writes in quick succession, each taken as soon as the owner hears of it:
        // the owner is woken at most once per batching time, and the last bytes of the burst
        // still reach it without anything coming after them.
        QByteArray sent;
        const qint64 startUs = Reading::nowUs();
        for (int i = 0; i < 300; ++i) {
            const QByteArray piece = QByteArray::number(i).rightJustified(5, '0') + ';';
            r.write(piece);
            sent += piece;
            QThread::usleep(50);
        }
        QTRY_COMPARE_WITH_TIMEOUT(r.takenSoFar(), sent, 2000);
        // Counted over the whole stream: the owner's own clock, read when it is told, lags by
        // however long it waited to run, so two tellings can look closer than they were.
        const qint64 spanUs = Reading::nowUs() - startUs;
        const int tellings = r.tellings();
        QVERIFY(tellings >= 1);
        QVERIFY2(tellings <= spanUs / LineReader::BATCH_US + 2,
                 qPrintable(QStringLiteral("told %1 times in %2 us").arg(tellings).arg(spanUs)));
    }

    void chunksKeepTheirOwnTimesWhenTakenLate()
    {
        // Taken long after they came, the chunks still say when each came, so a gap between
        // them can still cut a frame.
        Reading r;
        QVERIFY(r.reader->start());
        r.write("a");
        QTRY_VERIFY_WITH_TIMEOUT(r.reader->waitingBytes() == 1, 2000);
        QThread::msleep(30);
        r.write("b");
        QTRY_VERIFY_WITH_TIMEOUT(r.reader->waitingBytes() == 2, 2000);
        QThread::msleep(50);
        const std::vector<LineReader::Chunk> chunks = r.reader->take();
        QCOMPARE(int(chunks.size()), 2);
        const qint64 gap = chunks[1].arrivedMs - chunks[0].arrivedMs;
        QVERIFY2(gap >= 29, qPrintable(QString::number(gap)));
        QVERIFY(LineReader::steadyNowMs() - chunks[1].arrivedMs >= 49);
    }

    void cutsFramesOnItsOwnThreadWithoutTellingTheOwner()
    {
        Reading r;
        Cut cut;
        QVERIFY(r.reader->start());
        r.reader->startCutting(10, cut.sink());
        // A gap longer than the interval ends a frame; the line's idle time ends the last.
        r.write("one");
        QThread::msleep(40);
        r.write("two");
        QTRY_COMPARE_WITH_TIMEOUT(cut.soFar(), (QStringList{"one", "two"}), 2000);
        QVERIFY(cut.allOnOtherThreads);
        QCOMPARE(r.reader->waitingBytes(), 0);
        QCOMPARE(r.tellings(), 0);
    }

    void handsChunksBackAndCutsWhatWasLeftFirst()
    {
        Reading r;
        Cut cut;
        QVERIFY(r.reader->start());
        r.reader->startCutting(10, cut.sink());
        const qint64 before = bytesReadByThreads("serial reader");
        r.write("abc");
        QVERIFY(waitForThreadReads("serial reader", before, 3));
        // The frame being cut goes out as the chunks are handed back (or, on a slow machine,
        // by the idle flush just before): once either way.
        r.reader->stopCutting();
        QTRY_COMPARE_WITH_TIMEOUT(cut.soFar(), QStringList{"abc"}, 2000);
        QVERIFY(!r.reader->isCutting());

        r.write("def");
        QTRY_COMPARE_WITH_TIMEOUT(r.reader->waitingBytes(), 3, 2000);
        QCOMPARE(cut.soFar(), QStringList{"abc"});

        // Cutting again: a chunk the owner took and did not use comes first, then the one that
        // waited, which the reading thread then flushes once the line is idle.
        const qint64 earlier = LineReader::steadyNowMs() - 100;
        r.reader->startCutting(10, cut.sink(), {LineReader::Chunk{"xyz", earlier}});
        QTRY_COMPARE_WITH_TIMEOUT(cut.soFar(), (QStringList{"abc", "xyz", "def"}), 2000);
        QCOMPARE(r.reader->waitingBytes(), 0);
    }

    void hangUpEndsTheLoopAfterTheLastBytes()
    {
        Reading r;
        QVERIFY(r.reader->start());
        r.write("last words");
        QTRY_VERIFY_WITH_TIMEOUT(r.reader->waitingBytes() == 10, 2000);
        r.pty.hangUp();
        QTRY_VERIFY_WITH_TIMEOUT(r.reader->ended(), 2000);
        QCOMPARE(joined(r.reader->take()), QByteArray("last words"));
    }
};

QTEST_GUILESS_MAIN(TestLineReader)
#include "testlinereader.moc"
