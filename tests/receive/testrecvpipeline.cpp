#include "common/frametime.h"
#include "common/manualclock.h"
#include "receive/recvdisplay.h"
#include "receive/recvpipeline.h"
#include "sending/hexconvert.h"

#include <QtTest>

#include <thread>

namespace {

// Records what the pipeline shows, when (on the test's clock) and after how much work: each run
// can be made to cost some milliseconds.
class RecordingDisplay : public RecvDisplay
{
public:
    struct Update
    {
        qint64 at = 0;
        bool afterClear = false; // the area was emptied before this update
        QList<RecvRun> runs;
        bool showsEnd = false; // the update brought the end of the area into view
        qint64 endAt = 0;
    };

    explicit RecordingDisplay(ManualClock *clock = nullptr) : clock(clock) {}

    void beginUpdate() override
    {
        updates.append({clock ? clock->msecs() : 0, cleared, {}});
        cleared = false;
    }
    void append(const RecvRun &run) override
    {
        updates.last().runs.append(run);
        if (clock)
            clock->advance(msPerRun);
    }
    int endUpdate(bool showEnd) override
    {
        updates.last().showsEnd = showEnd;
        updates.last().endAt = clock ? clock->msecs() : 0;
        int lines = 0;
        for (const RecvRun &run : qAsConst(updates.last().runs))
            lines += (run.mark.isEmpty() ? 0 : 1) + run.text.count(QLatin1Char('\n'));
        return lines;
    }
    void clear() override { cleared = true; }
    int visibleLines() const override { return 20; }
    void showCounters(quint64 received, quint64 sent) override
    {
        receivedCount = received;
        sentCount = sent;
    }

    QList<qint64> updateTimes() const
    {
        QList<qint64> times;
        for (const Update &u : updates)
            times.append(u.at);
        return times;
    }
    QList<RecvRun> allRuns() const
    {
        QList<RecvRun> runs;
        for (const Update &u : updates)
            runs += u.runs;
        return runs;
    }

    ManualClock *clock;
    int msPerRun = 0;
    QList<Update> updates;
    bool cleared = false;
    quint64 receivedCount = 0;
    quint64 sentCount = 0;
};

struct Arrival
{
    qint64 at;
    QByteArray data;
};
using Arrivals = QList<Arrival>;

// Plays the window's event loop on the test's clock: frames reach the inbox at their times, the
// inbox's signal is answered right away, and the pipeline is woken when it asked to be.
class Simulation
{
public:
    Simulation() : pipeline(&display, &clock)
    {
        display.clock = &clock;
        QObject::connect(&pipeline.inbox(), &FrameInbox::framesWaiting, &pipeline,
                         [this] { signalled = true; });
    }

    void run(const Arrivals &arrivals, qint64 until)
    {
        int next = 0;
        for (;;) {
            if (signalled) {
                signalled = false;
                pipeline.takeArrivedFrames();
                continue;
            }
            const qint64 due = pipeline.nextWakeAt();
            const qint64 pushAt = next < arrivals.size() ? arrivals.at(next).at : -1;
            if (pushAt >= 0 && (due < 0 || pushAt <= due) && pushAt <= until) {
                clock.set(qMax(clock.msecs(), pushAt));
                pipeline.inbox().push(
                    receivedAt(QStringLiteral("10:00:00.000"), arrivals.at(next++).data));
            } else if (due >= 0 && due <= until) {
                clock.set(qMax(clock.msecs(), due));
                pipeline.wake();
            } else {
                break;
            }
        }
    }

    ManualClock clock;
    RecordingDisplay display;
    RecvPipeline pipeline;
    bool signalled = false;
};

// count frames of data, every periodMs from start.
Arrivals every(qint64 periodMs, qint64 start, int count, const QByteArray &data)
{
    Arrivals out;
    for (int i = 0; i < count; ++i)
        out.append({start + i * periodMs, data});
    return out;
}

QList<qint64> range(qint64 from, qint64 to, qint64 step)
{
    QList<qint64> out;
    for (qint64 t = from; t <= to; t += step)
        out.append(t);
    return out;
}

QByteArray textLines(int lines)
{
    QByteArray text;
    for (int i = 0; i < lines; ++i)
        text += "t=" + QByteArray::number(i).rightJustified(6, '0') + " v=4.56\r\n";
    return text;
}

void quiet(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    if (type != QtDebugMsg)
        fprintf(stderr, "%s\n", qPrintable(msg));
}

} // namespace

Q_DECLARE_METATYPE(Arrivals)

class TestRecvPipeline : public QObject
{
    Q_OBJECT
private slots:
    void init() { previousHandler = qInstallMessageHandler(quiet); }
    void cleanup() { qInstallMessageHandler(previousHandler); }
    void pacing_data();
    void pacing();
    void aFloodIsShownEveryTwoSecondsFromItsNewestFrames();
    void aFloodSlowToShowIsNotShownAgainAndAgain();
    void autoReplyTakesEveryFrameAtOnce();
    void aStreamIsTakenEveryPeriodWhenAsked_data();
    void aStreamIsTakenEveryPeriodWhenAsked();
    void aFloodIsTakenAndShownInSlices();
    void aFloodIsTakenInSlicesOnTheEventLoop_data();
    void aFloodIsTakenInSlicesOnTheEventLoop();
    void runsAsArrivedAndRebuilt_data();
    void runsAsArrivedAndRebuilt();
    void rebuildShowsTheNewest5000Only();
    void countersAndClear();
    void receiveFileLinesReachTheFileAtTheEndOfThePass();
    void eachReceivedFrameCanBeObserved();

private:
    QtMessageHandler previousHandler = nullptr;
};

void TestRecvPipeline::pacing_data()
{
    // Frames arriving at given times (milliseconds) -> the times at which the display is
    // updated. The rules: the first frame after a pause at once; then every DISPLAY_PERIOD_MS
    // (40); every DISPLAY_STREAM_PERIOD_MS (500) while text comes faster than a screenful (20
    // lines here) per 40 ms; back to 40 once it is slower.
    QTest::addColumn<Arrivals>("arrivals");
    QTest::addColumn<QList<qint64>>("updates");

    QTest::newRow("a lone frame at once") << every(10, 0, 1, "ping") << QList<qint64>{0};
    QTest::newRow("a trickle as it comes")
        << every(100, 0, 3, "ping") << QList<qint64>{0, 100, 200};
    QTest::newRow("a trickle after a pause")
        << (every(10, 0, 1, "a") + every(10, 1000, 1, "b")) << QList<qint64>{0, 1000};
    QTest::newRow("a stream every 40 ms") << every(10, 0, 21, "ping") << range(0, 200, 40);
    const QByteArray screenful = textLines(30);
    QTest::newRow("a screenful per frame every 500 ms")
        << every(10, 0, 200, screenful) << range(0, 2000, 500);
    // The last update of the fast text is at 2000; the slower text after it is shown 500 ms
    // later, and from then on every 40 ms (the last ping, at 3000, with the take at 3020).
    QTest::newRow("slower text speeds the display up again")
        << (every(10, 0, 200, screenful) + every(10, 2000, 101, "ping"))
        << (range(0, 2500, 500) + range(2540, 3020, 40));
}

void TestRecvPipeline::pacing()
{
    QFETCH(Arrivals, arrivals);
    QFETCH(QList<qint64>, updates);
    Simulation s;
    s.run(arrivals, 100000);
    QCOMPARE(s.display.updateTimes(), updates);
    // Every frame is shown, in order.
    QCOMPARE(s.display.allRuns().size(), arrivals.size());
    QCOMPARE(s.pipeline.nextWakeAt(), qint64(-1));
}

void TestRecvPipeline::aFloodIsShownEveryTwoSecondsFromItsNewestFrames()
{
    // 128 KiB frames every 10 ms, from 0 to 5000: over 6 M characters per half second, more
    // than the area keeps. The inbox wakes the pipeline for every MiB (every 80 ms), which
    // shows once the display is less than half a period from due. After the first frame
    // (at once) the display is updated every 2 s, each time afresh with the newest frames that
    // fill the area. While flooded the inbox is still looked at, every 40 ms and STOP_CHECK_MS
    // after a look that took all there was, so the frames left at the end are shown as soon as
    // a look finds no more (10 ms after the last frame), not when the period is over.
    Simulation s;
    const QByteArray frame(128 * 1024, 'x');
    s.run(every(10, 0, 501, frame), 100000);
    QCOMPARE(s.display.updateTimes(), (QList<qint64>{0, 480, 2460, 4440, 5010}));
    const int worthShowing = int(RecvPipeline::CHARS_WORTH_SHOWING);
    const int kept = worthShowing / (frame.size() + 16) + 1; // counted with "hh:mm:ss.zzz 收: "
    const auto &updates = s.display.updates;
    QCOMPARE(updates[0].runs.size(), 1);
    QVERIFY(!updates[0].afterClear);
    for (int i = 1; i < updates.size(); ++i) {
        QVERIFY(updates[i].afterClear);
        QCOMPARE(updates[i].runs.size(), kept);
    }
    QCOMPARE(s.pipeline.frameCache().nextSequence(), qint64(501));
    QCOMPARE(s.display.receivedCount, quint64(501) * quint64(frame.size()));
}

void TestRecvPipeline::aFloodSlowToShowIsNotShownAgainAndAgain()
{
    // The same flood, but showing a frame costs 20 ms, more than the 10 ms between frames: an
    // update of the newest frames takes a slice per frame while more frames come. Those wait for
    // the next update, 2 s after the last slice, and once they fill the area by themselves the
    // rest of the update is given up. After the flood the newest frames are shown, all of them.
    // Shown in the same update, the new frames kept it going slice after slice for the whole
    // flood, while the oldest waiting ones were dropped again and the area emptied every few
    // slices.
    Simulation s;
    s.display.msPerRun = 20;
    const QByteArray frame(128 * 1024, 'x');
    s.run(every(10, 0, 501, frame), 100000);
    const int worthShowing = int(RecvPipeline::CHARS_WORTH_SHOWING);
    const int kept = worthShowing / (frame.size() + 16) + 1;
    QList<qint64> updateStarts; // the first slice of each update
    for (const auto &u : s.display.updates) {
        if (updateStarts.isEmpty() || u.afterClear)
            updateStarts.append(u.at);
    }
    QCOMPARE(updateStarts, (QList<qint64>{0, 480, 2820, 5010}));
    // An update given up leaves the view at the end of what it showed.
    for (int i = 1; i < s.display.updates.size(); ++i) {
        if (s.display.updates[i].afterClear)
            QVERIFY2(s.display.updates[i - 1].showsEnd,
                     qPrintable(QString::number(s.display.updates[i].at)));
    }
    int runsAfterTheFlood = 0;
    for (const auto &u : s.display.updates)
        runsAfterTheFlood += u.at >= 5010 ? u.runs.size() : 0;
    QCOMPARE(runsAfterTheFlood, kept);
    QVERIFY2(s.display.allRuns().size() < 1 + 3 * kept,
             qPrintable(QString::number(s.display.allRuns().size())));
    QCOMPARE(s.pipeline.nextWakeAt(), qint64(-1));
    QCOMPARE(s.display.receivedCount, quint64(501) * quint64(frame.size()));
}

void TestRecvPipeline::autoReplyTakesEveryFrameAtOnce()
{
    Simulation s;
    s.pipeline.setWakeForEveryFrame(true);
    QList<qint64> handled;
    connect(&s.pipeline, &RecvPipeline::frameReceived, this,
            [&] { handled.append(s.clock.msecs()); });
    s.run(every(10, 0, 10, "ping"), 100000);
    QCOMPARE(handled, range(0, 90, 10));
    // The display keeps its own pace.
    QCOMPARE(s.display.updateTimes(), range(0, 120, 40));
}

void TestRecvPipeline::aStreamIsTakenEveryPeriodWhenAsked_data()
{
    // A screenful every 10 ms slows the display to every 500 ms. Frames are then taken only when
    // the display is due, unless the window asks for every period (the open plot). The display
    // keeps its pace either way, shown at the take closest to when it is due (half a period
    // early at most), until the frames stop: a take that finds none shows what waits at once
    // (at 2040, the first take after the last frame).
    QTest::addColumn<bool>("everyPeriod");
    QTest::addColumn<QList<qint64>>("takes");
    QTest::addColumn<QList<qint64>>("updates");
    QTest::newRow("when the display is due") << false << range(0, 2000, 500) << range(0, 2000, 500);
    QTest::newRow("every period when asked")
        << true << range(0, 2000, 40) << (range(0, 1920, 480) << 2040);
}

void TestRecvPipeline::aStreamIsTakenEveryPeriodWhenAsked()
{
    QFETCH(bool, everyPeriod);
    QFETCH(QList<qint64>, takes);
    QFETCH(QList<qint64>, updates);
    Simulation s;
    s.pipeline.setTakeEveryPeriod(everyPeriod);
    QList<qint64> handled;
    connect(&s.pipeline, &RecvPipeline::frameReceived, this, [&] {
        if (handled.isEmpty() || handled.last() != s.clock.msecs())
            handled.append(s.clock.msecs());
    });
    const Arrivals arrivals = every(10, 0, 200, textLines(30));
    s.run(arrivals, 100000);
    QCOMPARE(handled, takes);
    QCOMPARE(s.display.updateTimes(), updates);
    QCOMPARE(s.display.allRuns().size(), arrivals.size());
}

void TestRecvPipeline::aFloodIsTakenAndShownInSlices()
{
    // Far more than one pass handles waits in the inbox. Handling a frame costs 1 ms here, and
    // showing one 1 ms: a pass takes 256 KiB portions (two 100 KiB frames) for 20 ms, shows
    // what is due for 8 ms and then lets other events be served.
    Simulation s;
    s.display.msPerRun = 1;
    QList<qint64> handled;
    connect(&s.pipeline, &RecvPipeline::frameReceived, this, [&] {
        handled.append(s.clock.msecs());
        s.clock.advance(1);
    });
    // 50 frames: together still less than the area keeps, so that all of them are shown.
    for (int i = 0; i < 50; ++i)
        s.pipeline.inbox().push(
            receivedAt(QStringLiteral("10:00:00.000"), QByteArray(100 * 1024, char(i))));
    QVERIFY(s.signalled);
    s.signalled = false;
    s.pipeline.takeArrivedFrames();
    QCOMPARE(handled, range(0, 19, 1));
    QCOMPARE(s.display.updates.size(), 1);
    QCOMPARE(s.display.updates[0].at, qint64(20));
    QCOMPARE(s.display.updates[0].runs.size(), 8);
    QCOMPARE(s.clock.msecs(), qint64(28));
    // The rest right after other events.
    QCOMPARE(s.pipeline.nextWakeAt(), qint64(28));

    s.run({}, 100000);
    // Each pass took 20 frames in 20 ms; each update showed 8 ms worth.
    QCOMPARE(handled.size(), 50);
    for (int i = 20; i < 50; i += 20)
        QVERIFY2(handled[i] - handled[i - 1] > 1, qPrintable(QString::number(handled[i])));
    for (const auto &u : s.display.updates)
        QVERIFY2(u.runs.size() <= 8, qPrintable(QString::number(u.at)));
    const QList<RecvRun> runs = s.display.allRuns();
    QCOMPARE(runs.size(), 50);
    QCOMPARE(runs.first().text, QString());                            // bytes of 0: no text
    QCOMPARE(runs.last().text, QString(100 * 1024, QLatin1Char('1'))); // bytes of 49
    QCOMPARE(s.pipeline.frameCache().size(), 50);

    // The view follows the end as the area fills, once per period, and shows it at the last
    // slice; laying out and painting the end after every slice would cost nearly as much again.
    QList<qint64> followed;
    for (const auto &u : s.display.updates) {
        if (u.showsEnd)
            followed.append(u.endAt);
    }
    QVERIFY(s.display.updates.last().showsEnd);
    QVERIFY2(followed.size() < s.display.updates.size(),
             qPrintable(QString::number(followed.size())));
    for (int i = 1; i + 1 < followed.size(); ++i)
        QVERIFY2(followed[i] - followed[i - 1] >= RecvPipeline::FOLLOW_END_MS,
                 qPrintable(QString::number(followed[i])));
}

void TestRecvPipeline::aFloodIsTakenInSlicesOnTheEventLoop_data()
{
    QTest::addColumn<bool>("autoReply");
    QTest::newRow("display ticking") << false;
    QTest::newRow("auto reply: woken for every frame") << true;
}

void TestRecvPipeline::aFloodIsTakenInSlicesOnTheEventLoop()
{
    // The same on the real clock and timer: the window serves other events between passes, and
    // every frame arrives, in order, including those pushed meanwhile and afterwards.
    QFETCH(bool, autoReply);
    RecordingDisplay display;
    RecvPipeline pipeline(&display);
    pipeline.setWakeForEveryFrame(autoReply);
    const int flood = 300000;
    quint64 bytes = 0;
    for (int i = 0; i < flood; ++i) {
        pipeline.inbox().push(receivedAt(QStringLiteral("10:00:00.000"), QByteArray::number(i)));
        bytes += quint64(QByteArray::number(i).size());
    }
    int handledWhenServed = -1;
    QTimer::singleShot(0, this, [&] {
        handledWhenServed = pipeline.frameCache().size();
        pipeline.inbox().push(receivedAt(QStringLiteral("10:00:01.000"), "meanwhile"));
    });
    QTRY_VERIFY(handledWhenServed >= 0);
    QVERIFY2(handledWhenServed < flood, qPrintable(QString::number(handledWhenServed)));
    QTRY_COMPARE_WITH_TIMEOUT(pipeline.frameCache().size(), flood + 1, 30000);

    // From another thread, as the serial worker pushes.
    std::thread worker(
        [&] { pipeline.inbox().push(receivedAt(QStringLiteral("10:00:02.000"), "after")); });
    worker.join();
    QTRY_COMPARE(pipeline.frameCache().size(), flood + 2);
    QCOMPARE(pipeline.frameCache().dataAt(0), QByteArray("0"));
    QCOMPARE(pipeline.frameCache().dataAt(flood - 1), QByteArray::number(flood - 1));
    QCOMPARE(pipeline.frameCache().dataAt(flood), QByteArray("meanwhile"));
    QCOMPARE(pipeline.frameCache().dataAt(flood + 1), QByteArray("after"));
    QTRY_COMPARE(display.receivedCount, bytes + 9 + 5);
}

using Frames = QList<QPair<bool, QByteArray>>; // received?, bytes
Q_DECLARE_METATYPE(Frames)
Q_DECLARE_METATYPE(QList<RecvRun>)

void TestRecvPipeline::runsAsArrivedAndRebuilt_data()
{
    // What the display is told, as frames arrive and after a rebuild from the cache.
    QTest::addColumn<bool>("hex");
    QTest::addColumn<bool>("frameLines");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<Frames>("frames");
    QTest::addColumn<QList<RecvRun>>("arrived");
    QTest::addColumn<QList<RecvRun>>("rebuilt");
    const QString t = "10:00:00.000";
    const Frames run{{true, "a\tb"}, {true, "c\td"}, {false, "go"}, {true, "ef"}};
    QTest::newRow("frame lines") << false << true << "" << run
                                 << QList<RecvRun>{{t + " 收: ", true, "a b"},
                                                   {t + " 收: ", true, "c d"},
                                                   {t + " 发: ", false, "go"},
                                                   {t + " 收: ", true, "ef"}}
                                 << QList<RecvRun>{{t + " 收: ", true, "a b"},
                                                   {t + " 收: ", true, "c d"},
                                                   {t + " 发: ", false, "go"},
                                                   {t + " 收: ", true, "ef"}};
    // A run continues as plain text as it arrives; rebuilt, as a paragraph's text.
    QTest::newRow("continuous") << false << false << "" << run
                                << QList<RecvRun>{{"收: ", true, "a b"},
                                                  {"", true, "c\td"},
                                                  {"发: ", false, "go"},
                                                  {"收: ", true, "ef"}}
                                << QList<RecvRun>{{"收: ", true, "a b"},
                                                  {"", true, "c d"},
                                                  {"发: ", false, "go"},
                                                  {"收: ", true, "ef"}};
    QTest::newRow("continuous hex") << true << false << "" << run
                                    << QList<RecvRun>{{"收: ", true, "61 09 62 "},
                                                      {"", true, "63 09 64 "},
                                                      {"发: ", false, "go"},
                                                      {"收: ", true, "65 66 "}}
                                    << QList<RecvRun>{{"收: ", true, "61 09 62 "},
                                                      {"", true, "63 09 64 "},
                                                      {"发: ", false, "go"},
                                                      {"收: ", true, "65 66 "}};
    // Hidden frames do not end a run: the next shown received frame continues it.
    QTest::newRow("continuous, filtered")
        << false << false << "d" << run << QList<RecvRun>{{"收: ", true, "c d"}}
        << QList<RecvRun>{{"收: ", true, "c d"}};
    QTest::newRow("filter on hex pairs")
        << true << true << "09 62" << run << QList<RecvRun>{{t + " 收: ", true, "61 09 62 "}}
        << QList<RecvRun>{{t + " 收: ", true, "61 09 62 "}};
}

void TestRecvPipeline::runsAsArrivedAndRebuilt()
{
    QFETCH(bool, hex);
    QFETCH(bool, frameLines);
    QFETCH(QString, filter);
    QFETCH(Frames, frames);
    QFETCH(QList<RecvRun>, arrived);
    QFETCH(QList<RecvRun>, rebuilt);

    RecordingDisplay display;
    RecvPipeline pipeline(&display);
    pipeline.restoreOptions(hex, frameLines, filter);
    pipeline.setFilterOn(!filter.isEmpty());
    for (const auto &frame : frames) {
        if (frame.first)
            pipeline.handleNewRecvFrame(receivedAt(QStringLiteral("10:00:00.000"), frame.second));
        else
            pipeline.showFrame(sentAt(QStringLiteral("10:00:00.000"), frame.second));
    }
    pipeline.flushPendingFrames();
    QCOMPARE(display.allRuns(), arrived);
    display.updates.clear();
    pipeline.redisplayAll();
    QVERIFY(display.updates.first().afterClear);
    QCOMPARE(display.allRuns(), rebuilt);
}

void TestRecvPipeline::rebuildShowsTheNewest5000Only()
{
    RecordingDisplay display;
    RecvPipeline pipeline(&display);
    for (int i = 0; i < 6000; ++i)
        pipeline.handleNewRecvFrame(
            receivedAt(QStringLiteral("10:00:00.000"), QByteArray::number(i)));
    pipeline.flushPendingFrames();
    // As they came, all of them: the area is bounded in characters, not frames.
    QCOMPARE(display.allRuns().size(), 6000);
    display.updates.clear();
    pipeline.setRecvHex(true);
    pipeline.redisplayAll();
    QCOMPARE(pipeline.frameCache().size(), RecvPipeline::DISPLAY_BOUND);
    QCOMPARE(display.allRuns().size(), RecvPipeline::DISPLAY_BOUND);
    QCOMPARE(display.allRuns().first().text, bytesToHex("1000"));
    // Later rebuilds never bring the older frames back.
    display.updates.clear();
    pipeline.setRecvHex(false);
    pipeline.redisplayAll();
    QCOMPARE(display.allRuns().size(), RecvPipeline::DISPLAY_BOUND);
    QCOMPARE(display.allRuns().first().text, QStringLiteral("1000"));
}

void TestRecvPipeline::countersAndClear()
{
    ManualClock clock;
    RecordingDisplay display(&clock);
    RecvPipeline pipeline(&display, &clock);
    pipeline.restoreOptions(false, false, QString());
    pipeline.handleNewRecvFrame(receivedAt(QStringLiteral("10:00:00.000"), "abc"));
    pipeline.showFrame(sentAt(QStringLiteral("10:00:00.000"), "shown text"));
    pipeline.countSent(4);
    // The counters change with the display, when it is due.
    QCOMPARE(display.receivedCount, quint64(0));
    QCOMPARE(pipeline.nextWakeAt(), qint64(0));
    pipeline.wake();
    QCOMPARE(display.receivedCount, quint64(3));
    QCOMPARE(display.sentCount, quint64(4));

    clock.advance(10);
    pipeline.clear();
    QVERIFY(display.cleared);
    QCOMPARE(display.receivedCount, quint64(0));
    QCOMPARE(display.sentCount, quint64(0));
    QVERIFY(pipeline.frameCache().isEmpty());
    // After a clear, the next received frame starts a run with its mark again.
    display.updates.clear();
    pipeline.handleNewRecvFrame(receivedAt(QStringLiteral("10:00:00.000"), "x"));
    pipeline.flushPendingFrames();
    QCOMPARE(display.allRuns(), (QList<RecvRun>{{"收: ", true, "x"}}));
}

void TestRecvPipeline::receiveFileLinesReachTheFileAtTheEndOfThePass()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("capture.txt"));
    ManualClock clock;
    RecordingDisplay display(&clock);
    RecvPipeline pipeline(&display, &clock);
    QVERIFY(pipeline.openRecvFile(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));

    clock.set(100);
    pipeline.handleNewRecvFrame(receivedAt(QStringLiteral("10:00:00.001"), "ab\r\n"));
    pipeline.showFrame(sentAt(QStringLiteral("10:00:00.002"), "AT"));
    QCOMPARE(file.readAll(), QByteArray());
    QCOMPARE(pipeline.nextWakeAt(), qint64(100));
    pipeline.wake();
    QCOMPARE(file.readAll(), QByteArray("10:00:00.001 收: ab\n10:00:00.002 发: AT\n"));

    // Frames taken from the inbox reach the file when the take ends.
    pipeline.inbox().push(receivedAt(QStringLiteral("10:00:00.003"), "cd"));
    pipeline.takeArrivedFrames();
    QCOMPARE(file.readAll(), QByteArray("10:00:00.003 收: cd\n"));

    pipeline.closeRecvFile();
    pipeline.handleNewRecvFrame(receivedAt(QStringLiteral("10:00:00.004"), "ef"));
    pipeline.flushPendingFrames();
    QCOMPARE(file.readAll(), QByteArray());
}

void TestRecvPipeline::eachReceivedFrameCanBeObserved()
{
    // Every received frame is announced once it is cached and counted, in order, with its time
    // stamp; a frame sent in answer (auto reply) is cached right after it.
    RecordingDisplay display;
    RecvPipeline pipeline(&display);
    QStringList seen;
    connect(&pipeline, &RecvPipeline::frameReceived, this, [&](const Frame &frame) {
        const QByteArray &data = frame.bytes;
        seen << frameTimeText(frame.timeMs) + "=" + QString::fromLatin1(data);
        QCOMPARE(pipeline.frameCache().dataAt(pipeline.frameCache().size() - 1), data);
        if (data == "ping")
            pipeline.showFrame(Frame{frame.timeMs, Frame::Sent, "pong"});
    });
    pipeline.inbox().push(receivedAt(QStringLiteral("10:00:00.001"), "ping"));
    pipeline.inbox().push(receivedAt(QStringLiteral("10:00:00.002"), "x"));
    pipeline.takeArrivedFrames();
    pipeline.handleNewRecvFrame(receivedAt(QStringLiteral("10:00:00.003"), "y"));
    QCOMPARE(seen, (QStringList{"10:00:00.001=ping", "10:00:00.002=x", "10:00:00.003=y"}));
    QCOMPARE(pipeline.frameCache().size(), 4);
    QCOMPARE(pipeline.frameCache().dataAt(1), QByteArray("pong"));
    QVERIFY(!pipeline.frameCache().isReceived(1));
}

QTEST_GUILESS_MAIN(TestRecvPipeline)
#include "testrecvpipeline.moc"
