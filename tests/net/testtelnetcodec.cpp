/*
 * Feeds byte strings through the telnet codec in three directions: wire bytes to data and events,
 * data to wire bytes, and typed requests to complete messages. Each slot ending in _data fills a
 * table, and Qt Test runs the slot of the same name without that ending once for each row,
 * fetching columns by name. Decoding needs an object, because a sequence may be cut between two
 * calls and the rest must be understood later. Encoding and the message builders are static and
 * depend only on their arguments.
 */
#include "net/telnetcodec.h"

#include <QtTest>

using T = TelnetCodec;

// The telnet layer byte by byte: what is data, what is a command, and what goes on the wire.
class TestTelnetCodec : public QObject
{
    Q_OBJECT
private slots:
    void decodeSplitsDataFromCommands_data();
    void decodeSplitsDataFromCommands();
    void everyByteValueSurvivesTheRoundTrip();
    void encodeEscapes_data();
    void encodeEscapes();
    void comPortMessages_data();
    void comPortMessages();
};

namespace {

// fromHex skips characters that are not hex digits, so a space inside a row such as "ffffffff
// fff0" only groups the bytes for the reader.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// One line per event, so a failing row prints what was read.
QStringList describe(const QList<T::Event> &events)
{
    QStringList lines;
    for (const T::Event &e : events) {
        switch (e.kind) {
        case T::Event::Negotiation:
            // Verb and option print in decimal: the wire bytes ff fd 2c become "253 44".
            lines << QStringLiteral("%1 %2").arg(e.verb).arg(e.option);
            break;
        case T::Event::Subnegotiation:
            // The option is decimal but the payload is hex, so "SB 44 65" means option 44 followed
            // by payload byte 0x65. An empty payload leaves a trailing space, which the expected
            // text of the empty row must contain.
            lines << QStringLiteral("SB %1 %2").arg(e.option).arg(QString(e.payload.toHex(' ')));
            break;
        case T::Event::Other:
            lines << QStringLiteral("CMD %1").arg(e.verb);
            break;
        }
    }
    return lines;
}

} // namespace

void TestTelnetCodec::decodeSplitsDataFromCommands_data()
{
    // The names and types here must agree with the QFETCH lines of the test, and each row must
    // supply its values in this order.
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<bool>("binary");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("events");

    QTest::newRow("plain data") << QByteArray("hello\r\n") << true << QByteArray("hello\r\n")
                                << QStringList();
    QTest::newRow("IAC IAC is one 0xFF")
        << hex("41ffff42") << true << hex("41ff42") << QStringList();
    // Eight bytes on the wire make four data bytes: pairs are consumed from the left, and the
    // second half of one pair must not open the next.
    QTest::newRow("four 0xFF in a row")
        << hex("ffffffffffffffff") << true << hex("ffffffff") << QStringList();
    // Both commands vanish from the data, so the bytes around them join up as "AB".
    QTest::newRow("negotiation amid data")
        << hex("41fffd2c42fffb00") << true << QByteArray("AB") << QStringList{"253 44", "251 0"};
    // The last command ends the input, so it has to be reported without waiting for a further
    // byte.
    QTest::newRow("two-byte commands are not data")
        << hex("41fff142fff9fff3") << true << QByteArray("AB")
        << QStringList{"CMD 241", "CMD 249", "CMD 243"};
    // The server's answer to SET-BAUDRATE 115200.
    QTest::newRow("sub-negotiation stripped and parsed")
        << hex("41fffa2c650001c200fff042") << true << QByteArray("AB")
        << QStringList{"SB 44 65 00 01 c2 00"};
    // The payload value is 00 00 ff ff once each doubled 0xFF is halved. The single 0xFF before f0
    // is then the real end marker.
    QTest::newRow("0xFF doubled inside a sub-negotiation")
        << hex("fffa2c650000ffffffff fff0") << true << QByteArray()
        << QStringList{"SB 44 65 00 00 ff ff"};
    QTest::newRow("empty sub-negotiation")
        << hex("fffa2cfff0") << true << QByteArray() << QStringList{"SB 44 "};
    // A peer that forgot IAC SE: the command that follows ends the sub-negotiation.
    QTest::newRow("sub-negotiation cut by a command")
        << hex("fffa2c6a01fffd0341") << true << QByteArray("A")
        << QStringList{"SB 44 6a 01", "253 3"};
    // In NVT mode only the NUL after a CR is dropped; CR LF passes through as two bytes.
    QTest::newRow("NVT: CR NUL is a carriage return")
        << hex("410d00420d0a") << false << hex("410d420d0a") << QStringList();
    QTest::newRow("binary: CR NUL is two bytes")
        << hex("410d0042") << true << hex("410d0042") << QStringList();
    // The escaped 0xFF is the byte that follows the CR, so the later 0x00 is ordinary data and has
    // to stay.
    QTest::newRow("NVT: CR then IAC IAC")
        << hex("0dffff00") << false << hex("0dff00") << QStringList();
}

void TestTelnetCodec::decodeSplitsDataFromCommands()
{
    QFETCH(QByteArray, wire);
    QFETCH(bool, binary);
    QFETCH(QByteArray, data);
    QFETCH(QStringList, events);

    // Whole, and then one byte per read: a sequence cut anywhere reads the same.
    for (int piece : {int(wire.size()), 1}) {
        // A new codec for each pass keeps a sequence left half read by one pass from leaking into
        // the next.
        TelnetCodec codec;
        // Set before the first byte is decoded, because it decides whether a NUL after CR is
        // dropped.
        codec.setPeerBinary(binary);
        // Both outputs collect over the whole loop, so decode has to append to them rather than
        // replace what earlier pieces gave.
        QByteArray gotData;
        QList<T::Event> gotEvents;
        for (int at = 0; at < wire.size(); at += piece)
            codec.decode(wire.mid(at, piece), &gotData, &gotEvents);
        QCOMPARE(gotData.toHex(' '), data.toHex(' '));
        QCOMPARE(describe(gotEvents), events);
    }
}

void TestTelnetCodec::everyByteValueSurvivesTheRoundTrip()
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    all += all; // CR before CR NUL LF and 0xFF before 0xFF, too
    for (bool binary : {true, false}) {
        // The 512 bytes hold two 0xFF and two CR not followed by LF, so the wire has 514 bytes in
        // binary mode and 516 in NVT mode.
        const QByteArray wire = T::encode(all, binary);
        // Pieces of seven also cut inside a pair: in NVT mode the first CR sits at offset 13 and
        // its NUL at 14, in different pieces.
        for (int piece : {int(wire.size()), 1, 7}) {
            TelnetCodec codec;
            codec.setPeerBinary(binary);
            QByteArray data;
            QList<T::Event> events;
            for (int at = 0; at < wire.size(); at += piece)
                codec.decode(wire.mid(at, piece), &data, &events);
            QCOMPARE(data.toHex(), all.toHex());
            // An 0xFF left undoubled by encode would be read as the start of a command and show up
            // here.
            QVERIFY(events.isEmpty());
        }
    }
}

void TestTelnetCodec::encodeEscapes_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("binary");
    QTest::addColumn<QByteArray>("wire");

    QTest::newRow("nothing to escape") << QByteArray("ab\r\n") << true << QByteArray("ab\r\n");
    QTest::newRow("0xFF doubled") << hex("41ff42") << true << hex("41ffff42");
    QTest::newRow("0xFF at both ends") << hex("ff00ff") << true << hex("ffff00ffff");
    QTest::newRow("binary: lone CR untouched") << hex("0d41") << true << hex("0d41");
    QTest::newRow("NVT: lone CR gets NUL") << hex("0d41") << false << hex("0d0041");
    QTest::newRow("NVT: CR LF untouched") << hex("0d0a") << false << hex("0d0a");
    // encode sees one buffer only and cannot know what the next call brings, so a CR in last place
    // is completed with NUL at once.
    QTest::newRow("NVT: CR at the end gets NUL") << hex("410d") << false << hex("410d00");
    QTest::newRow("empty") << QByteArray() << true << QByteArray();
}

void TestTelnetCodec::encodeEscapes()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, binary);
    QFETCH(QByteArray, wire);
    QCOMPARE(T::encode(data, binary).toHex(' '), wire.toHex(' '));
}

void TestTelnetCodec::comPortMessages_data()
{
    // The builders run while the table is being filled; the test itself only compares two finished
    // byte arrays.
    QTest::addColumn<QByteArray>("built");
    QTest::addColumn<QByteArray>("wire");

    // IAC SB COM-PORT-OPTION <command> <value> IAC SE
    QTest::newRow("SET-BAUDRATE 9600") << T::setBaudRate(9600) << hex("fffa2c0100002580fff0");
    // The rate travels as four bytes, high byte first: 921600 is 0x000e1000.
    QTest::newRow("SET-BAUDRATE 921600") << T::setBaudRate(921600) << hex("fffa2c01000e1000fff0");
    // 65535 is 00 00 ff ff, and only the value bytes are doubled; the 0xFF that open and close the
    // message stay single.
    QTest::newRow("SET-BAUDRATE with 0xFF bytes doubled")
        << T::setBaudRate(65535) << hex("fffa2c010000ffffffff fff0");
    QTest::newRow("SET-DATASIZE 7") << T::setDataSize(7) << hex("fffa2c0207fff0");
    QTest::newRow("SET-PARITY none") << T::setParity(T::ParityNone) << hex("fffa2c0301fff0");
    QTest::newRow("SET-PARITY odd") << T::setParity(T::ParityOdd) << hex("fffa2c0302fff0");
    QTest::newRow("SET-PARITY even") << T::setParity(T::ParityEven) << hex("fffa2c0303fff0");
    QTest::newRow("SET-PARITY mark") << T::setParity(T::ParityMark) << hex("fffa2c0304fff0");
    QTest::newRow("SET-PARITY space") << T::setParity(T::ParitySpace) << hex("fffa2c0305fff0");
    QTest::newRow("SET-STOPSIZE 1") << T::setStopSize(T::StopOne) << hex("fffa2c0401fff0");
    QTest::newRow("SET-STOPSIZE 2") << T::setStopSize(T::StopTwo) << hex("fffa2c0402fff0");
    // The wire value is a code, not a count: 1.5 stop bits is 3, after 2 for two stop bits.
    QTest::newRow("SET-STOPSIZE 1.5") << T::setStopSize(T::StopOneAndHalf) << hex("fffa2c0403fff0");
    QTest::newRow("SET-CONTROL no flow control")
        << T::setControl(T::ControlNoFlow) << hex("fffa2c0501fff0");
    QTest::newRow("SET-CONTROL XON/XOFF")
        << T::setControl(T::ControlXonXoff) << hex("fffa2c0502fff0");
    QTest::newRow("SET-CONTROL hardware flow")
        << T::setControl(T::ControlHardwareFlow) << hex("fffa2c0503fff0");
    QTest::newRow("SET-CONTROL BREAK on")
        << T::setControl(T::ControlBreakOn) << hex("fffa2c0505fff0");
    QTest::newRow("SET-CONTROL BREAK off")
        << T::setControl(T::ControlBreakOff) << hex("fffa2c0506fff0");
    QTest::newRow("SET-CONTROL DTR on") << T::setControl(T::ControlDtrOn) << hex("fffa2c0508fff0");
    QTest::newRow("SET-CONTROL DTR off")
        << T::setControl(T::ControlDtrOff) << hex("fffa2c0509fff0");
    QTest::newRow("SET-CONTROL RTS on") << T::setControl(T::ControlRtsOn) << hex("fffa2c050bfff0");
    QTest::newRow("SET-CONTROL RTS off")
        << T::setControl(T::ControlRtsOff) << hex("fffa2c050cfff0");
    QTest::newRow("PURGE-DATA both") << T::purgeData(T::PurgeBoth) << hex("fffa2c0c03fff0");
    // A negotiation is just three bytes, with no closing ff f0.
    QTest::newRow("WILL COM-PORT-OPTION")
        << T::negotiation(T::WILL, T::ComPortOption) << hex("fffb2c");
}

void TestTelnetCodec::comPortMessages()
{
    QFETCH(QByteArray, built);
    QFETCH(QByteArray, wire);
    QCOMPARE(built.toHex(' '), wire.toHex(' '));
}

QTEST_GUILESS_MAIN(TestTelnetCodec)
#include "testtelnetcodec.moc"
