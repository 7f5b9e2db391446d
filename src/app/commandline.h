#pragma once

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QString>
#include <QStringList>

/** What the command line asks of this run. */
struct StartOptions
{
    QString configFile;      // --config: the settings file to use; empty when not given
    bool userConfig = false; // --user-config: settings in the user's configuration directory
    QString port;            // --port: the port to select and open at start; empty when not given
    QString language;        // --lang: "zh" or "en"; empty when not given
    QString script;          // --script: a script to run on --port without a window
    QStringList sendFiles;   // --send: files to send by --protocol, no window
    QString receiveFolder;   // --receive: the folder to receive into by --protocol, no window
    QString protocol;        // --protocol: xmodem, xmodem-1k, ymodem or zmodem

    /** A file transfer without a window, not the terminal. */
    bool isTransfer() const { return !sendFiles.isEmpty() || !receiveFolder.isEmpty(); }
};

/**
 * The program's command line: -h/--help, -v/--version, --config FILE, --user-config,
 * --port NAME, --lang zh|en, --list-ports, --script FILE (with --port: runs the script with no
 * window), and a transfer without a window: --send FILE... or --receive DIR with --protocol NAME.
 * Every option is described in the manual page too
 * (packaging/linux/zintar.1.in), which the test test_manpage holds in step with --help. Help,
 * version and the port list need no window, so they are looked for before the application object of
 * the window exists; the rest is read from the arguments that application object leaves (without
 * Qt's own options such as -platform).
 *
 * The texts it shows (help, errors) are translated when they are asked for, so they speak the
 * language installed after parsing, which --lang itself chooses.
 */
class CommandLine
{
    Q_DECLARE_TR_FUNCTIONS(CommandLine)
public:
    CommandLine();

    enum Outcome { Run, ShowHelp, ShowVersion, ShowPorts, Error };

    /**
     * Parses the arguments (the program name first). Help wins over version, version over the
     * port list, all three over errors.
     */
    Outcome parse(const QStringList &arguments);
    /** After parse() returned Run. */
    StartOptions options() const;
    /**
     * After any parse(): --script was given, so the run needs no window (its errors, too, are
     * told without one).
     */
    bool runsScript() const { return parser.isSet(scriptOption); }
    /** After any parse(): the --lang value when it is "zh" or "en", else empty. */
    QString languageArgument() const;
    /** After parse() returned Error: what was wrong, one line. */
    QString errorText() const;
    /**
     * After any parse(): the arguments ask for a file transfer without a window, so a mistake
     * in them ends the process with 2, as a script expects of a transfer program.
     */
    bool asksForTransfer() const;

    /**
     * Prints the help text (a message box where Windows gives the program no console) and ends
     * the process with exitCode. Needs an application object.
     */
    [[noreturn]] void showHelp(int exitCode);
    /** Prints "zintar" and the version, then ends the process. Needs an application object. */
    [[noreturn]] void showVersion() { parser.showVersion(); }
    /**
     * Prints the ports the port box would list, one a line: the name as --port takes it, then a
     * tab and the description when there is one. Then ends the process. Needs an application
     * object.
     */
    [[noreturn]] void showPorts();

private:
    enum class Problem {
        None,
        Parser,
        StrayArgument,
        TwoConfigPlaces,
        UnknownLanguage,
        ScriptWithoutPort,
        TransferWithoutProtocol,
        UnknownProtocol,
        SendAndReceive,
        TransferWithoutPort,
        OneFileOnly,
        UnreadableFile,
        NoFolder,
    };
    /** Checks --send, --receive and --protocol together. */
    bool checkTransfer();

    /** Adds every option, described in the language installed now. */
    void addOptions(QCommandLineParser &to) const;

    QCommandLineParser parser;
    const QCommandLineOption helpOption;
    const QCommandLineOption versionOption;
    const QCommandLineOption configOption;
    const QCommandLineOption userConfigOption;
    const QCommandLineOption portOption;
    const QCommandLineOption languageOption;
    const QCommandLineOption listPortsOption;
    const QCommandLineOption scriptOption;
    const QCommandLineOption sendOption;
    const QCommandLineOption receiveOption;
    const QCommandLineOption protocolOption;
    Problem problem = Problem::None;
    QString problemDetail;
};
