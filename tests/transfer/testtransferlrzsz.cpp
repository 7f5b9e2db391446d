/*
 * Runs each transfer engine against the real lrzsz programs, joined by a socat pair of
 * pseudo-terminals, and judges the outcome by the files on disk and by both sides' own reports. A
 * test makes random files on the sending side, builds an engine for the protocol and hands it to
 * one common function, which starts the peer, ties the engine to its end of the line, waits for
 * both to end and returns a record of what happened. The tests then compare contents, names, times
 * and exit codes. Each transfer has its own engine and temporary directories, so none can pass on
 * what another left behind.
 */
#include "lrzszlink.h"

#include "transfer/xymodem.h"
#include "transfer/zmodem.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Lets these types be stored in a QVariant, as the data columns below need for the protocol.
Q_DECLARE_METATYPE(TransferProtocol)
Q_DECLARE_METATYPE(EngineLink::Direction)

namespace {

// Upper limit in milliseconds for one transfer, the peer's exit included.
constexpr int TRANSFER_MS = 400000;

/** How one transfer against lrzsz went. */
struct Outcome
{
    // Stays false when the pseudo-terminals could not be made or the time ran out, so tests check
    // it before they rely on result.
    bool finished = false;
    TransferResult result;
    // The start value of -1 fits neither a test that wants 0 nor one that wants more than 0, so a
    // peer that was never started fails both.
    int peerExit = -1;
    QByteArray peerErrors;
    int damaged = 0;
    // All bytes the engine wrote, headers and repeats included, not just file data.
    qint64 written = 0;
};

// The defaults give an undisturbed line and no cancel.
struct Options
{
    EngineLink::Direction noisy = EngineLink::Outgoing;
    // Damages one byte in about this many, in the noisy direction only; 0 turns it off.
    int corruptEvery = 0;
    // Bytes done at which the engine is cancelled. A negative value means never, while 0 would
    // cancel at the first progress report.
    qint64 cancelAfter = -1;
};

// Carries out one whole transfer and gathers what the tests need. The caller owns the engine and
// must not have started it. Peer, link and terminals live only as long as this call, so everything
// of interest is copied into the outcome before it returns.
Outcome runAgainst(TransferEngine &engine, const QString &command, const QString &peerDir,
                   const QString &linkDir, const Options &options = Options())
{
    Outcome o;
    SocatPair pair(linkDir);
    if (!pair.isValid())
        return o;
    LrzszPeer peer(command, pair.theirs, peerDir);
    // lrzsz sets its terminal up first and may flush what arrived before.
    QThread::msleep(300);
    // The link comes before the start, since whatever the engine writes with nobody listening
    // would be lost.
    EngineLink link(pair.ours, &engine);
    if (options.corruptEvery > 0)
        link.corrupt(options.noisy, options.corruptEvery);
    QObject::connect(&engine, &TransferEngine::finished, [&o](const TransferResult &r) {
        o.finished = true;
        o.result = r;
    });
    QObject::connect(&engine, &TransferEngine::write,
                     [&o](const QByteArray &bytes) { o.written += bytes.size(); });
    // Progress may be reported again after the cancel, even from within cancel() itself. The flag
    // is therefore set before the call, so that cancel() runs once.
    bool cancelled = false;
    if (options.cancelAfter >= 0) {
        QObject::connect(&engine, &TransferEngine::progressChanged, [&](const TransferProgress &p) {
            // At once, as a cancel button's click between two reads.
            if (!cancelled && p.totalDone >= options.cancelAfter) {
                cancelled = true;
                engine.cancel();
            }
        });
    }
    engine.start();
    // Both ends are awaited: the engine can be done while lrzsz is still closing its file, and
    // only a peer that has exited has an exit code. The return value is not needed, because
    // finished and the exit code tell what was missed.
    EngineLink::waitFor([&] { return o.finished && !peer.isRunning(); }, TRANSFER_MS);
    o.peerExit = peer.exitCode();
    o.peerErrors = peer.errors();
    o.damaged = link.damaged();
    // The lambdas above refer to local variables, while the engine lives on in the caller. A
    // signal after the return would write into variables that are gone.
    QObject::disconnect(&engine, nullptr, nullptr, nullptr);
    return o;
}

// A missing file gives a marker text and not an empty array. The batch tests need that, since
// their second file is empty and its loss would otherwise go unseen.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

/** XMODEM's copy: the original, then only the sender's padding to the end of its block. */
bool sameAfterPadding(const QByteArray &original, const QByteArray &copy)
{
    // Padding completes one block, so it is shorter than the largest block of 1024. For 1048653
    // bytes it is 51 with blocks of 128, giving 1048704, and 947 with blocks of 1024, giving
    // 1049600. Both lengths are multiples of 128, which the last line demands.
    if (!copy.startsWith(original) || copy.size() - original.size() >= 1024)
        return false;
    for (int i = original.size(); i < copy.size(); ++i) {
        if (copy.at(i) != '\x1a')
            return false;
    }
    return copy.size() % 128 == 0;
}

// XMODEM, XMODEM-1K and YMODEM share one class that takes the protocol as an argument; only ZMODEM
// has its own.
std::unique_ptr<TransferEngine> makeSender(TransferProtocol protocol, const QStringList &files)
{
    if (protocol == TransferProtocol::Zmodem)
        return std::make_unique<ZmodemSender>(files);
    return std::make_unique<XymodemSender>(protocol, files);
}

// Any protocol but ZMODEM gives an XymodemReceiver. The checksum case below depends on that for
// its cast.
std::unique_ptr<TransferEngine> makeReceiver(TransferProtocol protocol, const QString &folder)
{
    if (protocol == TransferProtocol::Zmodem)
        return std::make_unique<ZmodemReceiver>(folder);
    return std::make_unique<XymodemReceiver>(protocol, folder);
}

/** Random files of the sizes given, in `dir`, named file0.bin, file1.bin, ... */
QStringList makeFiles(const QString &dir, const QList<qint64> &sizes, quint32 seed)
{
    // Each file gets its own seed, so two files of a batch that were swapped or mixed would not
    // compare equal.
    QStringList paths;
    for (int i = 0; i < sizes.size(); ++i) {
        const QString path = QDir(dir).filePath(QStringLiteral("file%1.bin").arg(i));
        writeRandomFile(path, sizes.at(i), seed + quint32(i));
        // A time in the past, so a receiver that ignores the announced time shows.
        QFile f(path);
        // setFileTime() needs an open file, and ReadWrite keeps the content where WriteOnly would
        // empty it. The times are whole seconds, 1000 apart, so they can be compared exactly after
        // a protocol that sends seconds.
        f.open(QIODevice::ReadWrite);
        f.setFileTime(QDateTime::fromSecsSinceEpoch(1600000000 + i * 1000),
                      QFileDevice::FileModificationTime);
        paths << path;
    }
    return paths;
}

// The peer's own text is put in last, so a percent sign in it cannot be taken for a placeholder by
// a later arg(). Only its final 600 bytes are shown.
QString describe(const Outcome &o)
{
    return QStringLiteral("finished %1, error %2, offset %3, retries %4, peer exit %5: %6")
        .arg(o.finished)
        .arg(int(o.result.error))
        .arg(o.result.offset)
        .arg(o.result.retries)
        .arg(o.peerExit)
        .arg(QString::fromLocal8Bit(o.peerErrors.right(600)));
}

} // namespace

class TestTransferLrzsz : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sendsToLrzsz_data();
    void sendsToLrzsz();
    void receivesFromLrzsz_data();
    void receivesFromLrzsz();
    void noisyLineStillDelivers_data();
    void noisyLineStillDelivers();
    void cancelMakesLrzszFail_data();
    void cancelMakesLrzszFail();
    void hostileNameStaysInFolder_data();
    void hostileNameStaysInFolder();
    void zmodemResumesAtReceiversOffset();
};

// QtTest runs this before all others and skips them if it fails, so a missing program is reported
// once by name and not as a row of failed transfers.
void TestTransferLrzsz::initTestCase()
{
    for (const char *program : {"socat", "sx", "rx", "sb", "rb", "sz", "rz"})
        QVERIFY2(!QStandardPaths::findExecutable(program).isEmpty(), program);
}

void TestTransferLrzsz::sendsToLrzsz_data()
{
    QTest::addColumn<TransferProtocol>("protocol");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QList<qint64>>("sizes");
    QTest::addColumn<int>("runs");

    // 1048653 bytes end inside a block at either block size, so the last block is always a partial
    // one.
    const QList<qint64> mebibyte{(1 << 20) + 77};
    // The empty file in the middle checks that a batch goes on after a file without data.
    const QList<qint64> three{100000, 0, 70001};
    QTest::newRow("xmodem, checksum")
        << TransferProtocol::Xmodem << "rx -b out.bin" << mebibyte << 1;
    QTest::newRow("xmodem, crc") << TransferProtocol::Xmodem << "rx -b -c out.bin" << mebibyte << 1;
    // lrzsz takes its time over every block it receives: two runs of the block protocols.
    QTest::newRow("xmodem-1k") << TransferProtocol::Xmodem1k << "rx -b -c out.bin" << mebibyte << 2;
    QTest::newRow("ymodem") << TransferProtocol::Ymodem << "rb -b" << mebibyte << 2;
    QTest::newRow("ymodem, batch of three") << TransferProtocol::Ymodem << "rb -b" << three << 1;
    QTest::newRow("zmodem") << TransferProtocol::Zmodem << "rz -b" << mebibyte << 3;
    QTest::newRow("zmodem, batch of three") << TransferProtocol::Zmodem << "rz -b" << three << 1;
}

void TestTransferLrzsz::sendsToLrzsz()
{
    QFETCH(TransferProtocol, protocol);
    QFETCH(QString, command);
    QFETCH(QList<qint64>, sizes);
    QFETCH(int, runs);
    // XMODEM sends neither name, size nor time. The peer's copy therefore has the name given in
    // the command and keeps its padding, and its time says nothing.
    const bool xmodem =
        protocol == TransferProtocol::Xmodem || protocol == TransferProtocol::Xmodem1k;

    for (int run = 0; run < runs; ++run) {
        QTemporaryDir source, peerDir, linkDir;
        // Runs are 10 seeds apart and a batch uses at most three, so every run has new contents.
        const QStringList files = makeFiles(source.path(), sizes, quint32(run * 10));
        auto engine = makeSender(protocol, files);
        const Outcome o = runAgainst(*engine, command, peerDir.path(), linkDir.path());
        // Success needs all three: the engine came to an end, reports no error, and lrzsz agrees
        // by exiting with 0.
        QVERIFY2(o.finished && o.result.ok() && o.peerExit == 0, qPrintable(describe(o)));
        QCOMPARE(o.result.files, files);
        for (const QString &file : files) {
            const QByteArray original = contents(file);
            if (xmodem) {
                QVERIFY(sameAfterPadding(original, contents(peerDir.filePath("out.bin"))));
            } else {
                const QString copy = peerDir.filePath(QFileInfo(file).fileName());
                QCOMPARE(contents(copy), original);
                QCOMPARE(QFileInfo(copy).lastModified(), QFileInfo(file).lastModified());
            }
        }
    }
}

void TestTransferLrzsz::receivesFromLrzsz_data()
{
    QTest::addColumn<TransferProtocol>("protocol");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("checksum");
    QTest::addColumn<QList<qint64>>("sizes");
    QTest::addColumn<int>("runs");

    const QList<qint64> mebibyte{(1 << 20) + 77};
    const QList<qint64> three{100000, 0, 70001};
    const QString all = "file0.bin file1.bin file2.bin";
    // The receiver chooses between checksum and CRC, so both rows use the same sx command and
    // differ only in how our engine is set up.
    QTest::newRow("xmodem, checksum")
        << TransferProtocol::Xmodem << "sx -b file0.bin" << true << mebibyte << 1;
    QTest::newRow("xmodem, crc") << TransferProtocol::Xmodem << "sx -b file0.bin" << false
                                 << mebibyte << 2;
    QTest::newRow("xmodem-1k") << TransferProtocol::Xmodem1k << "sx -b -k file0.bin" << false
                               << mebibyte << 3;
    QTest::newRow("ymodem") << TransferProtocol::Ymodem << "sb -b -k file0.bin" << false << mebibyte
                            << 3;
    QTest::newRow("ymodem, batch of three")
        << TransferProtocol::Ymodem << "sb -b -k " + all << false << three << 1;
    QTest::newRow("zmodem") << TransferProtocol::Zmodem << "sz -b file0.bin" << false << mebibyte
                            << 3;
    QTest::newRow("zmodem, batch of three")
        << TransferProtocol::Zmodem << "sz -b " + all << false << three << 1;
}

void TestTransferLrzsz::receivesFromLrzsz()
{
    QFETCH(TransferProtocol, protocol);
    QFETCH(QString, command);
    QFETCH(bool, checksum);
    QFETCH(QList<qint64>, sizes);
    QFETCH(int, runs);
    const bool xmodem =
        protocol == TransferProtocol::Xmodem || protocol == TransferProtocol::Xmodem1k;

    for (int run = 0; run < runs; ++run) {
        QTemporaryDir peerDir, target, linkDir;
        const QStringList files = makeFiles(peerDir.path(), sizes, quint32(run * 10 + 5));
        auto engine = makeReceiver(protocol, target.path());
        // The cast holds because the one row that asks for a checksum is an XMODEM row, for which
        // makeReceiver() returned an XymodemReceiver.
        if (checksum)
            static_cast<XymodemReceiver *>(engine.get())->setChecksum(true);
        const Outcome o = runAgainst(*engine, command, peerDir.path(), linkDir.path());
        QVERIFY2(o.finished && o.result.ok() && o.peerExit == 0, qPrintable(describe(o)));
        QVERIFY(o.result.partialFile.isEmpty());
        // The result must say that padding was kept exactly where it was, since XMODEM gives the
        // receiver no size to cut the file to.
        QCOMPARE(o.result.paddingKept, xmodem);
        QCOMPARE(o.result.files.size(), files.size());
        for (int i = 0; i < files.size(); ++i) {
            const QByteArray original = contents(files.at(i));
            const QString copy = o.result.files.at(i);
            if (xmodem) {
                // With no name sent, the receiver uses a fixed one.
                QCOMPARE(copy, target.filePath("xmodem.bin"));
                QVERIFY(sameAfterPadding(original, contents(copy)));
            } else {
                QCOMPARE(copy, target.filePath(QFileInfo(files.at(i)).fileName()));
                QCOMPARE(contents(copy), original);
                QCOMPARE(QFileInfo(copy).lastModified(), QFileInfo(files.at(i)).lastModified());
            }
        }
        // Counts everything in the folder, so a forgotten ".part" file would show.
        QCOMPARE(QDir(target.path()).entryList(QDir::Files).size(), files.size());
    }
}

void TestTransferLrzsz::noisyLineStillDelivers_data()
{
    QTest::addColumn<TransferProtocol>("protocol");
    QTest::addColumn<bool>("sending");
    QTest::addColumn<QString>("command");

    // lrzsz's own timeout (-t, tenths of a second) is 10 s; on a pseudo-terminal a second is
    // plenty, and every damaged block it misses costs one.
    QTest::newRow("xmodem, send") << TransferProtocol::Xmodem << true << "rx -b -c -t 10 out.bin";
    QTest::newRow("xmodem, receive")
        << TransferProtocol::Xmodem << false << "sx -b -t 10 file0.bin";
    QTest::newRow("xmodem-1k, send")
        << TransferProtocol::Xmodem1k << true << "rx -b -c -t 10 out.bin";
    QTest::newRow("xmodem-1k, receive")
        << TransferProtocol::Xmodem1k << false << "sx -b -k -t 10 file0.bin";
    QTest::newRow("ymodem, send") << TransferProtocol::Ymodem << true << "rb -b -t 10";
    QTest::newRow("ymodem, receive")
        << TransferProtocol::Ymodem << false << "sb -b -k -t 10 file0.bin";
    QTest::newRow("zmodem, send") << TransferProtocol::Zmodem << true << "rz -b -t 10";
    QTest::newRow("zmodem, receive")
        << TransferProtocol::Zmodem << false << "sz -b -t 10 file0.bin";
}

void TestTransferLrzsz::noisyLineStillDelivers()
{
    QFETCH(TransferProtocol, protocol);
    QFETCH(bool, sending);
    QFETCH(QString, command);
    const bool xmodem =
        protocol == TransferProtocol::Xmodem || protocol == TransferProtocol::Xmodem1k;

    QTemporaryDir ours, peerDir, linkDir;
    // Small enough to keep the test short: lrzsz purges the line for a second or two after
    // every damaged block it sees.
    // ZMODEM streams on and costs little per damaged sub-packet, so it gets a longer file.
    const qint64 size = protocol == TransferProtocol::Zmodem ? 100000 : 40000;
    // The files belong to the sending side: our directory when we send, the peer's when it does.
    const QStringList files = makeFiles(sending ? ours.path() : peerDir.path(), {size}, 99);
    auto engine = sending ? makeSender(protocol, files) : makeReceiver(protocol, ours.path());
    Options options;
    // The data's direction: one damaged byte in about every 2500.
    options.noisy = sending ? EngineLink::Outgoing : EngineLink::Incoming;
    options.corruptEvery = 2500;
    const Outcome o = runAgainst(*engine, command, peerDir.path(), linkDir.path(), options);
    QVERIFY2(o.finished && o.result.ok() && o.peerExit == 0, qPrintable(describe(o)));
    // At one byte in 2500, 40000 bytes give about 16 damaged ones and 100000 about 40. The lower
    // bound makes sure that the noise took place, as a quiet line would prove nothing.
    QVERIFY2(o.damaged >= 8, qPrintable(QString::number(o.damaged)));
    // Shows that our engine noticed damage and had something repeated.
    QVERIFY(o.result.retries > 0);
    const QByteArray original = contents(files.first());
    // value(0) gives an empty path when the list is empty, so that case ends in a failed
    // comparison and not in a crash.
    QString copy;
    if (sending)
        copy = peerDir.filePath(xmodem ? "out.bin" : "file0.bin");
    else
        copy = o.result.files.value(0);
    if (xmodem)
        QVERIFY(sameAfterPadding(original, contents(copy)));
    else
        QCOMPARE(contents(copy), original);
}

void TestTransferLrzsz::cancelMakesLrzszFail_data()
{
    // The columns and rows are added to whichever test is being prepared, so the same commands
    // serve here. This time the line is left undisturbed.
    noisyLineStillDelivers_data();
}

void TestTransferLrzsz::cancelMakesLrzszFail()
{
    QFETCH(TransferProtocol, protocol);
    QFETCH(bool, sending);
    QFETCH(QString, command);

    QTemporaryDir ours, peerDir, linkDir;
    const QStringList files = makeFiles(sending ? ours.path() : peerDir.path(), {1 << 20}, 7);
    auto engine = sending ? makeSender(protocol, files) : makeReceiver(protocol, ours.path());
    Options options;
    // About a fifth of the 1048576 bytes, so the cancel comes in the middle of the data.
    options.cancelAfter = 200000;
    const Outcome o = runAgainst(*engine, command, peerDir.path(), linkDir.path(), options);
    QVERIFY2(o.finished && o.result.error == TransferError::Cancelled, qPrintable(describe(o)));
    // lrzsz has to end by itself and with an error. An exit code of 0 would mean that it took the
    // broken transfer for a complete one.
    QVERIFY2(o.peerExit > 0, qPrintable(describe(o)));
    if (!sending) {
        // What arrived stays under a name that says it is incomplete, and nothing else.
        QVERIFY(o.result.files.isEmpty());
        QVERIFY(o.result.partialFile.endsWith(".part"));
        QCOMPARE(QDir(ours.path()).entryList(QDir::Files),
                 QStringList{QFileInfo(o.result.partialFile).fileName()});
        // Bytes reported as done must be in the file, hence at least the 200000 at which the
        // cancel came, and they must be an unbroken beginning of the original.
        const QByteArray part = contents(o.result.partialFile);
        QVERIFY(part.size() >= 200000);
        QVERIFY(contents(files.first()).startsWith(part));
    }
}

void TestTransferLrzsz::hostileNameStaysInFolder_data()
{
    QTest::addColumn<TransferProtocol>("protocol");
    QTest::addColumn<QString>("command");

    // -f sends the whole path, so the name also carries the peer's folders.
    QTest::newRow("ymodem") << TransferProtocol::Ymodem << "sb -b -f \"$PWD\"/a*c.bin";
    QTest::newRow("zmodem") << TransferProtocol::Zmodem << "sz -b -f \"$PWD\"/a*c.bin";
}

void TestTransferLrzsz::hostileNameStaysInFolder()
{
    QFETCH(TransferProtocol, protocol);
    QFETCH(QString, command);

    QTemporaryDir root, peerDir, linkDir;
    // The target lies one level down, so a file that escaped to the folder above would show in the
    // listing of root at the end.
    QDir(root.path()).mkdir("target");
    const QString target = QDir(root.path()).filePath("target");
    // The literal is split so that the b is not read as part of the hex escape. Both control
    // characters become underscores, which gives "a_b_[2Jc.bin"; that name is taken below, so the
    // file must arrive as "a_b_[2Jc (1).bin".
    const QString name = QString::fromUtf8("a\x01"
                                           "b\x1b[2Jc.bin");
    QFile f(QDir(peerDir.path()).filePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("payload");
    f.close();
    // Something of that name already there must not be replaced.
    QFile existing(QDir(target).filePath("a_b_[2Jc.bin"));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("keep");
    existing.close();

    auto engine = makeReceiver(protocol, target);
    const Outcome o = runAgainst(*engine, command, peerDir.path(), linkDir.path());
    QVERIFY2(o.finished && o.result.ok(), qPrintable(describe(o)));
    QCOMPARE(o.result.files, QStringList{QDir(target).filePath("a_b_[2Jc (1).bin")});
    QCOMPARE(contents(o.result.files.first()), QByteArray("payload"));
    QCOMPARE(contents(existing.fileName()), QByteArray("keep"));
    QCOMPARE(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"target"});
}

void TestTransferLrzsz::zmodemResumesAtReceiversOffset()
{
    QTemporaryDir ours, peerDir, linkDir;
    const QStringList files = makeFiles(ours.path(), {600000}, 3);
    const QByteArray original = contents(files.first());
    // The receiver holds the first part from an interrupted transfer.
    QFile partial(peerDir.filePath("file0.bin"));
    QVERIFY(partial.open(QIODevice::WriteOnly));
    // 400000 of the 600000 bytes are already there, and rz -r asks the sender to go on from that
    // point.
    partial.write(original.left(400000));
    partial.close();

    ZmodemSender engine(files);
    const Outcome o = runAgainst(engine, "rz -b -r", peerDir.path(), linkDir.path());
    QVERIFY2(o.finished && o.result.ok() && o.peerExit == 0, qPrintable(describe(o)));
    QCOMPARE(contents(peerDir.filePath("file0.bin")), original);
    // The missing 200000 bytes with escapes and framing stay below this limit, while a start from
    // the beginning would need at least 600000. The content alone could not tell the two apart.
    QVERIFY2(o.written < 300000, qPrintable(QString::number(o.written)));
}

QTEST_GUILESS_MAIN(TestTransferLrzsz)
#include "testtransferlrzsz.moc"
