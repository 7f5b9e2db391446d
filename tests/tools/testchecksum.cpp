#include "tools/checksum.h"

#include <QtTest>

Q_DECLARE_METATYPE(ChecksumMode)

class TestChecksum : public QObject
{
    Q_OBJECT
private slots:
    void checksumText_data();
    void checksumText();
};

void TestChecksum::checksumText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<ChecksumMode>("mode");
    QTest::addColumn<int>("byteCountIndex");
    QTest::addColumn<QString>("text");

    const QByteArray ffTwice("\xff\xff", 2);
    const QByteArray ff300(300, '\xff');
    QTest::newRow("empty sum") << QByteArray() << ChecksumMode::Sum << 0 << "0x00";
    QTest::newRow("empty xor") << QByteArray() << ChecksumMode::Xor << 0 << "0x00";
    QTest::newRow("sum, one byte")
        << QByteArray("\x01\x02\x03") << ChecksumMode::Sum << 0 << "0x06";
    QTest::newRow("xor cancels") << QByteArray("\x01\x02\x03") << ChecksumMode::Xor << 0 << "0x00";
    // Bytes above 0x7f must count as 128..255, not as negative chars.
    QTest::newRow("high bytes, one byte") << ffTwice << ChecksumMode::Sum << 0 << "0xfe";
    QTest::newRow("high bytes, two bytes") << ffTwice << ChecksumMode::Sum << 1 << "0x01fe";
    QTest::newRow("high bytes, three bytes") << ffTwice << ChecksumMode::Sum << 2 << "0x0001fe";
    QTest::newRow("high bytes, four bytes") << ffTwice << ChecksumMode::Sum << 3 << "0x000001fe";
    // 300 * 255 = 76500 needs more than 16 bits: a narrow accumulator shows in the 4-byte row.
    QTest::newRow("76500, two bytes") << ff300 << ChecksumMode::Sum << 1 << "0x2ad4";
    QTest::newRow("76500, four bytes") << ff300 << ChecksumMode::Sum << 3 << "0x00012ad4";
    QTest::newRow("sum without a byte count") << ffTwice << ChecksumMode::Sum << -1 << "";
    QTest::newRow("sum, index past the list") << ffTwice << ChecksumMode::Sum << 4 << "";
    QTest::newRow("xor of high bytes") << QByteArray("\x12\x34\xd6") << ChecksumMode::Xor << 0
                                       << "0xf0";
    // The exclusive or always shows one byte, whatever the list says.
    QTest::newRow("xor ignores the byte count") << QByteArray("\xab") << ChecksumMode::Xor << 3
                                                << "0xab";
}

void TestChecksum::checksumText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(ChecksumMode, mode);
    QFETCH(int, byteCountIndex);
    QFETCH(QString, text);
    QCOMPARE(::checksumText(checksumOf(bytes, mode), mode, byteCountIndex), text);
}

QTEST_GUILESS_MAIN(TestChecksum)
#include "testchecksum.moc"
