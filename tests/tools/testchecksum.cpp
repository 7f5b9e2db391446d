#include "tools/checksum.h"
#include "tools/crc.h"

#include <QtTest>

Q_DECLARE_METATYPE(ChecksumMode)
Q_DECLARE_METATYPE(CrcKind)

class TestChecksum : public QObject
{
    Q_OBJECT
private slots:
    void checksumText_data();
    void checksumText();
    void crcMatchesTheCatalogue_data();
    void crcMatchesTheCatalogue();
    void modbusCheckGoesLowByteFirst();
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
    QTest::newRow("xor of high bytes")
        << QByteArray("\x12\x34\xd6") << ChecksumMode::Xor << 0 << "0xf0";
    // The exclusive or always shows one byte, whatever the list says.
    QTest::newRow("xor ignores the byte count")
        << QByteArray("\xab") << ChecksumMode::Xor << 3 << "0xab";
}

void TestChecksum::checksumText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(ChecksumMode, mode);
    QFETCH(int, byteCountIndex);
    QFETCH(QString, text);
    QCOMPARE(::checksumText(checksumOf(bytes, mode), mode, byteCountIndex), text);
}

void TestChecksum::crcMatchesTheCatalogue_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<CrcKind>("kind");
    QTest::addColumn<uint>("crc");
    QTest::addColumn<QString>("text");

    // The catalogue's check values: the CRC of the nine ASCII digits "123456789".
    const QByteArray digits("123456789");
    QTest::newRow("check CRC-16/MODBUS") << digits << CrcKind::Crc16Modbus << 0x4B37u << "0x4b37";
    QTest::newRow("check CRC-16/CCITT-FALSE")
        << digits << CrcKind::Crc16CcittFalse << 0x29B1u << "0x29b1";
    QTest::newRow("check CRC-8") << digits << CrcKind::Crc8 << 0xF4u << "0xf4";
    QTest::newRow("check CRC-32") << digits << CrcKind::Crc32 << 0xCBF43926u << "0xcbf43926";
    // No data leaves the initial value (after the final xor): a wrong init shows here first.
    QTest::newRow("empty MODBUS") << QByteArray() << CrcKind::Crc16Modbus << 0xFFFFu << "0xffff";
    QTest::newRow("empty CRC-8") << QByteArray() << CrcKind::Crc8 << 0x00u << "0x00";
    QTest::newRow("empty CRC-32") << QByteArray() << CrcKind::Crc32 << 0x0u << "0x00000000";
    // Bytes above 0x7f must enter as 128..255, and leading zeros of the value stay in the text.
    QTest::newRow("high byte CRC-8") << QByteArray("\xff") << CrcKind::Crc8 << 0xF3u << "0xf3";
    QTest::newRow("leading zero CCITT-FALSE")
        << QByteArray("\xff\x01") << CrcKind::Crc16CcittFalse << 0x0ED1u << "0x0ed1";
    QTest::newRow("leading zero CRC-32")
        << QByteArray("\xfe\x32") << CrcKind::Crc32 << 0x03318F4Cu << "0x03318f4c";
}

void TestChecksum::crcMatchesTheCatalogue()
{
    QFETCH(QByteArray, bytes);
    QFETCH(CrcKind, kind);
    QFETCH(uint, crc);
    QFETCH(QString, text);
    QCOMPARE(uint(crcOf(bytes, kind)), crc);
    QCOMPARE(crcText(crcOf(bytes, kind), kind), text);
}

void TestChecksum::modbusCheckGoesLowByteFirst()
{
    // Read 10 holding registers from unit 1: the request every MODBUS manual shows, ending C5 CD.
    QCOMPARE(modbusCrcBytes(QByteArray("\x01\x03\x00\x00\x00\x0a", 6)), QByteArray("\xc5\xcd", 2));
    QCOMPARE(modbusCrcBytes("123456789"), QByteArray("\x37\x4b", 2));
}

QTEST_GUILESS_MAIN(TestChecksum)
#include "testchecksum.moc"
