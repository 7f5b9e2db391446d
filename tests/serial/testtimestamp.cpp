/*
 * Checks stamps against milliseconds since midnight with a table, then holds a fresh stamp between
 * two clock readings. In the table, -1 marks text that must be refused.
 */
#include "serial/timestamp.h"

#include <QtTest>

// The receive area's time stamps: read back, written out, and taken from the local clock.
class TestTimeStamp : public QObject
{
    Q_OBJECT
private slots:
    void timeStamps_data();
    void timeStamps();
    void currentTimeStampIsTheLocalTime();
};

void TestTimeStamp::timeStamps_data()
{
    QTest::addColumn<QString>("stamp");
    QTest::addColumn<int>("msecs");
    // 545 minutes make 32707 seconds with the 7 added, so 32707042 ms.
    QTest::newRow("morning") << "09:05:07.042" << ((9 * 60 + 5) * 60 + 7) * 1000 + 42;
    QTest::newRow("midnight") << "00:00:00.000" << 0;
    QTest::newRow("last millisecond") << "23:59:59.999" << 86399999;
    QTest::newRow("no milliseconds") << "09:05:07" << -1;
    QTest::newRow("hour 24") << "24:00:00.000" << -1;
    QTest::newRow("letters") << "ab:cd:ef.ghi" << -1;
}

void TestTimeStamp::timeStamps()
{
    QFETCH(QString, stamp);
    QFETCH(int, msecs);
    QCOMPARE(timeStampToMsecs(stamp), msecs);
    // A refused stamp has no time to write back, so only valid rows make the round trip.
    if (msecs >= 0)
        QCOMPARE(msecsToTimeStamp(msecs), stamp);
}

void TestTimeStamp::currentTimeStampIsTheLocalTime()
{
    for (int i = 0; i < 3; ++i) {
        const int before = QTime::currentTime().msecsSinceStartOfDay();
        const QString stamp = currentTimeStamp();
        const int after = QTime::currentTime().msecsSinceStartOfDay();
        const int ours = timeStampToMsecs(stamp);
        QVERIFY2(ours >= 0, qPrintable(stamp));
        // The count restarts at 0 at midnight, so the range below would be empty.
        if (after < before)
            continue; // midnight passed in between
        // Both bounds are inclusive, as all three readings can fall within one millisecond.
        QVERIFY2(ours >= before && ours <= after, qPrintable(stamp));
        QTest::qWait(5);
    }
}

QTEST_GUILESS_MAIN(TestTimeStamp)
#include "testtimestamp.moc"
