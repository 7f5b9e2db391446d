// How fast the file-transfer engines move a file over a pseudo-terminal pair with lrzsz at the
// far end, in both directions, beside lrzsz talking to itself over the same kind of pair.
//     bench_transfer [--size BYTES] [--protocol xmodem|xmodem-1k|ymodem|zmodem]...
// Each figure is the time until the receiving side is done with the file, and that side's
// check that the file arrived whole. lrzsz's plain XMODEM crawls (a kilobyte or two a second
// between two of its own programs), so that protocol gets a smaller file unless --size is given.

#include "transfer/lrzszlink.h" // tests/transfer

#include "transfer/xymodem.h"
#include "transfer/zmodem.h"

#include <QCommandLineParser>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// One row of the table: the protocol our engines are built for and the lrzsz commands that play
// the far end. The file name in the commands matches the file.bin that the runs create and look
// up, so the two must change together.
struct Protocol
{
    const char *name;
    TransferProtocol protocol;
    QString send;    // lrzsz sending file.bin
    QString receive; // lrzsz receiving into its folder
};

// XMODEM sends no file name, so its receive commands name the file themselves, while rb and rz
// take it from the sender. The block size is the sender's choice, so both XMODEM rows share one
// receive command.
const Protocol PROTOCOLS[] = {
    {"xmodem", TransferProtocol::Xmodem, "sx -b file.bin", "rx -b -c file.bin"},
    {"xmodem-1k", TransferProtocol::Xmodem1k, "sx -b -k file.bin", "rx -b -c file.bin"},
    {"ymodem", TransferProtocol::Ymodem, "sb -b -k file.bin", "rb -b"},
    {"zmodem", TransferProtocol::Zmodem, "sz -b file.bin", "rz -b"},
};

// Thirty minutes, 1,800,000 ms, for a single transfer.
constexpr int LIMIT_MS = 30 * 60 * 1000;

// The negative start value stands for "not measured" and is shown as a dash.
struct Figure
{
    double seconds = -1;
    bool whole = false;
};

// Compares the source a with the received b; the order matters when padded is set. A file that
// cannot be opened counts as different.
bool sameFile(const QString &a, const QString &b, bool padded)
{
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    const QByteArray x = fa.readAll(), y = fb.readAll();
    if (!padded)
        return x == y;
    // XMODEM does not send the length, so the last block arrives filled up: 1000 bytes in 128-byte
    // blocks become 1024, 24 too many. Less than one 1024-byte block of excess is accepted,
    // whatever it holds.
    return y.startsWith(x) && y.size() - x.size() < 1024;
}

/** Ours sends (receiving = false) or receives, lrzsz at the other end. */
Figure runOurs(const Protocol &p, bool receiving, qint64 size)
{
    QTemporaryDir ours, theirs, link;
    const QString source = QDir(receiving ? theirs.path() : ours.path()).filePath("file.bin");
    writeRandomFile(source, size, 4);
    std::unique_ptr<TransferEngine> engine;
    if (receiving) {
        // Only the XMODEM and YMODEM receiver is given a file name, since XMODEM has none to pass
        // on.
        if (p.protocol == TransferProtocol::Zmodem)
            engine = std::make_unique<ZmodemReceiver>(ours.path());
        else
            engine = std::make_unique<XymodemReceiver>(p.protocol, ours.path(), "file.bin");
    } else {
        if (p.protocol == TransferProtocol::Zmodem)
            engine = std::make_unique<ZmodemSender>(QStringList{source});
        else
            engine = std::make_unique<XymodemSender>(p.protocol, QStringList{source});
    }
    SocatPair pair(link.path());
    LrzszPeer peer(receiving ? p.send : p.receive, pair.theirs, theirs.path());
    // Gives the lrzsz program time to start; the clock is not running yet, so the pause is not in
    // the figure.
    QThread::msleep(300);
    EngineLink pump(pair.ours, engine.get());
    bool done = false;
    TransferResult result;
    // Connected before start(), so even an early finish is caught.
    QObject::connect(engine.get(), &TransferEngine::finished, [&](const TransferResult &r) {
        done = true;
        result = r;
    });
    QElapsedTimer clock;
    clock.start();
    engine->start();
    Figure f;
    if (receiving) {
        // The time stops at the receiving side: here our engine's finished signal, in the other
        // branch the exit of the lrzsz program.
        EngineLink::waitFor([&] { return done; }, LIMIT_MS);
        f.seconds = clock.elapsed() / 1000.0;
        f.whole = result.ok()
                  && sameFile(source, result.files.value(0),
                              p.protocol == TransferProtocol::Xmodem
                                  || p.protocol == TransferProtocol::Xmodem1k);
        // Lets the sender end its side of the session, outside the measured time.
        EngineLink::waitFor([&] { return !peer.isRunning(); }, 5000);
    } else {
        EngineLink::waitFor([&] { return !peer.isRunning(); }, LIMIT_MS);
        f.seconds = clock.elapsed() / 1000.0;
        f.whole = peer.exitCode() == 0
                  && sameFile(source, QDir(theirs.path()).filePath("file.bin"),
                              p.protocol == TransferProtocol::Xmodem
                                  || p.protocol == TransferProtocol::Xmodem1k);
        EngineLink::waitFor([&] { return done; }, 10000);
    }
    return f;
}

// The baseline: the same file and check, with lrzsz at both ends.
Figure runLrzszPair(const Protocol &p, qint64 size)
{
    QTemporaryDir from, to, link;
    const QString source = QDir(from.path()).filePath("file.bin");
    writeRandomFile(source, size, 4);
    SocatPair pair(link.path());
    LrzszPeer receiver(p.receive, pair.theirs, to.path());
    QThread::msleep(300);
    QElapsedTimer clock;
    clock.start();
    // Started after the clock, so this figure includes the launch of the sending program, unlike
    // those of runOurs.
    LrzszPeer sender(p.send, pair.ours, from.path());
    EngineLink::waitFor([&] { return !receiver.isRunning(); }, LIMIT_MS);
    Figure f;
    f.seconds = clock.elapsed() / 1000.0;
    f.whole = receiver.exitCode() == 0
              && sameFile(source, QDir(to.path()).filePath("file.bin"),
                          p.protocol == TransferProtocol::Xmodem
                              || p.protocol == TransferProtocol::Xmodem1k);
    EngineLink::waitFor([&] { return !sender.isRunning(); }, 20000);
    return f;
}

QString show(const Figure &f, qint64 size)
{
    if (f.seconds < 0)
        return "-";
    // The rate uses the requested size: 4 MiB in 2 s gives 2048.0 KiB/s.
    return QStringLiteral("%1 s %2 KiB/s%3")
        .arg(f.seconds, 7, 'f', 2)
        .arg(size / 1024.0 / f.seconds, 8, 'f', 1)
        .arg(f.whole ? "" : " BROKEN");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"size", "Bytes of the file (4 MiB; plain XMODEM 256 KiB).", "bytes"});
    parser.addOption({"protocol", "Only this protocol (repeatable).", "name"});
    parser.process(app);
    const QStringList only = parser.values("protocol");

    std::printf("%-10s %-9s %-28s %-28s %-28s\n", "protocol", "size", "ours -> lrzsz",
                "lrzsz -> ours", "lrzsz -> lrzsz");
    for (const Protocol &p : PROTOCOLS) {
        if (!only.isEmpty() && !only.contains(p.name))
            continue;
        qint64 size = p.protocol == TransferProtocol::Xmodem ? 256 * 1024 : 4 * 1024 * 1024;
        // Replaces the default for each protocol that runs, plain XMODEM included.
        if (parser.isSet("size"))
            size = parser.value("size").toLongLong();
        const Figure sending = runOurs(p, false, size);
        const Figure receiving = runOurs(p, true, size);
        const Figure theirs = runLrzszPair(p, size);
        std::printf("%-10s %-9lld %-28s %-28s %-28s\n", p.name, size,
                    qPrintable(show(sending, size)), qPrintable(show(receiving, size)),
                    qPrintable(show(theirs, size)));
        // Shows each row as soon as it is measured, even when the output goes to a pipe or file.
        std::fflush(stdout);
    }
    return 0;
}
