#include "serial/reconnectwatch.h"

#include <QtTest>

// When a lost port is tried again, on exact times.
class TestReconnectWatch : public QObject
{
    Q_OBJECT
private slots:
    void backAfterSeenGoneIsTriedAtOnce();
    void stillListedIsTriedAfterOnePeriod();
    void failedAttemptIsRetriedWhileListed();
    void oneAttemptAtATime();
    void stoppedWatchAsksForNothing();

private:
    static constexpr qint64 T0 = 50000; // any point of the caller's clock
    static constexpr qint64 RETRY = ReconnectWatch::RETRY_MS;
};

void TestReconnectWatch::backAfterSeenGoneIsTriedAtOnce()
{
    ReconnectWatch watch;
    watch.start("/tmp/vserialA", true, T0);
    QVERIFY(watch.isWaiting());
    QCOMPARE(watch.portName(), QStringLiteral("/tmp/vserialA"));

    QVERIFY(!watch.portListChanged({"ttyS0"}, T0 + 10));
    // Not listed: no timed attempt either, however long it takes.
    QCOMPARE(watch.nextAttemptAt(), qint64(-1));
    QVERIFY(!watch.tick(T0 + 60 * RETRY));
    // Back: at once, not a retry period later.
    QVERIFY(watch.portListChanged({"ttyS0", "/tmp/vserialA"}, T0 + 20));
}

void TestReconnectWatch::stillListedIsTriedAfterOnePeriod()
{
    // A rescan never saw it go (it came back within a second, or the device stayed listed).
    ReconnectWatch watch;
    watch.start("ttyUSB0", true, T0);
    QCOMPARE(watch.nextAttemptAt(), T0 + RETRY);
    QVERIFY(!watch.tick(T0 + RETRY - 1));
    QVERIFY(!watch.portListChanged({"ttyUSB0", "ttyUSB1"}, T0 + RETRY - 1));
    QVERIFY(watch.tick(T0 + RETRY));

    // Lost while the list no longer shows it: only its return leads on.
    ReconnectWatch gone;
    gone.start("ttyUSB0", false, T0);
    QCOMPARE(gone.nextAttemptAt(), qint64(-1));
    QVERIFY(!gone.tick(T0 + RETRY));
    QVERIFY(gone.portListChanged({"ttyUSB0"}, T0 + 5));
}

void TestReconnectWatch::failedAttemptIsRetriedWhileListed()
{
    ReconnectWatch watch;
    watch.start("ttyUSB0", false, T0);
    QVERIFY(watch.portListChanged({"ttyUSB0"}, T0 + 300));
    watch.attemptStarted();
    // The node may still refuse the user for a moment after it appears.
    watch.attemptFailed(T0 + 310);
    QVERIFY(watch.isWaiting());
    QCOMPARE(watch.nextAttemptAt(), T0 + 310 + RETRY);
    QVERIFY(!watch.tick(T0 + 310 + RETRY - 1));
    QVERIFY(watch.tick(T0 + 310 + RETRY));
    // Gone again before the retry: nothing until it is back.
    QVERIFY(!watch.portListChanged({}, T0 + 400));
    QVERIFY(!watch.tick(T0 + 310 + RETRY));
    QVERIFY(watch.portListChanged({"ttyUSB0"}, T0 + 500));
}

void TestReconnectWatch::oneAttemptAtATime()
{
    ReconnectWatch watch;
    watch.start("ttyUSB0", true, T0);
    QVERIFY(watch.tick(T0 + RETRY));
    watch.attemptStarted();
    QVERIFY(watch.isAttempting());
    QCOMPARE(watch.nextAttemptAt(), qint64(-1));
    QVERIFY(!watch.tick(T0 + 5 * RETRY));
    QVERIFY(!watch.portListChanged({}, T0 + RETRY + 1));
    QVERIFY(!watch.portListChanged({"ttyUSB0"}, T0 + RETRY + 2));
}

void TestReconnectWatch::stoppedWatchAsksForNothing()
{
    ReconnectWatch watch;
    QVERIFY(!watch.isWaiting());
    QVERIFY(!watch.portListChanged({"ttyUSB0"}, T0));
    watch.start("ttyUSB0", false, T0);
    watch.stop();
    QVERIFY(!watch.isWaiting());
    QVERIFY(!watch.portListChanged({"ttyUSB0"}, T0 + 1));
    QVERIFY(!watch.tick(T0 + 10 * RETRY));
    QCOMPARE(watch.nextAttemptAt(), qint64(-1));
}

QTEST_GUILESS_MAIN(TestReconnectWatch)
#include "testreconnectwatch.moc"
