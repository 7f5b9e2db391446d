/*
 * Data-driven checks of the free functions that turn bytes into spaced hex text and back, judge
 * whether text is usable hex, and re-space digits typed without blanks. Each _data slot fills a
 * table, and Qt Test runs the slot of the matching name once per row, which fetches the columns
 * and compares the result. The test slots share their names with the functions under test, so the
 * calls need a leading :: to reach the free function. The last slot chains encoding, validation
 * and decoding over all 256 byte values.
 */
#include "common/verboselines.h"
#include "sending/hexconvert.h"

#include <QtTest>

class TestHexConvert : public QObject
{
    Q_OBJECT
private slots:
    void bytesToHex_data();
    void bytesToHex();
    void hexToBytes_data();
    void hexToBytes();
    void isHexValid_data();
    void isHexValid();
    void isCompactHex_data();
    void isCompactHex();
    void spaceHexPairs_data();
    void spaceHexPairs();
    void roundTripKeepsEveryByteValue();
};

void TestHexConvert::bytesToHex_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("hex");
    QTest::newRow("no bytes") << QByteArray() << QString();
    // Every pair is followed by a blank, the last one included, so n bytes give 3n characters: two
    // bytes become the six characters "1f 0a ".
    QTest::newRow("trailing blank per byte") << QByteArray("\x1f\x0a") << "1f 0a ";
    // The explicit length is needed because the data starts with a NUL; without it QByteArray
    // would stop there and be empty.
    QTest::newRow("zero and 0xff, lower case") << QByteArray("\x00\xff", 2) << "00 ff ";
}

void TestHexConvert::bytesToHex()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, hex);
    QCOMPARE(::bytesToHex(bytes), hex);
}

void TestHexConvert::hexToBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("spaced pairs") << "1F 0A 23" << QByteArray("\x1f\x0a\x23");
    QTest::newRow("upper and lower") << "aB cD" << QByteArray("\xab\xcd");
    QTest::newRow("single digit") << "A" << QByteArray("\x0a");
    QTest::newRow("empty") << "" << QByteArray();
    QTest::newRow("line breaks and runs of blanks")
        << " 01\n02 \t 03 " << QByteArray("\x01\x02\x03");
    // Unvalidated text: groups of three characters, a group that does not parse gives 0x00.
    QTest::newRow("compact text: three-digit groups give zero")
        << "1F0A23" << QByteArray("\x00\x00", 2);
    // A bad group still takes up one byte, so the groups after it keep their positions: "1G" gives
    // 0x00 and "0A" still lands at index 1.
    QTest::newRow("unparsable group gives zero") << "1G 0A" << QByteArray("\x00\x0a", 2);
    // A lenient integer parse read these as other bytes (ff, 0f f2, 00 instead of 0x00s).
    QTest::newRow("bug: sign read as negative") << "-1" << QByteArray(1, '\0');
    QTest::newRow("bug: plus and minus signs") << "+f -e 0A" << QByteArray("\x00\x00\x0a", 3);
    QTest::newRow("bug: lone letter") << "G" << QByteArray(1, '\0');
    QTest::newRow("0x prefix is no digit") << "0x" << QByteArray(1, '\0');
}

void TestHexConvert::hexToBytes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(::hexToBytes(text), bytes);
}

void TestHexConvert::isHexValid_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // True for rows refused because a two-character piece fails to parse. Rows refused for a piece
    // of the wrong length, or for holding blanks only, expect no message.
    QTest::addColumn<bool>("logsIllegal");
    QTest::newRow("spaced upper") << "1F 0A 23" << true << false;
    QTest::newRow("spaced lower") << "1f 0a 23" << true << false;
    QTest::newRow("several blanks") << "1F    0A" << true << false;
    QTest::newRow("line breaks") << "1F\n0A\r\n23" << true << false;
    QTest::newRow("empty") << "" << true << false;
    QTest::newRow("single digit") << "A" << true << false;
    QTest::newRow("bug: single letter that is no digit") << "G" << false << false;
    QTest::newRow("single blank") << " " << false << false;
    QTest::newRow("bug: blanks only") << "  " << false << false;
    QTest::newRow("bug: line breaks only") << "\n\r\n" << false << false;
    QTest::newRow("bug: signed piece") << "-1" << false << true;
    QTest::newRow("bug: signs among pairs") << "+f -e 0A" << false << true;
    QTest::newRow("0x prefix") << "0x" << false << true;
    QTest::newRow("non-ASCII digit") << QStringLiteral("１2") << false << true;
    QTest::newRow("compact is one long piece") << "1F0A23" << false << false;
    // One digit is accepted only when it is the whole text, as in the "A" row; next to another
    // piece it is refused.
    QTest::newRow("one-character piece") << "1F 0" << false << false;
    QTest::newRow("two characters that do not parse") << "1G" << false << true;
}

void TestHexConvert::isHexValid()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(bool, logsIllegal);
    const VerboseLinesOn verbose;
    // The expectation has to be registered before the call. Qt Test fails the row if the announced
    // message never arrives, so these rows also prove that it is logged.
    if (logsIllegal)
        QTest::ignoreMessage(QtDebugMsg, "input hex illegal");
    QCOMPARE(::isHexValid(text), valid);
}

void TestHexConvert::isCompactHex_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("compact");
    QTest::newRow("digits") << "1f0a23" << true;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("blank inside") << "1F 0A" << false;
    QTest::newRow("line break") << "1F\n0A" << false;
    QTest::newRow("not a digit") << "1G" << false;
}

void TestHexConvert::isCompactHex()
{
    QFETCH(QString, text);
    QFETCH(bool, compact);
    QCOMPARE(::isCompactHex(text), compact);
}

void TestHexConvert::spaceHexPairs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("spaced");
    QTest::newRow("even") << "1F0A23"
                          << "1F 0A 23";
    // The zero goes in front of the leftover digit, so a final 2 becomes 02 and not 20.
    QTest::newRow("odd last digit gets a zero") << "1F0A2"
                                                << "1F 0A 02";
    QTest::newRow("single digit") << "A"
                                  << "0A";
    // Outer blanks are dropped first, and the result has no blank at the end, unlike the output of
    // bytesToHex().
    QTest::newRow("surrounding blanks") << "  1F0A  "
                                        << "1F 0A";
}

void TestHexConvert::spaceHexPairs()
{
    QFETCH(QString, text);
    QFETCH(QString, spaced);
    QCOMPARE(::spaceHexPairs(text), spaced);
}

void TestHexConvert::roundTripKeepsEveryByteValue()
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    // The text is 768 characters long and ends in a blank, so both validation and decoding must
    // put up with that trailing separator.
    const QString hex = ::bytesToHex(all);
    QVERIFY(::isHexValid(hex));
    QCOMPARE(::hexToBytes(hex), all);
}

QTEST_GUILESS_MAIN(TestHexConvert)
#include "testhexconvert.moc"
