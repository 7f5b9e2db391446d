#include "sending/appendcheck.h"

#include <QtTest>

Q_DECLARE_METATYPE(AppendCheck)

// The check appended to hexadecimal sends, and the text the receive area shows for them.
class TestAppendCheck : public QObject
{
    Q_OBJECT
private slots:
    void appendsToBytesAndShownText_data();
    void appendsToBytesAndShownText();
};

void TestAppendCheck::appendsToBytesAndShownText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<AppendCheck>("check");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QString>("shown");

    const QByteArray request("\x01\x03\x00\x00\x00\x0a", 6);
    QTest::newRow("none leaves both alone")
        << request << "01 03 00 00 00 0A" << AppendCheck::None << request << "01 03 00 00 00 0A";
    // 0x01 + 0x03 + 0x0a = 0x0e.
    QTest::newRow("sum of one byte")
        << request << "01 03 00 00 00 0A" << AppendCheck::Sum8 << request + "\x0e"
        << "01 03 00 00 00 0A 0e";
    // 0xff + 0xff + 0x03 = 0x201: only the low byte goes.
    QTest::newRow("sum wraps at 256")
        << QByteArray("\xff\xff\x03") << "FF FF 03" << AppendCheck::Sum8
        << QByteArray("\xff\xff\x03\x01") << "FF FF 03 01";
    QTest::newRow("MODBUS, low byte first")
        << request << "01 03 00 00 00 0A" << AppendCheck::Crc16Modbus << request + "\xc5\xcd"
        << "01 03 00 00 00 0A c5 cd";
    // A text typed with a trailing blank or line break gets the check right after its last pair.
    QTest::newRow("trailing white space") << QByteArray("\x01") << "01 \n"
                                          << AppendCheck::Sum8 << QByteArray("\x01\x01") << "01 01";
}

void TestAppendCheck::appendsToBytesAndShownText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, typed);
    QFETCH(AppendCheck, check);
    QFETCH(QByteArray, sent);
    QFETCH(QString, shown);
    appendCheckToHexSend(bytes, typed, check);
    QCOMPARE(bytes, sent);
    QCOMPARE(typed, shown);
}

QTEST_GUILESS_MAIN(TestAppendCheck)
#include "testappendcheck.moc"
