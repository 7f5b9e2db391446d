/*
 * Table-driven checks that need no window or port. composeManualSend() and composeTimedSend() take
 * the same text, hex flag and auto-line flag and return a result code with the bytes and the shown
 * text, but their rules differ. A manual send reads typed \r\n escapes and re-spaces compact hex;
 * a timed send joins lines, leaves escapes as typed and refuses compact hex.
 * repeatIntervalForFrequency() turns a frequency in Hz into a period in milliseconds.
 */
#include "sending/sendcompose.h"

#include <QtTest>

// What the send area makes of the typed text: the bytes and the shown text of a manual or timed
// send, and the period of the timed send.
class TestSendCompose : public QObject
{
    Q_OBJECT
private slots:
    void manualSend_data();
    void manualSend();
    void timedSend_data();
    void timedSend();
    void frequency_data();
    void frequency();
};

void TestSendCompose::manualSend_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("hex");
    QTest::addColumn<bool>("autoLine");
    // The result code travels as an int, which Qt Test can store and print without the enum being
    // registered as a meta-type.
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("text") << "abc" << false << false << int(ComposedSend::Ok) << QByteArray("abc")
                          << "abc";
    QTest::newRow("typed \\r\\n escape")
        << "ab\\r\\n"
        << false << false << int(ComposedSend::Ok) << QByteArray("ab\r\n") << "ab\r\n";
    // A line end from an escape does not replace the automatic one, so the two letters are
    // followed by two CR LF pairs, six bytes in all.
    QTest::newRow("escape and auto line")
        << "ab\\r\\n"
        << false << true << int(ComposedSend::Ok) << QByteArray("ab\r\n\r\n") << "ab\r\n\r\n";
    QTest::newRow("UTF-8") << "温" << false << false << int(ComposedSend::Ok) << QByteArray("温")
                           << "温";
    QTest::newRow("spaced hex shown as typed")
        << "1F 0A 23" << true << false << int(ComposedSend::Ok) << QByteArray("\x1f\x0a\x23")
        << "1F 0A 23";
    QTest::newRow("compact hex re-spaced") << "1F0A2" << true << false << int(ComposedSend::Ok)
                                           << QByteArray("\x1f\x0a\x02") << "1F 0A 02";
    // Auto line is on here, yet a single byte is expected: no line end is added to hex data.
    QTest::newRow("single hex digit")
        << "A" << true << true << int(ComposedSend::Ok) << QByteArray("\x0a") << "A";
    QTest::newRow("invalid hex") << "1G" << true << false << int(ComposedSend::InvalidHex)
                                 << QByteArray() << QString();
    QTest::newRow("empty") << "" << false << false << int(ComposedSend::Empty) << QByteArray()
                           << QString();
}

void TestSendCompose::manualSend()
{
    QFETCH(QString, text);
    QFETCH(bool, hex);
    QFETCH(bool, autoLine);
    QFETCH(int, result);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    const ComposedSend send = composeManualSend(text, hex, autoLine);
    QCOMPARE(int(send.result), result);
    // Bytes and shown text are compared only for an accepted send; for a refused one this test
    // checks nothing but the result code.
    if (result == ComposedSend::Ok) {
        QCOMPARE(send.bytes, bytes);
        QCOMPARE(send.shownText, shown);
    }
}

void TestSendCompose::timedSend_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("hex");
    QTest::addColumn<bool>("autoLine");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("two lines joined by one blank, CR LF on bytes only")
        << "one\n  two " << false << true << int(ComposedSend::Ok) << QByteArray("one two\r\n")
        << "one two";
    QTest::newRow("escape not read")
        << "a\\r\\n"
        << false << false << int(ComposedSend::Ok) << QByteArray("a\\r\\n") << "a\\r\\n";
    // Outer white space goes and the line break becomes one blank, so the text is valid spaced hex
    // by the time it is checked.
    QTest::newRow("spaced hex") << " 01\n02 " << true << false << int(ComposedSend::Ok)
                                << QByteArray("\x01\x02") << "01 02";
    // A refusal for bad hex still returns the text to show, while the bytes stay empty.
    QTest::newRow("compact hex refused")
        << "0102" << true << false << int(ComposedSend::InvalidHex) << QByteArray() << "0102";
    QTest::newRow("blank only") << " \n " << false << false << int(ComposedSend::Empty)
                                << QByteArray() << QString();
}

void TestSendCompose::timedSend()
{
    QFETCH(QString, text);
    QFETCH(bool, hex);
    QFETCH(bool, autoLine);
    QFETCH(int, result);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    const ComposedSend send = composeTimedSend(text, hex, autoLine);
    QCOMPARE(int(send.result), result);
    QCOMPARE(send.bytes, bytes);
    // Unlike in manualSend(), bytes and text are compared for refused rows too, so their values
    // after a refusal are part of the rule.
    QCOMPARE(send.shownText, shown);
}

// The period is 1000 divided by the frequency, with the fraction cut off: 3 Hz gives 333.33 and so
// 333. Input that is not a finite number above zero and at most 1000 falls back to 1000 ms.
void TestSendCompose::frequency_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("period");
    QTest::newRow("1 Hz") << "1" << 1000;
    QTest::newRow("10 Hz") << "10" << 100;
    QTest::newRow("0.1 Hz") << "0.1" << 10000;
    QTest::newRow("3 Hz truncates") << "3" << 333;
    QTest::newRow("1000 Hz") << "1000" << 1;
    QTest::newRow("zero") << "0" << 1000;
    QTest::newRow("not a number") << "abc" << 1000;
    // Dividing would give 0.2 ms here, which truncates to 0; the upper limit keeps the period at 1
    // ms or more.
    QTest::newRow("above 1000 Hz") << "5000" << 1000;
    QTest::newRow("negative refused like zero") << "-5" << 1000;
    // QString's number parsing accepts "inf", so this row needs a check beyond the one that
    // catches "abc"; 1000 divided by it would be 0.
    QTest::newRow("not finite") << "inf" << 1000;
}

void TestSendCompose::frequency()
{
    QFETCH(QString, text);
    QFETCH(int, period);
    QCOMPARE(int(repeatIntervalForFrequency(text)), period);
}

QTEST_GUILESS_MAIN(TestSendCompose)
#include "testsendcompose.moc"
