/*
 * Checks argument parsing and the choice of settings path with tables: each _data function lists
 * rows, and the function of the same name runs once per row. The parsing tests prepend a program
 * name, parse, and compare the outcome, the error text, the options or the language. The location
 * test really changes the process's working directory, so the starting directory is saved first
 * and restored afterwards. The user's configuration directory is redirected before any row runs.
 */
#include "app/commandline.h"
#include "app/configlocation.h"

#include <QtTest>

// The command line, and where each way of starting keeps the settings file.
class TestCommandLine : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void parse_data();
    void parse();
    void languageArgument_data();
    void languageArgument();
    void configLocation_data();
    void configLocation();

private:
    // Holds the redirected configuration directory and the working directories of the location
    // rows; all of it is deleted with the test object.
    QTemporaryDir temp;
    QString startDirectory;
};

// Lets Outcome travel through QVariant, which is how a test table stores its columns and QFETCH
// reads them back.
Q_DECLARE_METATYPE(CommandLine::Outcome)

void TestCommandLine::initTestCase()
{
    QVERIFY(temp.isValid());
    startDirectory = QDir::currentPath();
    // The application name is part of the path that AppConfigLocation gives, so it is fixed before
    // any path is asked for.
    QCoreApplication::setApplicationName(QStringLiteral("zintar"));
    // The user's configuration directory of this test is inside the temporary directory.
    qputenv("XDG_CONFIG_HOME", temp.filePath(QStringLiteral("xdg")).toLocal8Bit());
#ifdef Q_OS_WIN
    // Windows does not consult XDG_CONFIG_HOME for its standard paths; test mode keeps them away
    // from the user's real settings there.
    QStandardPaths::setTestModeEnabled(true);
#endif
}

// Covers a location row that fails before its own restore, so the process does not stay inside a
// directory about to be deleted.
void TestCommandLine::cleanupTestCase()
{
    QDir::setCurrent(startDirectory);
}

void TestCommandLine::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<CommandLine::Outcome>("outcome");
    // This column and the next two are compared only in rows whose outcome is Run. Elsewhere they
    // are fillers: "two places for the settings" passes a.cfg yet lists an empty configFile.
    QTest::addColumn<QString>("configFile");
    QTest::addColumn<bool>("userConfig");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("errorNames"); // a word the error text must contain

    QTest::newRow("nothing given") << QStringList{} << CommandLine::Run << "" << false << ""
                                   << "";
    QTest::newRow("config and port") << QStringList{"--config", "/tmp/a b.cfg", "--port", "COM3"}
                                     << CommandLine::Run << "/tmp/a b.cfg" << false << "COM3"
                                     << "";
    QTest::newRow("values after =") << QStringList{"--config=x.cfg", "--port=/dev/ttyUSB0"}
                                    << CommandLine::Run << "x.cfg" << false << "/dev/ttyUSB0"
                                    << "";
    QTest::newRow("user config") << QStringList{"--user-config"} << CommandLine::Run << "" << true
                                 << ""
                                 << "";
    QTest::newRow("help") << QStringList{"-h"} << CommandLine::ShowHelp << "" << false << ""
                          << "";
    // The unknown option comes first here, so the row fails if parsing stops at the first mistake
    // before looking for --help.
    QTest::newRow("help wins over a mistake")
        << QStringList{"--bogus", "--help"} << CommandLine::ShowHelp << "" << false << ""
        << "";
    QTest::newRow("version") << QStringList{"--version"} << CommandLine::ShowVersion << "" << false
                             << ""
                             << "";
    QTest::newRow("port list") << QStringList{"--list-ports"} << CommandLine::ShowPorts << ""
                               << false << ""
                               << "";
    QTest::newRow("version wins over the port list")
        << QStringList{"--list-ports", "-v"} << CommandLine::ShowVersion << "" << false << ""
        << "";
    QTest::newRow("unknown option")
        << QStringList{"--bogus"} << CommandLine::Error << "" << false << ""
        << "bogus";
    QTest::newRow("port without its name")
        << QStringList{"--port"} << CommandLine::Error << "" << false << ""
        << "port";
    // Before, any word was taken and ignored: "zintar COM3" started without opening anything.
    QTest::newRow("bug: a stray word passed unnoticed")
        << QStringList{"COM3"} << CommandLine::Error << "" << false << ""
        << "COM3";
    QTest::newRow("unknown language")
        << QStringList{"--lang", "fr"} << CommandLine::Error << "" << false << ""
        << "fr";
    QTest::newRow("language without its value")
        << QStringList{"--lang"} << CommandLine::Error << "" << false << ""
        << "lang";
    // Each option is valid alone; the pair is refused, and the message must name --user-config.
    QTest::newRow("two places for the settings")
        << QStringList{"--config", "a.cfg", "--user-config"} << CommandLine::Error << "" << false
        << ""
        << "--user-config";
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Outcome, outcome);
    QFETCH(QString, errorNames);
    // The list takes the form of QCoreApplication::arguments(), with the program name first, so a
    // row lists only what follows it.
    arguments.prepend(QStringLiteral("zintar"));
    CommandLine commandLine;
    QCOMPARE(commandLine.parse(arguments), outcome);
    if (outcome == CommandLine::Error)
        QVERIFY2(commandLine.errorText().contains(errorNames), qPrintable(commandLine.errorText()));
    // Help, version, port list and error rows end here, as their options are not part of what is
    // tested.
    if (outcome != CommandLine::Run)
        return;
    const StartOptions options = commandLine.options();
    // QTEST compares the value with the named column of the current row, so no separate QFETCH is
    // needed for these three.
    QTEST(options.configFile, "configFile");
    QTEST(options.userConfig, "userConfig");
    QTEST(options.port, "port");
}

void TestCommandLine::languageArgument_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("language");
    QTest::newRow("not given") << QStringList{"--port", "COM1"} << "";
    QTest::newRow("english") << QStringList{"--lang", "en"} << "en";
    QTest::newRow("chinese after =") << QStringList{"--lang=zh"} << "zh";
    // An unsupported language reads as not given, the same empty string as in the first row; that
    // it is also an error is checked in parse_data.
    QTest::newRow("unknown") << QStringList{"--lang", "de"} << "";
    // Help and mistakes are told in the language asked for, so it is read despite them.
    QTest::newRow("with help") << QStringList{"--lang", "en", "--help"} << "en";
    QTest::newRow("with a mistake") << QStringList{"--lang", "en", "COM3"} << "en";
}

void TestCommandLine::languageArgument()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, language);
    arguments.prepend(QStringLiteral("zintar"));
    CommandLine commandLine;
    // The outcome is ignored on purpose, because languageArgument must answer even when parsing
    // ends in help or an error.
    commandLine.parse(arguments);
    QCOMPARE(commandLine.languageArgument(), language);
    // The same object parses the same list a second time, so a repeated parse must give the same
    // language. The options are compared only for rows that would start the program; "with help"
    // and "with a mistake" stop at the check above.
    if (commandLine.parse(arguments) == CommandLine::Run)
        QCOMPARE(commandLine.options().language, language);
}

void TestCommandLine::configLocation_data()
{
    QTest::addColumn<QString>("configFile");
    QTest::addColumn<bool>("userConfig");
    QTest::addColumn<bool>("workingDirectoryGone");
    // Any value other than "user" is compared literally, so "duru.cfg" means the relative path
    // itself and not an absolute one.
    QTest::addColumn<QString>("expected"); // "user" for the user's configuration directory

    QTest::newRow("working directory, as always") << "" << false << false << "duru.cfg";
    QTest::newRow("the file named") << "sub/mine.cfg" << false << false << "sub/mine.cfg";
    QTest::newRow("desktop start") << "" << true << false << "user";
#ifdef Q_OS_UNIX
    // A directory where nothing can be created, even by root: the settings were silently lost.
    QTest::newRow("bug: working directory cannot take the file") << "" << false << true << "user";
#endif
}

void TestCommandLine::configLocation()
{
    QFETCH(QString, configFile);
    QFETCH(bool, userConfig);
    QFETCH(bool, workingDirectoryGone);
    QFETCH(QString, expected);

    // The X's are replaced with a unique suffix, so each row starts in an empty directory of its
    // own.
    QTemporaryDir work(temp.filePath(QStringLiteral("work-XXXXXX")));
    QVERIFY(QDir::setCurrent(work.path()));
    // Removes the directory while the process stands in it. Unix allows this, which is why the row
    // asking for it exists only there.
    if (workingDirectoryGone)
        QVERIFY(work.remove());
    // Clears what an earlier row created, so that finding the directory below shows that this call
    // made it.
    QDir(temp.filePath(QStringLiteral("xdg"))).removeRecursively();

    StartOptions options;
    options.configFile = configFile;
    options.userConfig = userConfig;
    const QString path = configFilePathFor(options);
    // Done before the checks, since a failing one returns at once; it also leaves the work
    // directory before that is deleted at the end of the function.
    QDir::setCurrent(startDirectory);

    if (expected == QLatin1String("user")) {
        const QString userDirectory =
            QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        QCOMPARE(path, QDir(userDirectory).filePath(QStringLiteral("duru.cfg")));
        QVERIFY2(QFileInfo(userDirectory).isDir(), "the directory is created");
    } else {
        QCOMPARE(path, expected);
        // Finding out left nothing behind: the store decides when the file appears.
        QVERIFY(!QFile::exists(work.filePath(QStringLiteral("duru.cfg"))));
    }
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "testcommandline.moc"
