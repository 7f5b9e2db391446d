#include "sending/transferpace.h"

#include <QtTest>

using Samples = QList<QPair<qint64, qint64>>; // (bytes sent in all, at ms)
Q_DECLARE_METATYPE(Samples)

// The time left of a file send, from given progress at given times.
class TestTransferPace : public QObject
{
    Q_OBJECT
private slots:
    void remainingTime_data();
    void remainingTime();
    void durationText_data();
    void durationText();
};

void TestTransferPace::remainingTime_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<Samples>("samples");
    QTest::addColumn<qint64>("remainingBytes");
    QTest::addColumn<qint64>("ms");

    // 10 MiB at 9600 baud: 10 bits a byte, 10922.67 s, rounded up to the millisecond.
    QTest::newRow("no pace yet: the line rate")
        << 9600 << Samples{{0, 0}} << qint64(10485760) << qint64(10922667);
    QTest::newRow("under a second: still the line rate")
        << 9600 << Samples{{0, 0}, {4096, 900}} << qint64(960) << qint64(1000);
    QTest::newRow("no pace and no rate") << 0 << Samples{{0, 0}} << qint64(100) << qint64(-1);
    // A pseudo-terminal or a USB adapter runs far above its nominal rate: the pace wins.
    QTest::newRow("measured pace")
        << 9600 << Samples{{0, 0}, {100000, 1000}} << qint64(50000) << qint64(500);
    // The driver takes its buffer's worth at once; that burst leaves the window after 5 s, and
    // only the steady 960 bytes a second remain.
    QTest::newRow("opening burst forgotten") << 9600
                                             << Samples{{0, 0},
                                                        {4096, 10},
                                                        {4096 + 960 * 5, 5010},
                                                        {4096 + 960 * 6, 6010},
                                                        {4096 + 960 * 7, 7010}}
                                             << qint64(9600) << qint64(10000);
    QTest::newRow("stalled line") << 9600 << Samples{{0, 0}, {500, 100}, {500, 6000}} << qint64(10)
                                  << qint64(-1);
    QTest::newRow("done") << 9600 << Samples{{0, 0}} << qint64(0) << qint64(0);
}

void TestTransferPace::remainingTime()
{
    QFETCH(int, baud);
    QFETCH(Samples, samples);
    QFETCH(qint64, remainingBytes);
    QFETCH(qint64, ms);
    TransferPace pace(baud);
    for (const auto &sample : samples)
        pace.record(sample.first, sample.second);
    QCOMPARE(pace.remainingMs(remainingBytes), ms);
}

void TestTransferPace::durationText_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("unknown") << qint64(-1) << "--";
    QTest::newRow("nothing left") << qint64(0) << "0:00";
    QTest::newRow("part of a second counts whole") << qint64(1) << "0:01";
    QTest::newRow("minutes") << qint64(125000) << "2:05";
    QTest::newRow("hours") << qint64(10922667) << "3:02:03";
}

void TestTransferPace::durationText()
{
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QCOMPARE(TransferPace::durationText(ms), text);
}

QTEST_GUILESS_MAIN(TestTransferPace)
#include "testtransferpace.moc"
