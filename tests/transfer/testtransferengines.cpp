/*
 * Exercises the transfer code inside the test process, with no serial line and no lrzsz. The first
 * tests call the helpers directly: checksums, names for received files, detection of a ZMODEM
 * start, and the codec. The later ones run whole engines against a scripted far side: the harness
 * catches each write, records it, confirms it to the engine and queues the scripted reply, which
 * the event loop then feeds back. A test sets the script first, runs the engine until it reports
 * its end or time runs out, and then checks the stored result and the recorded bytes.
 */
#include "transfer/receivedfile.h"
#include "transfer/transfercrc.h"
#include "transfer/xymodem.h"
#include "transfer/zmodem.h"
#include "transfer/zmodemcodec.h"

#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using namespace zmodem;

// QTest stores data columns as QVariant, so the types used in addColumn() and QFETCH need a
// metatype.
Q_DECLARE_METATYPE(ZmodemStart)
Q_DECLARE_METATYPE(TransferError)

namespace {

/**
 * Plays the far side by hand: answers each write of the engine (later, as a line would), and
 * records what the engine wrote and how it ended.
 */
struct Harness
{
    // The engine is borrowed and must outlive its use here. The connections capture this, so a
    // harness must not be copied or moved and has to stay alive while the engine runs. The
    // constructor also replaces the engine's timing: a test that wants other values must set them
    // after building the harness and before starting the engine.
    explicit Harness(TransferEngine *e) : engine(e)
    {
        TransferTiming t;
        t.startMs = 400;
        t.startRetryMs = 40;
        t.replyMs = 40;
        t.purgeMs = 5;
        t.retryLimit = 4;
        engine->setTiming(t);
        // The bytes are confirmed within the signal itself, so the engine sees an instant line
        // with no backlog. Recording comes first, so written already holds this chunk when the
        // answer is worked out.
        QObject::connect(engine, &TransferEngine::write, [this](const QByteArray &bytes) {
            written += bytes;
            engine->bytesWritten(bytes.size());
            if (answer) {
                // The reply is queued and not fed here, because feeding it now would re-enter the
                // engine in the middle of its own write, and would nest deeper with each reply
                // that draws another write. With the engine as context object, a reply still
                // waiting is dropped when the engine is destroyed.
                const QByteArray reply = answer(bytes);
                if (!reply.isEmpty())
                    QMetaObject::invokeMethod(
                        engine, [this, reply] { engine->feed(reply); }, Qt::QueuedConnection);
            }
        });
        QObject::connect(engine, &TransferEngine::finished, [this](const TransferResult &r) {
            result = r;
            ended = true;
        });
    }
    // Returns whether the engine ended within ms. The greeting is fed straight after the start,
    // for engines that wait for the far side to speak first, such as an XMODEM sender waiting for
    // "C"; it does not pass through answer.
    bool run(const QByteArray &greeting = QByteArray(), int ms = 5000)
    {
        engine->start();
        if (!greeting.isEmpty())
            engine->feed(greeting);
        QElapsedTimer wait;
        wait.start();
        // Each lap runs an event loop for about 10 ms, which is where the engine's timers fire and
        // the queued replies arrive. A plain sleep would deliver neither, and the engine would
        // never end.
        while (!ended && wait.elapsed() < ms) {
            QEventLoop loop;
            QTimer::singleShot(10, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return ended;
    }

    TransferEngine *engine;
    // Called once for each write with just that chunk. An empty reply means silence, and with no
    // function set the harness only records.
    std::function<QByteArray(const QByteArray &)> answer;
    QByteArray written;
    // Holds something meaningful only once ended is true.
    TransferResult result;
    bool ended = false;
};

// The file is flushed and closed as f goes out of scope, so its whole content is on disk when the
// path is returned. A second call for the same directory overwrites the first file.
QString makeFile(const QString &dir, int size)
{
    const QString path = QDir(dir).filePath("fw.bin");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray(size, 'x'));
    return path;
}

// Builds ZMODEM hex headers both for the scripted replies and for the answers expected from an
// engine.
QByteArray hex(uint8_t type, uint32_t position)
{
    return Encoder::hexHeader(Header::at(type, position));
}

// Two CAN bytes, the cancel of XMODEM and YMODEM. The ZMODEM cases use a run of five, because
// there the same byte is ZDLE and a single one merely starts an escape.
const QByteArray CANCEL(2, '\x18');

} // namespace

class TestTransferEngines : public QObject
{
    Q_OBJECT
private slots:
    void checksMatchTheCatalogue();
    void safeReceivedName_data();
    void safeReceivedName();
    void receivedFileNeverReplaces();
    void detectsZmodemStart_data();
    void detectsZmodemStart();
    void watchFindsStartSplitAnywhere();
    void subpacketsRoundTrip_data();
    void subpacketsRoundTrip();
    void readerRejectsDamageAndSeesAbort();
    void deadLineTimesOut_data();
    void deadLineTimesOut();
    void nakStormGivesUp_data();
    void nakStormGivesUp();
    void farSideCancel_data();
    void farSideCancel();
    void zmodemReceiverAsksAgainAtOnce_data();
    void zmodemReceiverAsksAgainAtOnce();
};

void TestTransferEngines::checksMatchTheCatalogue()
{
    // The catalogue's check values of "123456789".
    const QByteArray check("123456789");
    QCOMPARE(crc16Xmodem(check.constData(), check.size()), uint16_t(0x31C3));
    QCOMPARE(crc32Of(check), 0xCBF43926u);
}

void TestTransferEngines::safeReceivedName_data()
{
    QTest::addColumn<QByteArray>("announced");
    QTest::addColumn<QString>("stored");

    QTest::newRow("plain") << QByteArray("fw.bin") << "fw.bin";
    QTest::newRow("parent folders") << QByteArray("../../etc/passwd") << "passwd";
    QTest::newRow("backslashes") << QByteArray("..\\..\\boot.ini") << "boot.ini";
    QTest::newRow("drive and path") << QByteArray("C:\\fw\\app.hex") << "app.hex";
    QTest::newRow("drive only") << QByteArray("D:app.hex") << "app.hex";
    QTest::newRow("absolute") << QByteArray("/usr/bin/fw") << "fw";
    // Names of which nothing usable remains, such as "..", "a/." and "dir/", all fall back to one
    // fixed name, so a received file always gets one.
    QTest::newRow("dot dot") << QByteArray("..") << "received";
    QTest::newRow("dot") << QByteArray("a/.") << "received";
    QTest::newRow("empty") << QByteArray() << "received";
    QTest::newRow("folder only") << QByteArray("dir/") << "received";
    // The literal is split because a hex escape takes every hex digit that follows, and "\x01b"
    // would become one character. Each of the three control characters turns into one underscore,
    // while the printable "[2J" stays.
    QTest::newRow("control characters") << QByteArray("a\x01"
                                                      "b\nc\x1b[2J")
                                        << "a_b_c_[2J";
    QTest::newRow("windows forbidden") << QByteArray("a<b>c|d?.txt") << "a_b_c_d_.txt";
    QTest::newRow("trailing dots and spaces") << QByteArray("name. . ") << "name";
    // Windows reserves COM1 as a device name even with an extension, so the name gets a prefix.
    QTest::newRow("device name") << QByteArray("COM1.txt") << "_COM1.txt";
    QTest::newRow("utf-8") << QByteArray("固件.bin") << QString::fromUtf8("固件.bin");
}

void TestTransferEngines::safeReceivedName()
{
    QFETCH(QByteArray, announced);
    QFETCH(QString, stored);
    // The leading :: is needed: inside this class the plain name means the test slot, which hides
    // the function under test.
    QCOMPARE(::safeReceivedName(announced), stored);
}

void TestTransferEngines::receivedFileNeverReplaces()
{
    QTemporaryDir dir;
    QFile old(dir.filePath("fw.bin"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();

    ReceivedFile file;
    // fw.bin is taken, so the next free name, "fw (1).bin", is chosen at opening and the data goes
    // to that name with ".part" added.
    QVERIFY(file.open(dir.path(), "fw.bin"));
    QVERIFY(QFileInfo::exists(dir.filePath("fw (1).bin.part")));
    // A file of the final name appears while the transfer runs.
    QFile racing(dir.filePath("fw (1).bin"));
    QVERIFY(racing.open(QIODevice::WriteOnly));
    racing.close();
    QVERIFY(file.write("new", 3));
    // The final name is checked again at commit. "fw (1).bin" was free at opening but has appeared
    // since, so the file becomes "fw (2).bin" and the newcomer stays untouched.
    QCOMPARE(file.commit(), dir.filePath("fw (2).bin"));
    // The exact list also shows that no ".part" file is left after a commit.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
             (QStringList{"fw (1).bin", "fw (2).bin", "fw.bin"}));

    // Incomplete: kept as ".part" when it has bytes, gone when it has none.
    ReceivedFile some, none;
    QVERIFY(some.open(dir.path(), "x"));
    QVERIFY(none.open(dir.path(), "y"));
    QVERIFY(some.write("abc", 3));
    // abandon() returns the path of what it kept, or an empty string when it removed the file.
    QCOMPARE(some.abandon(), dir.filePath("x.part"));
    QCOMPARE(none.abandon(), QString());
    QVERIFY(!QFileInfo::exists(dir.filePath("y.part")));
}

void TestTransferEngines::detectsZmodemStart_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<ZmodemStart>("start");

    // "B00" announces a hex header of type 0, ZRQINIT, by which a sender opens; type 1, ZRINIT,
    // comes from a receiver. The literals are split after \x18 because the B would otherwise count
    // as another hex digit of the escape.
    QTest::newRow("sender after rz") << QByteArray("rz\r**\x18"
                                                   "B00000000000000\r\x8a\x11")
                                     << ZmodemStart::DeviceSends;
    QTest::newRow("receiver") << hex(ZRINIT, 0) << ZmodemStart::DeviceReceives;
    QTest::newRow("among text") << QByteArray("$ sz fw\r\n**\x18"
                                              "B00")
                                << ZmodemStart::DeviceSends;
    // Only one of the two type digits is there, so neither start can be told yet.
    QTest::newRow("cut short") << QByteArray("**\x18"
                                             "B0")
                               << ZmodemStart::None;
    QTest::newRow("no ZDLE") << QByteArray("**B00") << ZmodemStart::None;
    // A well-formed header of another type is no start: ZFIN ends a session.
    QTest::newRow("other frame") << hex(ZFIN, 0) << ZmodemStart::None;
    QTest::newRow("text") << QByteArray("U-Boot> loady") << ZmodemStart::None;
    // The search must go on after false beginnings. Here a lone ZDLE, then a single star with an
    // unfinished "B2", stand before the real "**", ZDLE, "B01".
    QTest::newRow("after stray ZDLEs") << QByteArray("\x18x\x18*\x18"
                                                     "B2**\x18"
                                                     "B01")
                                       << ZmodemStart::DeviceReceives;
    QTest::newRow("ZDLE first") << QByteArray("\x18"
                                              "B00")
                                << ZmodemStart::None;
}

void TestTransferEngines::detectsZmodemStart()
{
    QFETCH(QByteArray, bytes);
    QFETCH(ZmodemStart, start);
    QCOMPARE(detectZmodemStart(bytes), start);
}

void TestTransferEngines::watchFindsStartSplitAnywhere()
{
    // A sender's start after some text, cut into two frames at every place, and into single
    // bytes: found once, in the frame that completes it.
    const QByteArray stream("$ sz fw\r\n**\x18"
                            "B00000000000000\r\x8a\x11");
    // "B00" begins at index 12, so complete is 15. A cut at 15 puts the whole mark into the first
    // frame; a cut at 14 leaves its last digit for the second, which must then report it.
    const int complete = stream.indexOf("B00") + 3;
    for (int cut = 0; cut <= stream.size(); ++cut) {
        // The watch remembers the end of earlier frames, so every cut needs a new one. Otherwise
        // bytes of the previous round could complete a mark in this one.
        ZmodemStartWatch watch;
        QCOMPARE(watch.look("text before"), ZmodemStart::None);
        const ZmodemStart first = watch.look(stream.left(cut));
        const ZmodemStart second = watch.look(stream.mid(cut));
        QCOMPARE(first, cut >= complete ? ZmodemStart::DeviceSends : ZmodemStart::None);
        // When the first frame was enough, the second holds only the rest of the same header and
        // must not report the start again.
        QCOMPARE(second, cut >= complete ? ZmodemStart::None : ZmodemStart::DeviceSends);
    }
    // With single bytes no look() ever sees more than one character of the mark, so finding it
    // rests wholly on what the watch remembers.
    ZmodemStartWatch watch;
    int found = 0;
    for (char byte : stream)
        found += watch.look(QByteArray(1, byte)) == ZmodemStart::DeviceSends ? 1 : 0;
    QCOMPARE(found, 1);
}

void TestTransferEngines::subpacketsRoundTrip_data()
{
    QTest::addColumn<bool>("crc32");
    QTest::addColumn<bool>("escapeControls");
    QTest::newRow("crc-16") << false << false;
    QTest::newRow("crc-32") << true << false;
    QTest::newRow("crc-32, controls escaped") << true << true;
}

void TestTransferEngines::subpacketsRoundTrip()
{
    QFETCH(bool, crc32);
    QFETCH(bool, escapeControls);

    // Every byte value, "@\r" (escaped for packet networks) and runs of ZDLE.
    QByteArray data;
    for (int i = 0; i < 256; ++i)
        data.append(char(i));
    // The length is given so that these 8 bytes follow the 256 above, 264 in all.
    data += QByteArray("@\r\x18\x18\x18\x18\x18\x18", 8);

    Encoder encoder;
    encoder.setEscapeControls(escapeControls);
    // The stream is one ZDATA frame of two sub-packets and then a ZEOF header. ZCRCG says that
    // more of the frame follows, ZCRCE that the frame ends and a header comes next. ZEOF carries
    // the position after the data: 123456 + 264 + 17 = 123737.
    QByteArray wire = encoder.binaryHeader(Header::at(ZDATA, 123456), crc32);
    encoder.appendSubpacket(wire, data.constData(), data.size(), ZCRCG, crc32);
    encoder.appendSubpacket(wire, data.constData(), 17, ZCRCE, crc32);
    wire += Encoder::hexHeader(Header::at(ZEOF, 123456 + 256 + 8 + 17));
    // Two ZDLE bytes must never stand side by side, even for the run of six in the data. Five in a
    // row would read as the abort sequence.
    QVERIFY(!wire.contains(QByteArray(2, '\x18')));
    // XON, XOFF, both with the high bit set, and DLE may not travel bare, since the line could act
    // on them. XON is exempt because the hex ZEOF header ends with one of its own.
    for (char c : {'\x11', '\x13', '\x91', '\x93', '\x10'})
        QVERIFY(!wire.mid(3).contains(c) || c == '\x11');
    // Flow control the line inserts is not data.
    wire.insert(wire.size() / 2, '\x13');

    Reader reader;
    // next() reads from pos and moves it past what it used, so successive calls walk through the
    // buffer and stop after each event.
    int pos = 0;
    QCOMPARE(reader.next(wire.constData(), wire.size(), pos), Reader::GotHeader);
    QCOMPARE(int(reader.header.type), int(ZDATA));
    QCOMPARE(reader.header.position(), 123456u);
    QCOMPARE(reader.header.format, crc32 ? ZBIN32 : ZBIN);
    // What follows a ZDATA header is sub-packets and not another header, and the reader relies on
    // its caller to say so before the next read.
    reader.expectSubpackets();
    // Byte by byte: a frame may arrive in any pieces.
    QList<QByteArray> packets;
    Reader::Event event = Reader::NeedMore;
    // The length passed is pos + 1, so each call can see a single new byte. Anything half read,
    // such as an escape or a CRC, has to survive inside the reader between calls.
    while (pos < wire.size()) {
        event = reader.next(wire.constData(), pos + 1, pos);
        if (event == Reader::GotSubpacket)
            packets << reader.payload;
        else if (event != Reader::NeedMore)
            break;
    }
    // The loop was left by its break, on the ZEOF header. After ZCRCE the reader went back to
    // looking for headers by itself, as nothing here told it to.
    QCOMPARE(int(event), int(Reader::GotHeader));
    QCOMPARE(packets.size(), 2);
    QCOMPARE(packets, (QList<QByteArray>{data, data.left(17)}));
    QCOMPARE(int(reader.header.type), int(ZEOF));
    QCOMPARE(reader.end, ZCRCE);
}

void TestTransferEngines::readerRejectsDamageAndSeesAbort()
{
    Encoder encoder;
    QByteArray wire = encoder.binaryHeader(Header::at(ZDATA, 0), true);
    const QByteArray data(100, 'd');
    encoder.appendSubpacket(wire, data.constData(), data.size(), ZCRCW, true);
    QByteArray damaged = wire;
    // The end mark and the CRC-32 after the data take fewer than 20 bytes, so this turns one of
    // the 100 data bytes from d into e and leaves the framing intact. Only the CRC can reveal it.
    damaged[wire.size() - 20] = 'e';

    Reader reader;
    int pos = 0;
    QCOMPARE(reader.next(damaged.constData(), damaged.size(), pos), Reader::GotHeader);
    reader.expectSubpackets();
    QCOMPARE(reader.next(damaged.constData(), damaged.size(), pos), Reader::BadSubpacket);

    QByteArray badHeader = Encoder::hexHeader(Header::at(ZRPOS, 5));
    // After "**", ZDLE, "B" and two type digits, index 6 is the first digit of the position's low
    // byte. "05" becomes "75", still valid hex, so the header fails on its CRC alone. The same
    // reader is used on purpose: a bad sub-packet must not stop it from reading the next header.
    badHeader[6] = '7';
    pos = 0;
    QCOMPARE(reader.next(badHeader.constData(), badHeader.size(), pos), Reader::BadHeader);

    // The two letters in front show that an abort is recognised in the middle of other input.
    const QByteArray abort = QByteArray("xx") + QByteArray(5, '\x18');
    pos = 0;
    QCOMPARE(reader.next(abort.constData(), abort.size(), pos), Reader::Aborted);
}

void TestTransferEngines::deadLineTimesOut_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QByteArray>("greeting");
    QTest::newRow("xmodem sender, no receiver") << 0 << QByteArray();
    QTest::newRow("xmodem sender, line dies") << 0 << QByteArray("C");
    QTest::newRow("ymodem receiver") << 1 << QByteArray();
    QTest::newRow("zmodem sender") << 2 << QByteArray();
    QTest::newRow("zmodem sender, line dies") << 2 << hex(ZRINIT, 0);
    QTest::newRow("zmodem receiver") << 3 << QByteArray();
}

void TestTransferEngines::deadLineTimesOut()
{
    QFETCH(int, engine);
    QFETCH(QByteArray, greeting);
    QTemporaryDir dir;
    const QString file = makeFile(dir.path(), 5000);
    std::unique_ptr<TransferEngine> e;
    switch (engine) {
    case 0:
        e = std::make_unique<XymodemSender>(TransferProtocol::Xmodem, QStringList{file});
        break;
    case 1:
        e = std::make_unique<XymodemReceiver>(TransferProtocol::Ymodem, dir.path());
        break;
    case 2:
        e = std::make_unique<ZmodemSender>(QStringList{file});
        break;
    default:
        e = std::make_unique<ZmodemReceiver>(dir.path());
        break;
    }
    Harness h(e.get());
    bool greeted = false;
    // The greeting answers the first write only and everything later meets silence. With an empty
    // greeting the line is dead from the start.
    h.answer = [&](const QByteArray &) {
        const QByteArray once = greeted ? QByteArray() : greeting;
        greeted = true;
        return once;
    };
    QVERIFY(h.run());
    QCOMPARE(h.result.error, TransferError::Timeout);
    // No data arrived in any of these cases, so a receiver must not leave an incomplete file
    // behind.
    QVERIFY(h.result.partialFile.isEmpty());
}

void TestTransferEngines::nakStormGivesUp_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<TransferError>("error");
    QTest::newRow("xmodem sender, every block refused") << 0 << TransferError::TooManyRetries;
    QTest::newRow("xmodem receiver, every block damaged") << 1 << TransferError::TooManyRetries;
    QTest::newRow("zmodem sender, restarted at 0 forever") << 2 << TransferError::TooManyRetries;
}

void TestTransferEngines::nakStormGivesUp()
{
    QFETCH(int, engine);
    QFETCH(TransferError, error);
    QTemporaryDir dir;
    const QString file = makeFile(dir.path(), 50000);
    std::unique_ptr<TransferEngine> e;
    std::function<QByteArray(const QByteArray &)> answer;
    QByteArray greeting;
    if (engine == 0) {
        e = std::make_unique<XymodemSender>(TransferProtocol::Xmodem, QStringList{file});
        greeting = "C";
        // NAK to every write, so the first block is sent again until the engine gives up.
        answer = [](const QByteArray &) { return QByteArray("\x15"); };
    } else if (engine == 1) {
        e = std::make_unique<XymodemReceiver>(TransferProtocol::Xmodem, dir.path());
        // A block whose CRC never matches.
        QByteArray bad = QByteArray("\x01\x01\xfe") + QByteArray(128, 'b') + "zz";
        // The block number 01 and its complement 0xfe are right, so the block passes as a frame of
        // 3 + 128 + 2 bytes and is refused for its CRC only.
        answer = [bad](const QByteArray &) { return bad; };
    } else {
        e = std::make_unique<ZmodemSender>(QStringList{file});
        // The sender's opening ZRQINIT contains "B00" and gets a normal ZRINIT. Everything after
        // it, file offer and data alike, is sent back to position 0, so the transfer keeps moving
        // without getting anywhere. Such replies keep the line busy, so only a count of retries
        // can end it.
        answer = [](const QByteArray &w) {
            return w.contains("B00") ? hex(ZRINIT, 0) : hex(ZRPOS, 0);
        };
    }
    Harness h(e.get());
    h.answer = answer;
    QVERIFY(h.run(greeting));
    QCOMPARE(h.result.error, error);
    // The limit is the 4 set by the harness. Checking it shows that the engine did try again
    // before giving up.
    QVERIFY(h.result.retries >= h.engine->timing().retryLimit);
    // The far side is told to stop.
    QVERIFY(h.written.contains(QByteArray(8, '\x18')));
}

void TestTransferEngines::farSideCancel_data()
{
    QTest::addColumn<int>("engine");
    QTest::newRow("ymodem sender") << 0;
    QTest::newRow("xmodem receiver, after a block") << 1;
    QTest::newRow("zmodem receiver") << 2;
}

void TestTransferEngines::farSideCancel()
{
    QFETCH(int, engine);
    QTemporaryDir dir;
    const QString file = makeFile(dir.path(), 5000);
    std::unique_ptr<TransferEngine> e;
    std::function<QByteArray(const QByteArray &)> answer;
    QByteArray greeting;
    if (engine == 0) {
        greeting = "C";
        e = std::make_unique<XymodemSender>(TransferProtocol::Ymodem, QStringList{file});
        answer = [](const QByteArray &) { return CANCEL; };
    } else if (engine == 1) {
        e = std::make_unique<XymodemReceiver>(TransferProtocol::Xmodem, dir.path());
        QByteArray good = QByteArray("\x01\x01\xfe") + QByteArray(128, 'g');
        // The CRC covers the 128 data bytes and not the three header bytes before them, and is
        // sent high byte first.
        const uint16_t crc = crc16Xmodem(good.constData() + 3, 128);
        good += char(crc >> 8);
        good += char(crc);
        // The receiver's "C" asks for a block with CRC and gets a good one. Its next different
        // write, the acknowledgement, is met by the cancel, so exactly one block has been stored
        // by then.
        answer = [good](const QByteArray &w) { return w == "C" ? good : CANCEL; };
    } else {
        e = std::make_unique<ZmodemReceiver>(dir.path());
        answer = [](const QByteArray &) { return QByteArray(5, '\x18'); };
    }
    Harness h(e.get());
    h.answer = answer;
    QVERIFY(h.run(greeting));
    QCOMPARE(h.result.error, TransferError::RemoteCancelled);
    if (engine == 1) {
        // The block that arrived is kept, under a name that says it is incomplete.
        QCOMPARE(h.result.partialFile, dir.filePath("xmodem.bin.part"));
        QCOMPARE(QFileInfo(h.result.partialFile).size(), 128);
    }
}

void TestTransferEngines::zmodemReceiverAsksAgainAtOnce_data()
{
    // What a noisy line leaves of a sender's frames, fed in the pieces a read would give, and
    // the answer that must follow long before the reply timeout: the sender waits for it.
    QTest::addColumn<QByteArrayList>("pieces");
    QTest::addColumn<QByteArray>("answer");

    Encoder enc;
    const auto binary = [&enc](uint8_t type, uint32_t at) {
        return enc.binaryHeader(Header::at(type, at), true);
    };
    // The letter d needs no escape on the wire, so the first size bytes of the result are plain
    // data. That is why left(60) in the first row cuts inside the data and drops the end mark.
    const auto subpacket = [&enc](int size, SubpacketEnd end) {
        QByteArray out;
        const QByteArray data(size, 'd');
        enc.appendSubpacket(out, data.constData(), size, end, true);
        return out;
    };
    QByteArray offer = enc.binaryHeader(Header::flags(ZFILE, ZCBIN), true);
    // The name, a zero byte, then size, time and mode, and a closing zero: 7 + 13 = 20 bytes. The
    // length is given because the text contains zeros, and the literal is split because "\0"
    // followed by "30" would be read as one octal escape.
    const QByteArray info("fw.bin\0"
                          "300 0 100644\0",
                          20);
    enc.appendSubpacket(offer, info.constData(), info.size(), ZCRCW, true);
    // Leaves the receiver with 100 good bytes of the 300 announced, which is why the rows about
    // lost data expect ZRPOS 100.
    const QByteArray first100 = binary(ZDATA, 0) + subpacket(100, ZCRCE);
    // A hex digit of the header is replaced by a control character, so the header cannot be
    // decoded at all.
    QByteArray garbledFin = hex(ZFIN, 0);
    garbledFin[7] = '\x10';

    // The end of a ZCRCW sub-packet was damaged: the sender waits for its ZACK, we for the
    // rest of the sub-packet.
    QTest::newRow("sub-packet cut short")
        << QByteArrayList{offer, first100, binary(ZDATA, 100) + subpacket(100, ZCRCW).left(60)}
        << hex(ZRPOS, 100);
    // Without its ZDATA header the data has no known position and may not be stored. ZEOF then
    // names 300 while the receiver stands at 100, which shows the gap.
    QTest::newRow("ZEOF after a lost ZDATA header")
        << QByteArrayList{offer, first100, subpacket(200, ZCRCE) + binary(ZEOF, 300)}
        << hex(ZRPOS, 100);
    // The header names 200 where 100 is expected. Accepting it would leave a hole of 100 bytes in
    // the file.
    QTest::newRow("ZDATA past a lost frame")
        << QByteArrayList{offer, first100, binary(ZDATA, 200)} << hex(ZRPOS, 100);
    // All 300 bytes and a matching ZEOF have arrived, so no position is left to ask for and the
    // receiver answers with ZNAK to have the header repeated.
    QTest::newRow("garbled ZFIN") << QByteArrayList{
        offer, first100, binary(ZDATA, 100) + subpacket(200, ZCRCE) + binary(ZEOF, 300),
        garbledFin} << hex(ZNAK, 0);
}

void TestTransferEngines::zmodemReceiverAsksAgainAtOnce()
{
    QFETCH(QByteArrayList, pieces);
    QFETCH(QByteArray, answer);
    QTemporaryDir dir;
    ZmodemReceiver engine(dir.path());
    Harness h(&engine);
    // The harness has just set a short reply timeout. It is raised to 20 s, far beyond the 2 s
    // allowed below, so an answer seen in time cannot come from that timer. The stall time of 50
    // ms is what may end the wait for an unfinished sub-packet.
    TransferTiming t = engine.timing();
    t.replyMs = 20000;
    t.stallMs = 50;
    engine.setTiming(t);
    engine.start();
    // The pieces go in back to back, without waiting for the engine's replies; no answer function
    // is set, so the harness merely records them.
    for (const QByteArray &piece : pieces)
        engine.feed(piece);
    // The expected header must be the very last thing written, and the transfer must still be open
    // to go on from there.
    QTRY_VERIFY_WITH_TIMEOUT(h.written.endsWith(answer), 2000);
    QVERIFY(!h.ended);
}

QTEST_GUILESS_MAIN(TestTransferEngines)
#include "testtransferengines.moc"
