/*
 * Runs the built program as a child process and judges it from outside, by exit code, standard
 * output and standard error. Each test writes a script into a fresh temporary directory, provides
 * a port and passes both to run(), which adds a settings file in that same directory. The other
 * end of the port is a bare pseudo-terminal, a simulated device or a shell, depending on the test.
 * Helper processes must be up and their port path known before the program starts.
 */
#include "common/ptypair.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// zintar --script FILE --port PORT, the real program: against the simulated device, a real bash
// behind socat and a bare pseudo-terminal, with no display at all.
class TestScriptCli : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void exitCodes_data();
    void exitCodes();
    void talksToSimulatedDevice();
    void talksToShell();
    void fileSystemOutOfReach();
    void usesStoredLineSettings();
    void refusals_data();
    void refusals();

private:
    // The defaults describe a run that gave no result; an exit code of -1 also stands for a crash
    // or a kill, so tests check finished first where a hang is possible.
    struct Run
    {
        bool finished = false;
        int exitCode = -1;
        QString out;
        QString err;
    };
    QString writeScript(const QString &source);
    /** The program with neither a display nor a platform named: it must not need one. */
    Run run(const QStringList &arguments, int timeoutMs = 20000);

    std::unique_ptr<QTemporaryDir> dir;
};

// Called before every test function and every table row. Replacing the pointer deletes the
// previous directory, so scripts and stored line settings do not carry over from one row to the
// next.
void TestScriptCli::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

// Each call overwrites the same script.js. The file is closed when the function returns, so its
// text is written out before the program is started on it.
QString TestScriptCli::writeScript(const QString &source)
{
    const QString path = dir->filePath("script.js");
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(source.toUtf8());
    return path;
}

TestScriptCli::Run TestScriptCli::run(const QStringList &arguments, int timeoutMs)
{
    QProcess zintar;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    zintar.setProcessEnvironment(env);
    zintar.setWorkingDirectory(dir->path());
    // --config comes first in every run and points into the temporary directory, so the user's own
    // settings are neither read nor changed.
    zintar.start(QStringLiteral(ZINTAR_BINARY),
                 QStringList{"--config", dir->filePath("duru.cfg")} + arguments);
    Run result;
    result.finished = zintar.waitForFinished(timeoutMs);
    // A program that hangs is killed after the time limit and waited for briefly, so the output it
    // had already written can still be read below and the test ends with a failed check instead of
    // blocking.
    if (!result.finished) {
        zintar.kill();
        zintar.waitForFinished(3000);
    }
    result.exitCode = zintar.exitStatus() == QProcess::NormalExit ? zintar.exitCode() : -1;
    result.out = QString::fromUtf8(zintar.readAllStandardOutput());
    result.err = QString::fromUtf8(zintar.readAllStandardError());
    return result;
}

void TestScriptCli::exitCodes_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("exitCode");
    // The whole of standard output, compared exactly; log() joins its arguments with a space and
    // ends the line, so log('b', 2) gives "b 2".
    QTest::addColumn<QString>("out");
    // A part of standard error; empty: no error of the program's own (diagnostic lines, such as
    // a pseudo-terminal's missing modem lines, may be there).
    QTest::addColumn<QString>("err");

    QTest::newRow("end") << "log('a'); log('b', 2);" << 0 << "a\nb 2\n"
                         << "";
    // A line setting changed while open opens the port again with it; to the script the port
    // stays open, and what it sends meanwhile goes out once it is.
    QTest::newRow("setting while open")
        << "port.baudrate = 9600;\nport.parity = 'Odd';\nsend('x');\n"
           "log(port.baudrate, port.parity, port.isOpen);\nsleep(300);\n"
           "log(port.baudrate, port.parity, port.isOpen);"
        << 0 << "9600 Odd true\n9600 Odd true\n"
        << "";
    QTest::newRow("exit(n)") << "log('x');\nexit(7);\nlog('not reached');" << 7 << "x\n"
                             << "";
    // The empty line counts: the faulty call is on the third line, which the message must name as
    // "第 3 行". The output written before the error must still arrive.
    QTest::newRow("uncaught error") << "log('before');\n\nundefinedFunction();" << 1 << "before\n"
                                    << "第 3 行";
    // Nothing writes to the other end of the port, so expect gives up after 300 ms and its failure
    // ends the script like an uncaught error.
    QTest::newRow("failed expect") << "expect(/never/, 300);" << 1 << ""
                                   << "第 1 行";
    QTest::newRow("syntax error") << "log('x');\nvar = ;" << 1 << ""
                                  << "第 2 行";
}

void TestScriptCli::exitCodes()
{
    QFETCH(QString, source);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    PtyPair pty;
    QVERIFY(pty.isValid());
    const Run r = run({"--script", writeScript(source), "--port", pty.slavePath()});
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(r.out, out);
    // Messages of the program's own are recognised by the "zintar:" prefix, so other diagnostic
    // lines do not fail a row.
    if (err.isEmpty())
        QVERIFY2(!r.err.contains("zintar:"), qPrintable(r.err));
    else
        QVERIFY2(r.err.contains(err), qPrintable(r.err));
}

void TestScriptCli::talksToSimulatedDevice()
{
    const QString devsim = QStringLiteral(ZINTAR_DEVSIM);
    if (devsim.isEmpty())
        QSKIP("the simulated device is not built here (ZINTAR_HELPERS is off)");
    QProcess device;
    device.start(devsim, {"--period", "50"});
    QVERIFY2(device.waitForStarted(5000), qPrintable(devsim));
    // The device prints the path of its port as its first line, and there is nothing to connect to
    // until that line has been read.
    QVERIFY(device.waitForReadyRead(5000));
    const QString path = QString::fromLocal8Bit(device.readLine()).trimmed();
    QVERIFY(path.startsWith("/dev/"));
    // The script does its own checking: a missing reply makes expect fail, and a counter that has
    // not grown throws, so either one changes the exit code. count() takes the number after the
    // space, so "COUNT 12" gives 12.
    const QString script =
        writeScript("send('PING\\r\\n');\n"
                    "expect(/PONG\\r\\n/, 3000);\n"
                    "log('pong');\n"
                    "function count() {\n"
                    "    send('COUNT?\\r\\n');\n"
                    "    return Number(expect(/COUNT (\\d+)/, 3000).split(' ')[1]);\n"
                    "}\n"
                    "var first = count();\n"
                    "sleep(300);\n"
                    "var second = count();\n"
                    "if (!(second > first))\n"
                    "    throw new Error('no count up: ' + first + ' ' + second);\n"
                    "log('counted up');\n");
    const Run r = run({"--script", script, "--port", path});
    // Stopped before the checks, since a failing check returns from the function at once.
    device.terminate();
    device.waitForFinished(3000);
    QVERIFY(r.finished);
    QVERIFY2(!r.err.contains("zintar:"), qPrintable(r.err));
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QString("pong\ncounted up\n"));
}

void TestScriptCli::talksToShell()
{
    const QString link = dir->filePath("tty");
    QProcess socat;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Gives the shell a known prompt to wait for; --norc and --noprofile below keep startup files
    // from replacing it.
    env.insert("PS1", "zintar$ ");
    socat.setProcessEnvironment(env);
    socat.start("socat", {"PTY,link=" + link + ",raw,echo=0",
                          "EXEC:bash --norc --noprofile -i,pty,stderr,setsid,sigint,sane"});
    if (!socat.waitForStarted(5000))
        QSKIP("socat is not installed (scripts/setup.sh installs it)");
    // socat creates the link only after it has started, so the program must not be given the path
    // earlier.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(link), 5000);
    // The four backslashes shrink to two in the script and to one in the pattern, where it makes
    // the dollar sign literal. The shell may echo the command, but that text holds 6*7 and not 42,
    // so only the computed result matches. The shell leaves with 3 and the script with 5, so an
    // exit code of 5 can only come from the script.
    const QString script = writeScript("send('\\r');\n"
                                       "expect('zintar\\\\$ ', 5000);\n"
                                       "send('echo $((6*7))\\r');\n"
                                       "log(expect(/\\b42\\r?\\n/, 5000).trim());\n"
                                       "send('exit 3\\r');\n"
                                       "exit(5);\n");
    const Run r = run({"--script", script, "--port", link});
    // The script's "exit 3" ends bash, and socat normally follows; it is terminated only if it is
    // still running after three seconds.
    socat.waitForFinished(3000);
    if (socat.state() != QProcess::NotRunning) {
        socat.terminate();
        socat.waitForFinished(3000);
    }
    QVERIFY(r.finished);
    QVERIFY2(!r.err.contains("zintar:"), qPrintable(r.err));
    QCOMPARE(r.exitCode, 5);
    QCOMPARE(r.out, QString("42\n"));
}

void TestScriptCli::fileSystemOutOfReach()
{
    // The script's directory and a file beside it, as they are before the run.
    QFile keep(dir->filePath("keep.txt"));
    QVERIFY(keep.open(QIODevice::WriteOnly));
    keep.write("unchanged\n");
    keep.close();
    const QString script =
        writeScript(QStringLiteral("var DIR = '%1';\n"
                                   "var r = new XMLHttpRequest();\n"
                                   "r.open('PUT', 'file://' + DIR + '/keep.txt');\n"
                                   "r.send('changed');\n"
                                   "log('reached the end');\n")
                        .arg(dir->path()));
    // Records path, size, modification time and content of each entry, so a rewrite with the same
    // bytes would normally show through its time. The list is sorted because the directory
    // iterator promises no order.
    const auto snapshot = [this] {
        QStringList entries;
        QDirIterator it(dir->path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            // The settings file is the program's own: opening a port writes its line settings.
            if (info.fileName().startsWith("duru.cfg"))
                continue;
            QFile file(info.filePath());
            QByteArray content;
            if (info.isFile() && file.open(QIODevice::ReadOnly))
                content = file.readAll();
            entries << info.filePath() + ' ' + QString::number(info.size()) + ' '
                           + QString::number(info.lastModified().toMSecsSinceEpoch()) + ' '
                           + content.toHex();
        }
        entries.sort();
        return entries;
    };
    // Taken after the script is written, so the script file itself is among the entries that must
    // stay unchanged.
    const QStringList before = snapshot();
    PtyPair pty;
    QVERIFY(pty.isValid());
    const Run r = run({"--script", script, "--port", pty.slavePath()});
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.contains("第 2 行"), qPrintable(r.err));
    QCOMPARE(snapshot(), before);
}

void TestScriptCli::usesStoredLineSettings()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    const QString script = writeScript("log(port.baudrate, port.dataBits, port.parity);");
    // Nothing stored for this port: the usual defaults.
    Run r = run({"--script", script, "--port", pty.slavePath()});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QString("115200 8 None\n"));
    // Stored for it: those.
    QFile config(dir->filePath("duru.cfg"));
    // Truncating replaces whatever the first run stored. The entry carries the path of the same
    // pseudo-terminal, which is kept open across both runs so that the name still fits.
    QVERIFY(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
    config.write(QStringLiteral("{\"sp\": {\"comPort\": \"%1\", \"baudrate\": \"9600\", "
                                "\"dataBitCount\": \"7\", \"stopBitCount\": \"1\", "
                                "\"parity\": \"Even\", \"hwFlowCtr\": \"None\"}}")
                     .arg(pty.slavePath())
                     .toUtf8());
    config.close();
    r = run({"--script", script, "--port", pty.slavePath()});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QString("9600 7 Even\n"));
}

void TestScriptCli::refusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("err");
    // SCRIPT and PTY are placeholders, because the table is filled before the row's temporary
    // directory and pseudo-terminal exist.
    QTest::newRow("no port") << QStringList{"--script", "SCRIPT"} << "--script 需要 --port";
    QTest::newRow("missing script")
        << QStringList{"--script", "/nonexistent/x.js", "--port", "PTY"} << "无法读取脚本";
    QTest::newRow("port that does not open")
        << QStringList{"--script", "SCRIPT", "--port", "/nonexistent/tty"} << "打开失败";
}

void TestScriptCli::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, err);
    PtyPair pty;
    QVERIFY(pty.isValid());
    // The script would print "ran", so empty output below shows that a refused start never
    // executes it.
    const QString script = writeScript("log('ran');");
    // The anchors replace only an argument that is exactly the placeholder, so a path that merely
    // contains those letters stays whole.
    arguments.replaceInStrings(QRegularExpression("^SCRIPT$"), script);
    arguments.replaceInStrings(QRegularExpression("^PTY$"), pty.slavePath());
    const Run r = run(arguments);
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.contains(err), qPrintable(r.err));
}

// The test itself runs on QCoreApplication, so it needs no display either.
QTEST_GUILESS_MAIN(TestScriptCli)
#include "testscriptcli.moc"
