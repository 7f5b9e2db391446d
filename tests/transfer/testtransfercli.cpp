// The program's transfer without a window (--send, --receive, --protocol), against lrzsz over a
// socat pseudo-terminal pair, started with no display at all.

#include "lrzszlink.h"

#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

// An unreadable file gives a marker text instead of an empty array, so a copy that never appeared
// can be told from one that arrived empty.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

/** The program, with neither a display nor a platform chosen for it. */
void startZintar(QProcess &zintar, const QString &workDir, const QStringList &arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only the child's copy of the environment is changed. Without this a run on a desktop would
    // pass even if the program needed a display.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    zintar.setProcessEnvironment(env);
    zintar.setWorkingDirectory(workDir);
    // The configuration path lies in the test's temporary directory, so the result does not depend
    // on the settings of whoever runs the tests.
    zintar.start(QStringLiteral(ZINTAR_BINARY),
                 QStringList{"--config", QDir(workDir).filePath("duru.cfg")} + arguments);
}

} // namespace

class TestTransferCli : public QObject
{
    Q_OBJECT
private slots:
    void transfersWithoutWindow_data();
    void transfersWithoutWindow();
    void interruptSendsAbort();
    void wrongArgumentsExitWithTwo_data();
    void wrongArgumentsExitWithTwo();
};

void TestTransferCli::transfersWithoutWindow_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<bool>("sending");
    QTest::addColumn<QString>("peer");

    QTest::newRow("zmodem, send") << "zmodem" << true << "rz -b";
    QTest::newRow("zmodem, receive") << "zmodem" << false << "sz -b file.bin";
    QTest::newRow("ymodem, send") << "ymodem" << true << "rb -b";
    QTest::newRow("ymodem, receive") << "ymodem" << false << "sb -b -k file.bin";
    QTest::newRow("xmodem-1k, send") << "xmodem-1k" << true << "rx -b -c file.bin";
}

void TestTransferCli::transfersWithoutWindow()
{
    QFETCH(QString, protocol);
    QFETCH(bool, sending);
    QFETCH(QString, peer);

    QTemporaryDir ours, peerDir, linkDir;
    // The source belongs to whichever side sends: our directory for --send, the peer's for
    // --receive. The copy is looked for on the opposite side further down.
    const QString source = QDir(sending ? ours.path() : peerDir.path()).filePath("file.bin");
    QVERIFY(writeRandomFile(source, 300000, 5));
    SocatPair pair(linkDir.path());
    QVERIFY(pair.isValid());
    LrzszPeer lrzsz(peer, pair.theirs, peerDir.path());
    QThread::msleep(300);

    QProcess zintar;
    // The receive folder has to exist before the program starts, since a missing one is refused
    // with exit code 2, as the "no such folder" row expects. Sending rows leave it empty.
    QDir(ours.path()).mkdir("in");
    startZintar(zintar, ours.path(),
                {"--port", pair.ours, sending ? "--send" : "--receive",
                 sending ? source : QDir(ours.path()).filePath("in"), "--protocol", protocol});
    QVERIFY(zintar.waitForFinished(120000));
    // Read before the exit code is checked, so that a failure prints what the program said. A
    // successful run must have written something here too.
    const QByteArray progress = zintar.readAllStandardError();
    QVERIFY2(zintar.exitStatus() == QProcess::NormalExit && zintar.exitCode() == 0,
             progress.constData());
    QVERIFY(!progress.isEmpty());
    // The program may end before lrzsz has closed its file and exited, so the peer gets up to 10 s
    // before its exit code and the copy are read.
    EngineLink::waitFor([&] { return !lrzsz.isRunning(); }, 10000);
    QCOMPARE(lrzsz.exitCode(), 0);
    const QString copy = sending ? QDir(peerDir.path()).filePath("file.bin")
                                 : QDir(ours.path()).filePath("in/file.bin");
    // XMODEM carries no file size, so its copy keeps the padding. Here 300000 bytes fill 292
    // blocks of 1024 and 992 bytes of the next, which leaves 32 bytes of padding that an exact
    // comparison would reject.
    const QByteArray original = contents(source);
    if (protocol.startsWith("xmodem")) {
        // The sender's padding to the end of the last block.
        QVERIFY(contents(copy).startsWith(original));
    } else {
        QCOMPARE(contents(copy), original);
    }
}

void TestTransferCli::interruptSendsAbort()
{
    QTemporaryDir ours, peerDir, linkDir;
    const QString source = QDir(ours.path()).filePath("big.bin");
    // 32 MiB, so that the transfer is still running when the signal comes.
    QVERIFY(writeRandomFile(source, 32 << 20, 6));
    SocatPair pair(linkDir.path());
    QVERIFY(pair.isValid());
    LrzszPeer lrzsz("rz -b", pair.theirs, peerDir.path());
    QThread::msleep(300);

    QProcess zintar;
    startZintar(zintar, ours.path(),
                {"--port", pair.ours, "--send", source, "--protocol", "zmodem"});
    // The process must be running before its id is used: processId() is 0 until then, and kill()
    // with 0 signals the caller's whole process group, this test included.
    QVERIFY(zintar.waitForStarted());
    // Under way, then the user's Ctrl+C.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(QDir(peerDir.path()).filePath("big.bin")).size() > 0, 20000);
    ::kill(pid_t(zintar.processId()), SIGINT);
    QVERIFY(zintar.waitForFinished(20000));
    // The tests here tell three exit codes apart: 0 for a complete transfer, 1 for an interrupted
    // one and 2 for arguments that were refused.
    QCOMPARE(zintar.exitCode(), 1);
    EngineLink::waitFor([&] { return !lrzsz.isRunning(); }, 20000);
    QVERIFY2(lrzsz.exitCode() > 0, lrzsz.errors().right(300).constData());
}

void TestTransferCli::wrongArgumentsExitWithTwo_data()
{
    QTest::addColumn<QStringList>("arguments");

    // The program's own binary serves as a file that surely exists, so each row using it is
    // refused for the reason in its name and not for a missing file.
    const QString file = QStringLiteral(ZINTAR_BINARY);
    QTest::newRow("no protocol") << QStringList{"--port", "ttyS0", "--send", file};
    QTest::newRow("unknown protocol")
        << QStringList{"--port", "ttyS0", "--send", file, "--protocol", "kermit"};
    QTest::newRow("no direction") << QStringList{"--port", "ttyS0", "--protocol", "zmodem"};
    QTest::newRow("both directions") << QStringList{"--port",    "ttyS0", "--send",     file,
                                                    "--receive", "/tmp",  "--protocol", "ymodem"};
    QTest::newRow("no port") << QStringList{"--send", file, "--protocol", "zmodem"};
    QTest::newRow("missing file") << QStringList{
        "--port", "ttyS0", "--send", "/nonexistent/file", "--protocol", "zmodem"};
    QTest::newRow("two files by xmodem")
        << QStringList{"--port", "ttyS0", "--send", file, file, "--protocol", "xmodem"};
    QTest::newRow("no such folder")
        << QStringList{"--port", "ttyS0", "--receive", "/nonexistent", "--protocol", "zmodem"};
}

void TestTransferCli::wrongArgumentsExitWithTwo()
{
    QFETCH(QStringList, arguments);
    QTemporaryDir dir;
    QProcess zintar;
    startZintar(zintar, dir.path(), arguments);
    QVERIFY(zintar.waitForFinished(20000));
    QCOMPARE(zintar.exitCode(), 2);
    QVERIFY(!zintar.readAllStandardError().isEmpty());
}

// The guiless main creates a QCoreApplication, so the test itself needs no display either.
QTEST_GUILESS_MAIN(TestTransferCli)
#include "testtransfercli.moc"
