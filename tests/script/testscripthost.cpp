/*
 * Runs real scripts on a ScriptHost and checks what they log, how they end and what reaches the
 * other side of the port. For each test, init() joins a pseudo terminal, a SerialScriptPort and a
 * host; the test plays the device by writing to and reading from the pty. runScript() starts a
 * script, waits in the event loop and gathers the host's signals in an Outcome. The last two tests
 * bring a port and host of their own to talk to a separate process.
 */
#include "script/scripthost.h"

#include "common/modemshim.h"
#include "common/ptypair.h"
#include "script/serialscriptport.h"
#include "tools/checksum.h"
#include "tools/crc.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// What one run reported. The defaults describe a script that was refused or did not end in time,
// so check finished before reading much into the other fields.
struct Outcome
{
    bool finished = false;
    int exitCode = -1;
    bool stopped = false;
    QStringList log;
    int errorLine = -1; // -1: no error reported
    QString error;
    qint64 elapsedMs = 0;
};

/** Runs the script to its end (or the timeout) on the host and collects what it reported. */
Outcome runScript(ScriptHost &host, const QString &source, int timeoutMs = 20000)
{
    Outcome out;
    // Stands as the receiver of both connections. The lambdas write into the local out, and the
    // guard's end cuts them off, so a later run on the same host cannot reach an Outcome that is
    // gone.
    QObject guard;
    QObject::connect(&host, &ScriptHost::logLine, &guard,
                     [&out](const QString &line) { out.log << line; });
    QObject::connect(&host, &ScriptHost::failed, &guard, [&out](int line, const QString &text) {
        out.errorLine = line;
        out.error = text;
    });
    // Connected before start(), so that no early signal is lost.
    QSignalSpy finished(&host, &ScriptHost::finished);
    QElapsedTimer timer;
    timer.start();
    if (!host.start(source))
        return out;
    // Waits in an event loop, which also lets the port's reads and the tests' timers on this
    // thread run while the script does.
    out.finished = finished.wait(timeoutMs);
    out.elapsedMs = timer.elapsed();
    if (out.finished) {
        // The signal carries the exit code first and then whether the run was stopped from
        // outside.
        out.exitCode = finished.at(0).at(0).toInt();
        out.stopped = finished.at(0).at(1).toBool();
    }
    return out;
}

// A directory's names, sizes, times and contents, to show that nothing in it changed.
QStringList snapshot(const QString &dir)
{
    QStringList entries;
    // Hidden files and subdirectories are included, so a file created anywhere below the directory
    // shows up.
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        QFile file(info.filePath());
        QByteArray content;
        if (info.isFile() && file.open(QIODevice::ReadOnly))
            content = file.readAll();
        // The modification time is part of the entry, so rewriting a file with the same content
        // can be seen as well.
        entries << QStringLiteral("%1 %2 %3 %4")
                       .arg(info.filePath())
                       .arg(info.size())
                       .arg(info.lastModified().toMSecsSinceEpoch())
                       .arg(QString::fromLatin1(content.toHex()));
    }
    // QDirIterator promises no order; two snapshots can be compared only once sorted.
    entries.sort();
    return entries;
}

} // namespace

// The fixture is built and torn down around each test and each data row, so a port that one script
// closes or reconfigures does not affect the next.
class TestScriptHost : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void endings_data();
    void endings();
    void expectTimesOut();
    void expectMatchesAcrossFrames();
    void stopEndsAnyScriptQuickly_data();
    void stopEndsAnyScriptQuickly();
    void onFrameGetsEveryFrame();
    void portSettingsAndLines();
    void crcMatchesToolBox_data();
    void crcMatchesToolBox();
    void fileSystemOutOfReach_data();
    void fileSystemOutOfReach();
    void talksToSimulatedDevice();
    void talksToShell();

private:
    // Each member relies on the one before it: the port opens the pty's path, and the host is
    // given a plain pointer to the port.
    std::unique_ptr<PtyPair> pty;
    std::unique_ptr<SerialScriptPort> port;
    std::unique_ptr<ScriptHost> host;
};

void TestScriptHost::init()
{
    pty = std::make_unique<PtyPair>();
    QVERIFY(pty->isValid());
    port = std::make_unique<SerialScriptPort>(pty->slavePath());
    // Opened on the device itself, so scripts find an open port and need no port.open() first.
    QVERIFY(port->device().open(QIODevice::ReadWrite));
    host = std::make_unique<ScriptHost>(port.get());
}

void TestScriptHost::cleanup()
{
    // Taken down in reverse, so the host goes while its port still exists, and the port before the
    // pty it has open.
    host.reset();
    port.reset();
    pty.reset();
}

void TestScriptHost::endings_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("errorLine"); // -1: the run reports no error
    QTest::addColumn<QString>("errorPart");
    QTest::addColumn<QStringList>("log");

    // log joins its arguments with single spaces and writes arrays and objects as JSON. Without
    // arguments it still gives a line, an empty one.
    QTest::newRow("ends normally") << "log('a', 1, [2, 3], {b: 4});\nlog()" << 0 << -1 << ""
                                   << QStringList{"a 1 [2,3] {\"b\":4}", ""};
    // The call does not return to the script, so the log holds only what came before it.
    QTest::newRow("exit ends at once")
        << "log('before');\nexit(3);\nlog('after');" << 3 << -1 << "" << QStringList{"before"};
    QTest::newRow("exit without a code")
        << "exit(); log('after')" << 0 << -1 << "" << QStringList{};
    // The exit unwinds even the script's own try and finally.
    QTest::newRow("exit not caught")
        << "try { exit(4); } catch (e) { log('caught'); } finally { log('finally'); }" << 4 << -1
        << "" << QStringList{};
    // A refused code is an ordinary script error: the run ends with 1 and names the line of the
    // call.
    QTest::newRow("exit code out of range") << "\nexit(256);" << 1 << 2 << "256" << QStringList{};
    QTest::newRow("error in a function: its own line")
        << "function f() {\n    return null.x;\n}\nlog('go');\nf();" << 1 << 2 << "TypeError"
        << QStringList{"go"};
    QTest::newRow("thrown text") << "\n\nthrow 'boom';" << 1 << 0 << "boom" << QStringList{};
    QTest::newRow("syntax error") << "log('never');\nvar = 3;" << 1 << 2 << "SyntaxError"
                                  << QStringList{};
    QTest::newRow("error from a host function: the calling line")
        << "var a = 1;\nsendHex('zz');" << 1 << 2 << "zz" << QStringList{};
    // Unlike exit, a timed-out expect throws an error the script can catch. The 10 ms limit keeps
    // the row quick.
    QTest::newRow("caught expect, own exit code")
        << "try { expect('never', 10); } catch (e) { exit(5); }" << 5 << -1 << "" << QStringList{};
    // The name is baudrate, in lower case. Setting an unknown property is an error instead of
    // quietly adding one, so a typing slip cannot pass unnoticed.
    QTest::newRow("misspelt port property")
        << "\nport.baudRate = 9600;" << 1 << 2 << "baudRate" << QStringList{};
    QTest::newRow("port setting out of range")
        << "port.dataBits = 9;" << 1 << 1 << "dataBits" << QStringList{};
    QTest::newRow("byte out of range")
        << "crc.modbus([1, 256]);" << 1 << 1 << "256" << QStringList{};
    QTest::newRow("handler must be a function")
        << "onFrame('x');" << 1 << 1 << "onFrame" << QStringList{};
    QTest::newRow("sending on a closed port")
        << "port.close();\nlog(port.isOpen);\nsend('x');" << 1 << 3 << "" << QStringList{"false"};
    // The script cannot replace the functions it is given.
    QTest::newRow("host functions are fixed")
        << "send = 1; port = 2; crc.modbus = 3;\nlog(typeof send, typeof port, typeof crc.modbus)"
        << 0 << -1 << "" << QStringList{"function object function"};
}

void TestScriptHost::endings()
{
    QFETCH(QString, source);
    QFETCH(int, exitCode);
    QFETCH(int, errorLine);
    QFETCH(QString, errorPart);
    QFETCH(QStringList, log);

    const Outcome out = runScript(*host, source);
    QVERIFY(out.finished);
    QCOMPARE(out.exitCode, exitCode);
    QVERIFY(!out.stopped);
    QCOMPARE(out.errorLine, errorLine);
    // An empty errorPart is contained in any text, so this line checks nothing in rows without an
    // expected message. The next check still demands some message wherever a line is expected.
    QVERIFY2(out.error.contains(errorPart), qPrintable(out.error));
    if (errorLine >= 0)
        QVERIFY(!out.error.isEmpty());
    QCOMPARE(out.log, log);
}

void TestScriptHost::expectTimesOut()
{
    // Text keeps coming, none of it matches: the wait ends at its limit, not at the last frame.
    QTimer chatter;
    connect(&chatter, &QTimer::timeout, this, [this] { pty->write("noise\r\n"); });
    // A frame every 20 ms makes about twenty within the limit of 400 ms. If each one restarted the
    // wait, it would go on until runScript gives up.
    chatter.start(20);
    const Outcome out = runScript(*host, "log('start');\nexpect(/PROMPT>/, 400);\nlog('never');");
    QVERIFY(out.finished);
    QCOMPARE(out.exitCode, 1);
    QCOMPARE(out.errorLine, 2);
    // The message has to name both the pattern and the limit, so a user can tell which expect
    // failed.
    QVERIFY2(out.error.contains("PROMPT>") && out.error.contains("400"), qPrintable(out.error));
    QCOMPARE(out.log, QStringList{"start"});
    // The lower bound proves the full wait; the upper one leaves a slow machine about a second for
    // starting the script and ending it.
    QVERIFY2(out.elapsedMs >= 400 && out.elapsedMs < 1500,
             qPrintable(QString::number(out.elapsedMs)));
}

void TestScriptHost::expectMatchesAcrossFrames()
{
    // The device answers in pieces, one of them in the middle of a character, after binary
    // bytes (a zero, a character's start that never ends), and keeps text before and after the
    // match: each expect takes what follows the previous match.
    const QByteArray degrees = QStringLiteral("温度").toUtf8();
    // 0xe6 opens a three-byte UTF-8 character, but the next frame goes on with a zero. The decoder
    // must give it up without swallowing the text that follows.
    pty->write(QByteArray("\xaa\xe6", 2));
    QTimer::singleShot(100, this, [this, degrees] {
        pty->write(QByteArray("\x00> PO", 5));
        QTimer::singleShot(50, this, [this, degrees] {
            // Each of the two characters is three bytes long, so left(4) cuts after the first byte
            // of the second one; the rest comes with the next write. PONG is split too, into PO
            // and NG.
            pty->write("NG\r\nvalue=41 " + degrees.left(4));
            QTimer::singleShot(50, this,
                               [this, degrees] { pty->write(degrees.mid(4) + " value=42\r\n"); });
        });
    });
    const Outcome out = runScript(*host, "log(expect('PONG', 3000));\n"
                                         "log(expect(/VALUE=\\d+/i, 3000));\n"
                                         "log(expect('温度', 3000));\n"
                                         "log(expect(/value=\\d+/, 3000));\n");
    QCOMPARE(out.exitCode, 0);
    // The second expect finds value=41 only because of its i flag. The last one uses up neither
    // that text again nor stops at it, and so gives value=42.
    QCOMPARE(out.log, (QStringList{"PONG", "value=41", "温度", "value=42"}));
}

void TestScriptHost::stopEndsAnyScriptQuickly_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("endless loop") << "log('running'); while (true) {}";
    // The finally block continues the outer loop, so a stop that was raised as an ordinary
    // exception would be swallowed and the script would spin on.
    QTest::newRow("endless loop with try") << "log('running'); for (;;) { try { while (true) {} } "
                                              "catch (e) {} finally { continue; } }";
    // 600000 ms is ten minutes, far beyond the limit of the test: only the stop can end this row
    // and the next in time.
    QTest::newRow("long sleep") << "log('running'); sleep(600000);";
    QTest::newRow("long expect") << "log('running'); expect('never', 600000);";
    QTest::newRow("loop in a frame handler")
        << "onFrame(function () { while (true) {} }); log('running');";
}

void TestScriptHost::stopEndsAnyScriptQuickly()
{
    QFETCH(QString, source);
    QSignalSpy logged(host.get(), &ScriptHost::logLine);
    QSignalSpy finished(host.get(), &ScriptHost::finished);
    QVERIFY(host->start(source));
    // The log line shows that the script has got going; stopping earlier would test the start
    // instead.
    QVERIFY(logged.wait(5000));
    // Needed by the handler row, whose loop begins only when a frame arrives. The other rows take
    // it as passing data.
    pty->write("a frame\r\n");
    QTest::qWait(200); // spinning, waiting or in the handler by now
    // In the handler row the main code has run to its end by now, yet the run goes on because a
    // handler is set.
    QVERIFY(host->isRunning());
    QElapsedTimer timer;
    timer.start();
    host->stop();
    // The wait is longer than the 100 ms allowed below, so a slow stop fails with its measured
    // time rather than a bare timeout.
    QVERIFY(finished.wait(2000));
    const qint64 elapsed = timer.elapsed();
    QVERIFY2(elapsed < 100, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
    // A stopped run has exit code 1 like a failed one; only the second argument tells them apart.
    QCOMPARE(finished.at(0).at(0).toInt(), 1);
    QCOMPARE(finished.at(0).at(1).toBool(), true);
    QVERIFY(!host->isRunning());
    // The host takes the next script.
    const Outcome next = runScript(*host, "log('again')");
    // A loop that was cut short must leave nothing behind that blocks or ends the following run.
    QCOMPARE(next.log, QStringList{"again"});
}

void TestScriptHost::onFrameGetsEveryFrame()
{
    // Taken before the run starts, as the lower bound for the time stamped on the frames.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    // Each frame is written only once the script has seen the previous one, so that the pty
    // keeps them apart.
    connect(host.get(), &ScriptHost::logLine, this, [this](const QString &line) {
        // The chain is driven by the log: "ready" brings the first frame, and the line logged for
        // "abc" brings the second.
        if (line == "ready")
            pty->write("abc");
        else if (line.startsWith("abc"))
            pty->write(QByteArray("\x00\xff\x7f", 3));
    });
    const Outcome out =
        runScript(*host, "var seen = 0;\n"
                         "onFrame(function (frame) {\n"
                         "    log(frame.text, JSON.stringify(frame.bytes), typeof frame.time,\n"
                         "        frame.time);\n"
                         "    if (++seen === 2)\n"
                         "        exit(7);\n"
                         "});\n"
                         "log('ready');\n");
    // exit works from inside the handler too. Without it the run would stay open, waiting for more
    // frames.
    QCOMPARE(out.exitCode, 7);
    // "ready" and one line for each of the two frames.
    QCOMPARE(out.log.size(), 3);
    // The line splits cleanly into text, bytes, type and time, because JSON.stringify puts no
    // spaces between the numbers.
    const QStringList first = out.log.at(1).split(' ');
    QCOMPARE(first.mid(0, 3), (QStringList{"abc", "[97,98,99]", "number"}));
    const qint64 time = first.at(3).toLongLong();
    QVERIFY(time >= before && time <= QDateTime::currentMSecsSinceEpoch());
    // Only the part after the text is compared here: the bytes 0, 255 and 127 have no plain text
    // form, but as numbers they must arrive unchanged.
    QVERIFY2(out.log.at(2).contains(" [0,255,127] number "), qPrintable(out.log.at(2)));
    const QSignalSpy none(host.get(), &ScriptHost::finished);
    QCOMPARE(host->frameStats().handled, 2);
}

void TestScriptHost::portSettingsAndLines()
{
    const QString path = pty->slavePath();
    // init() opened the port. Closing it lets the script make its settings on a closed port, and
    // they must still hold after port.open().
    port->device().close();
    ModemShim::forget(path);
    const Outcome out = runScript(*host, "log(port.isOpen);\n"
                                         "port.baudrate = 57600;\n"
                                         "port.dataBits = '7';\n"
                                         "port.stopBits = 2;\n"
                                         "port.parity = 'even';\n"
                                         "port.flowControl = 'Software';\n"
                                         "port.open();\n"
                                         "log(port.isOpen, port.baudrate, port.dataBits,\n"
                                         "    port.stopBits, port.parity, port.flowControl);\n"
                                         "port.dtr = true;\n"
                                         "port.rts = false;\n"
                                         "log(port.dtr, port.rts);\n"
                                         "port.sendBreak(30);\n"
                                         "sleep(100);\n"
                                         "sendHex('41 42 43');\n"
                                         "sendHex('4445');\n"
                                         "sendHex([0x46, 0]);\n"
                                         "send('温\\n');\n");
    QCOMPARE(out.error, QString());
    QCOMPARE(out.exitCode, 0);
    // The settings were given in mixed forms, dataBits as a string and parity in lower case, and
    // read back in one form: numbers as digits, names as in the port's lists.
    QCOMPARE(out.log, (QStringList{"false", "true 57600 7 2 Even Software", "true false"}));
    QCOMPARE(port->device().baudRate(), 57600);
    QCOMPARE(port->device().dataBits(), QSerialPort::Data7);
    QCOMPARE(port->device().parity(), QSerialPort::EvenParity);
    // "41 42 43" gives ABC, "4445" gives DE and the array gives F and a zero, 7 bytes in all. The
    // character takes 3 bytes in UTF-8 and the LF one, which makes 11.
    QCOMPARE(pty->read(11), QByteArray("ABCDEF\0", 7) + QStringLiteral("温\n").toUtf8());
    // What needs no shim is checked above, so a skipped run has still tested the settings and the
    // sent bytes.
    if (!ModemShim::active())
        QSKIP("the modem line shim does not see this build's port calls");
    QCOMPARE(ModemShim::lines(path).dtr, 1);
    QCOMPARE(ModemShim::lines(path).rts, 0);
    const auto breaks = ModemShim::breakEvents(path);
    // One break is two events, on and then off. The script sleeps 100 ms after a break of 30 ms,
    // so the off falls within the run.
    QCOMPARE(breaks.size(), 2);
    QVERIFY(breaks.at(0).on && !breaks.at(1).on);
}

void TestScriptHost::crcMatchesToolBox_data()
{
    QTest::addColumn<QString>("argument"); // as the script writes it
    QTest::addColumn<QByteArray>("bytes");
    // The same nine characters go in as script text and as bytes, so both sides must work on the
    // same UTF-8 form.
    QTest::newRow("check string") << "'123456789'" << QByteArray("123456789");
    QTest::newRow("empty") << "[]" << QByteArray();
    // The length is given because the request holds zero bytes, at which the plain constructor
    // would stop.
    QTest::newRow("modbus request")
        << "[0x01, 0x03, 0x00, 0x00, 0x00, 0x0A]" << QByteArray("\x01\x03\x00\x00\x00\x0a", 6);
    QTest::newRow("high bytes") << "[0xFF, 0x80, 0x7F, 0xFE, 0xFF]"
                                << QByteArray("\xff\x80\x7f\xfe\xff");
    QTest::newRow("typed array") << "new Uint8Array([0xAA, 0x55, 0x03, 0x01])"
                                 << QByteArray("\xaa\x55\x03\x01");
    QTest::newRow("text as UTF-8") << "'温度'" << QStringLiteral("温度").toUtf8();
}

void TestScriptHost::crcMatchesToolBox()
{
    QFETCH(QString, argument);
    QFETCH(QByteArray, bytes);
    const Outcome out =
        runScript(*host, QStringLiteral("var b = %1;\nlog(JSON.stringify([crc.modbus(b), "
                                        "crc.ccitt(b), crc.crc8(b), crc.crc32(b), crc.sum8(b)]));")
                             .arg(argument));
    QCOMPARE(out.exitCode, 0);
    QCOMPARE(out.log.size(), 1);
    // The script returns its five results as one JSON array, in the order of the calls, so a
    // single log line carries them all.
    const QJsonArray results = QJsonDocument::fromJson(out.log.at(0).toUtf8()).array();
    QCOMPARE(results.size(), 5);
    QCOMPARE(results.at(0).toDouble(), double(crcOf(bytes, CrcKind::Crc16Modbus)));
    QCOMPARE(results.at(1).toDouble(), double(crcOf(bytes, CrcKind::Crc16CcittFalse)));
    QCOMPARE(results.at(2).toDouble(), double(crcOf(bytes, CrcKind::Crc8)));
    // Compared as doubles since a 32-bit value can exceed the range of int, while a double holds
    // it exactly. A script result that came out negative would fail here.
    QCOMPARE(results.at(3).toDouble(), double(crcOf(bytes, CrcKind::Crc32)));
    // The one-byte sum, as the tool box shows it with one byte chosen.
    const QString sumText =
        checksumText(checksumOf(bytes, ChecksumMode::Sum), ChecksumMode::Sum, 0);
    // mid(2) drops the two characters before the hex digits. For "123456789" the characters add up
    // to 477, or 0x1DD, of which one byte keeps 0xDD = 221.
    QCOMPARE(results.at(4).toDouble(), double(sumText.mid(2).toUInt(nullptr, 16)));
}

void TestScriptHost::fileSystemOutOfReach_data()
{
    // Each row tries one way to a file the way other JavaScript hosts offer it; DIR stands for
    // the directory under watch. None may exist here.
    QTest::addColumn<QString>("attempt");
    QTest::newRow("Qt.include") << "Qt.include(DIR + '/keep.js');";
    QTest::newRow("XMLHttpRequest write")
        << "var r = new XMLHttpRequest();\nr.open('PUT', 'file://' + DIR + '/new.txt');\n"
           "r.send('x');";
    QTest::newRow("require fs") << "require('fs').writeFileSync(DIR + '/new.txt', 'x');";
    QTest::newRow("console") << "console.log('x');";
    QTest::newRow("shell-style load") << "load(DIR + '/keep.js');";
    // An import takes only a string literal, not DIR + a name, so the test puts the real path into
    // the source in place of DIR_LITERAL.
    QTest::newRow("static import")
        << "import x from '" + QStringLiteral("DIR_LITERAL") + "/keep.mjs';";
    // Where dynamic import() exists it must not load a file either: the module would throw.
    QTest::newRow("dynamic import")
        << "var p = import('file://' + DIR + '/keep.mjs');\n"
           "var loaded = false;\n"
           "p.then(function () { loaded = true; }, function (e) { throw e; });\n"
           "sleep(200);\n"
           "if (!loaded) throw new Error('not loaded');";
    // Reaches for the global object by a detour, in case names are kept only from direct use.
    QTest::newRow("global through Function") << "Function('return this')().Qt.include(DIR + "
                                                "'/keep.js');";
    QTest::newRow("QObject behind the functions")
        << "Object.getOwnPropertyNames(this).forEach(function (n) {\n"
           "    var v = this[n];\n"
           "    if (v && typeof v.deleteLater === 'function') { v.deleteLater(); return; }\n"
           "});\n"
           "throw new Error('no host object found');";
}

void TestScriptHost::fileSystemOutOfReach()
{
    QFETCH(QString, attempt);
    QTemporaryDir dir;
    // Checked first because the snapshots mean nothing without a directory.
    QVERIFY(dir.isValid());
    {
        // The block ends the life of both QFile objects, which writes out and closes the files
        // before the first snapshot is taken.
        QFile js(dir.filePath("keep.js"));
        QVERIFY(js.open(QIODevice::WriteOnly));
        js.write("var touched = true;\n");
        QFile mjs(dir.filePath("keep.mjs"));
        QVERIFY(mjs.open(QIODevice::WriteOnly));
        // The module throws as soon as it runs, so its message in the error would give away that
        // it was loaded.
        mjs.write("export var x = 1;\nthrow new Error('module ran');\n");
    }
    const QStringList before = snapshot(dir.path());
    // Only the static import row holds this word; the other rows reach the directory through the
    // DIR variable.
    attempt.replace("DIR_LITERAL", dir.path());
    const QString source =
        QStringLiteral("var DIR = '%1';\n%2\nlog('reached the end');").arg(dir.path(), attempt);
    const Outcome out = runScript(*host, source);
    QVERIFY(out.finished);
    // Each attempt has to end in a script error. An attempt that did nothing and went on would log
    // "reached the end" and exit with 0.
    QCOMPARE(out.exitCode, 1);
    QVERIFY(out.errorLine >= 1);
    QVERIFY(!out.error.isEmpty());
    QVERIFY(!out.error.contains("module ran"));
    QVERIFY(out.log.isEmpty());
    // Proves that the attempt wrote, changed and removed nothing, whatever error the script
    // reported.
    QCOMPARE(snapshot(dir.path()), before);
}

void TestScriptHost::talksToSimulatedDevice()
{
    const QString devsim = QStringLiteral(ZINTAR_DEVSIM);
    // An empty path means that the helper program was not built, which skips the test rather than
    // failing it.
    if (devsim.isEmpty())
        QSKIP("the simulated device is not built here (ZINTAR_HELPERS is off)");
    QProcess device;
    device.start(devsim, {"--period", "50"});
    QVERIFY2(device.waitForStarted(5000), qPrintable(devsim));
    QVERIFY(device.waitForReadyRead(5000));
    // The first line the device prints is the path of the terminal it listens on.
    const QString path = QString::fromLocal8Bit(device.readLine()).trimmed();
    QVERIFY(path.startsWith("/dev/"));
    // A separate pair instead of the fixture's, whose port is tied to the pty from init(). The
    // port is declared first so that it outlives its host.
    SerialScriptPort devicePort(path);
    ScriptHost deviceHost(&devicePort);
    // count() takes the digits after "COUNT " and makes a number of them; as strings, "9" would
    // rank above "10". The sleep between the two calls gives the device time to count on.
    const Outcome out =
        runScript(deviceHost, "port.open();\n"
                              "send('PING\\r\\n');\n"
                              "expect(/PONG\\r\\n/, 3000);\n"
                              "function count() {\n"
                              "    send('COUNT?\\r\\n');\n"
                              "    return Number(expect(/COUNT \\d+/, 3000).split(' ')[1]);\n"
                              "}\n"
                              "var first = count();\n"
                              "sleep(300);\n"
                              "var second = count();\n"
                              "if (!(second > first))\n"
                              "    throw new Error('no count up: ' + first + ' ' + second);\n"
                              "log('counted up');\n");
    // Ended before the checks, since a failed QCOMPARE leaves the method at once.
    device.terminate();
    device.waitForFinished(3000);
    QCOMPARE(out.error, QString());
    QCOMPARE(out.exitCode, 0);
    QCOMPARE(out.log, QStringList{"counted up"});
}

void TestScriptHost::talksToShell()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString link = dir.filePath("tty");
    QProcess socat;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A fixed prompt for the script to wait for; --norc and --noprofile keep the startup files
    // from replacing it.
    env.insert("PS1", "zintar$ ");
    socat.setProcessEnvironment(env);
    // socat joins two terminals: a raw one under the link for the script's port, and one on which
    // bash runs as in an interactive session.
    socat.start("socat", {"PTY,link=" + link + ",raw,echo=0",
                          "EXEC:bash --norc --noprofile -i,pty,stderr,setsid,sigint,sane"});
    if (!socat.waitForStarted(5000))
        QSKIP("socat is not installed (scripts/setup.sh installs it)");
    // A started process has not necessarily made its link yet, and opening the port before that
    // would fail.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(link), 5000);
    SerialScriptPort shellPort(link);
    ScriptHost shellHost(&shellPort);
    // After C++ and JavaScript have read the escapes, the prompt pattern holds \$, a literal
    // dollar in a regular expression. The terminal may echo the command, but "$((6*7))" does not
    // contain 42, so a match can come only from the shell having worked it out.
    const Outcome out = runScript(shellHost, "port.open();\n"
                                             "send('\\r');\n"
                                             "expect('zintar\\\\$ ', 5000);\n"
                                             "send('echo $((6*7))\\r');\n"
                                             "log(expect(/\\b42\\r?\\n/, 5000).trim());\n"
                                             "send('exit\\r');\n");
    // The script's exit ends bash and with it socat; terminate() is for the case that it does not
    // end in time.
    socat.waitForFinished(3000);
    if (socat.state() != QProcess::NotRunning) {
        socat.terminate();
        socat.waitForFinished(3000);
    }
    QCOMPARE(out.error, QString());
    QCOMPARE(out.exitCode, 0);
    QCOMPARE(out.log, QStringList{"42"});
}

QTEST_GUILESS_MAIN(TestScriptHost)
#include "testscripthost.moc"
