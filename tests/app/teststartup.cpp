#include "base/globals.h"
#include "common/ptypair.h"

#include <QtTest>

#include <unistd.h>

// The real program started as a user starts it: the answers that need no window, the refusal of
// a wrong command line, and a start with its own settings file and a port opened at once.
class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void answersWithoutADisplay_data();
    void answersWithoutADisplay();
    void wrongCommandLineStartsNothing_data();
    void wrongCommandLineStartsNothing();
    void configAndPortAtStart();
    void glIntegrationOnlyWhenChosen_data();
    void glIntegrationOnlyWhenChosen();

private:
    static QProcessEnvironment environment(const QString &platform);
};

QProcessEnvironment TestStartup::environment(const QString &platform)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    return env;
}

void TestStartup::answersWithoutADisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("locale");       // LC_ALL; "" keeps the tests' C locale
    QTest::addColumn<QStringList>("expected"); // texts the output must contain
    QTest::newRow("version") << QStringList{"--version"} << ""
                             << QStringList{"zintar " + programVersion + "\n"};
    QTest::newRow("help") << QStringList{"--help"} << ""
                          << QStringList{"--config <FILE>", "--user-config",  "--port <NAME>",
                                         "--version",       "--lang <zh|en>", "显示本帮助"};
    QTest::newRow("help in English by --lang")
        << QStringList{"--lang", "en", "--help"} << "" << QStringList{"Show this help"};
    QTest::newRow("help follows an English system")
        << QStringList{"--help"} << "de_DE.UTF-8" << QStringList{"Show this help"};
    QTest::newRow("help follows a Chinese system")
        << QStringList{"--help"} << "zh_TW.UTF-8" << QStringList{"显示本帮助"};
    QTest::newRow("--lang zh on an English system")
        << QStringList{"--help", "--lang=zh"} << "en_US.UTF-8" << QStringList{"显示本帮助"};
}

void TestStartup::answersWithoutADisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, locale);
    QFETCH(QStringList, expected);
    QProcess zintar;
    // xcb without a display would abort the program if it built its window first.
    QProcessEnvironment env = environment(QStringLiteral("xcb"));
    if (!locale.isEmpty())
        env.insert(QStringLiteral("LC_ALL"), locale);
    zintar.setProcessEnvironment(env);
    zintar.start(QStringLiteral(ZINTAR_BINARY), arguments);
    QVERIFY(zintar.waitForFinished(20000));
    const QString output = QString::fromUtf8(zintar.readAllStandardOutput());
    QCOMPARE(zintar.exitStatus(), QProcess::NormalExit);
    QCOMPARE(zintar.exitCode(), 0);
    for (const QString &text : expected)
        QVERIFY2(output.contains(text), qUtf8Printable(output));
}

void TestStartup::wrongCommandLineStartsNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("named");
    QTest::newRow("unknown option") << QStringList{"--bogus"} << "bogus";
    QTest::newRow("stray word") << QStringList{"COM3"} << "COM3";
}

void TestStartup::wrongCommandLineStartsNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, named);
    QTemporaryDir dir;
    QProcess zintar;
    zintar.setProcessEnvironment(environment(QStringLiteral("offscreen")));
    zintar.setWorkingDirectory(dir.path());
    zintar.start(QStringLiteral(ZINTAR_BINARY), arguments);
    QVERIFY2(zintar.waitForFinished(20000), "the program ran on");
    QCOMPARE(zintar.exitCode(), 1);
    QVERIFY(QString::fromUtf8(zintar.readAllStandardError()).contains(named));
    QVERIFY2(!QFile::exists(dir.filePath(QStringLiteral("duru.cfg"))), "no settings touched");
}

void TestStartup::configAndPortAtStart()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("elsewhere.cfg"));
    QProcess zintar;
    QProcessEnvironment env = environment(QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ZINTAR_EXTRA_PORTS"), pty.slavePath());
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("zintar.verbose.debug=true"));
    zintar.setProcessEnvironment(env);
    zintar.setWorkingDirectory(dir.path());
    zintar.start(QStringLiteral(ZINTAR_BINARY), {"--config", config, "--port", pty.slavePath()});
    QVERIFY(zintar.waitForStarted());

    // The worker stores the port it opens in the settings file that --config named.
    auto storedPort = [&] {
        QFile file(config);
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        return QJsonDocument::fromJson(file.readAll())["sp"]["comPort"].toString();
    };
    QTRY_COMPARE_WITH_TIMEOUT(storedPort(), pty.slavePath(), 15000);
    // The per-frame line, switched on, reads exactly as it always has: no category before it.
    // The frame is sent again until it shows, in case the first came before the port was read.
    QString errors;
    auto frameLogged = [&] {
        errors += QString::fromUtf8(zintar.readAllStandardError());
        if (errors.split(QLatin1Char('\n')).contains(QStringLiteral("testCount 1")))
            return true;
        pty.write("hello");
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(frameLogged(), 15000);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("duru.cfg"))));
    zintar.kill();
    zintar.waitForFinished();
}

void TestStartup::glIntegrationOnlyWhenChosen_data()
{
    QTest::addColumn<QString>("chosen"); // QT_XCB_GL_INTEGRATION, empty for unset
    QTest::addColumn<bool>("loaded");
    QTest::newRow("nothing chosen") << "" << false;
    QTest::newRow("the user's choice") << "xcb_glx" << true;
}

// The X11 platform would load a GL driver of tens of megabytes that no window of ours draws with;
// a user who names a GL integration still gets it.
void TestStartup::glIntegrationOnlyWhenChosen()
{
    QFETCH(QString, chosen);
    QFETCH(bool, loaded);
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        QSKIP("needs Xvfb");
    // A private X server on a display number it picks itself and writes to our pipe.
    int displayPipe[2];
    QVERIFY(::pipe(displayPipe) == 0);
    QProcess xvfb;
    xvfb.setInputChannelMode(QProcess::ForwardedInputChannel);
    xvfb.start(QStringLiteral("Xvfb"), {"-displayfd", QString::number(displayPipe[1]), "-screen",
                                        "0", "800x600x24", "-nolisten", "tcp"});
    QVERIFY(xvfb.waitForStarted());
    ::close(displayPipe[1]);
    QFile displayFile;
    QVERIFY(displayFile.open(displayPipe[0], QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    const QByteArray display = displayFile.readLine().trimmed();
    QVERIFY2(!display.isEmpty(), "Xvfb gave no display");

    PtyPair pty;
    QVERIFY(pty.isValid());
    QTemporaryDir dir;
    QProcess zintar;
    QProcessEnvironment env = environment(QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + QString::fromLatin1(display));
    env.insert(QStringLiteral("ZINTAR_EXTRA_PORTS"), pty.slavePath());
    env.remove(QStringLiteral("QT_XCB_GL_INTEGRATION"));
    if (!chosen.isEmpty())
        env.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), chosen);
    zintar.setProcessEnvironment(env);
    zintar.setWorkingDirectory(dir.path());
    zintar.start(QStringLiteral(ZINTAR_BINARY), {"--port", pty.slavePath()});
    QVERIFY(zintar.waitForStarted());
    // The port is opened after the window is shown, so the platform is fully set up by then.
    auto portOpened = [&] {
        QFile file(dir.filePath(QStringLiteral("duru.cfg")));
        return file.open(QIODevice::ReadOnly)
               && QJsonDocument::fromJson(file.readAll())["sp"]["comPort"].toString()
                      == pty.slavePath();
    };
    QTRY_VERIFY_WITH_TIMEOUT(portOpened(), 15000);
    QFile maps(QStringLiteral("/proc/%1/maps").arg(zintar.processId()));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    QVERIFY2(mapped.contains("libqxcb.so") || mapped.contains("libQt6XcbQpa"), "not on X11");
    // Qt 6 loads a GL integration only when something first draws with OpenGL, so there only
    // its absence can be checked.
    if (QT_VERSION_MAJOR == 5 || !loaded)
        QCOMPARE(mapped.contains("xcbglintegrations"), loaded);
    zintar.kill();
    zintar.waitForFinished();
    xvfb.terminate();
    xvfb.waitForFinished();
}

QTEST_GUILESS_MAIN(TestStartup)
#include "teststartup.moc"
