#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

/** What the command line asks of this run. */
struct StartOptions
{
    QString configFile;      // --config: the settings file to use; empty when not given
    bool userConfig = false; // --user-config: settings in the user's configuration directory
    QString port;            // --port: the port to select and open at start; empty when not given
};

/**
 * The program's command line: -h/--help, -v/--version, --config FILE, --user-config and
 * --port NAME. Help and version need no window, so they are looked for before the application
 * object of the window exists; the rest is read from the arguments that application object leaves
 * (without Qt's own options such as -platform).
 */
class CommandLine
{
public:
    CommandLine();

    enum Outcome { Run, ShowHelp, ShowVersion, Error };

    /** Parses the arguments (the program name first). Help wins over version, both over errors. */
    Outcome parse(const QStringList &arguments);
    /** After parse() returned Run. */
    StartOptions options() const;
    /** After parse() returned Error: what was wrong, one line. */
    QString errorText() const { return error; }

    /**
     * Prints the help text (a message box where Windows gives the program no console) and ends
     * the process with exitCode. Needs an application object.
     */
    [[noreturn]] void showHelp(int exitCode) { parser.showHelp(exitCode); }
    /** Prints "zintar" and the version, then ends the process. Needs an application object. */
    [[noreturn]] void showVersion() { parser.showVersion(); }

private:
    QCommandLineParser parser;
    QCommandLineOption helpOption;
    QCommandLineOption versionOption;
    QCommandLineOption configOption;
    QCommandLineOption userConfigOption;
    QCommandLineOption portOption;
    QString error;
};
