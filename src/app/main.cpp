#include "app/commandline.h"
#include "app/configlocation.h"
#include "app/headlessscript.h"
#include "serial/devicechange.h"
#include "base/globals.h"
#include "serial/myserialportinfo.h"
#include "app/processtuning.h"
#include "app/transferrun.h"
#include "base/qtcompat.h"
#include "base/translation.h"
#include "base/uilanguage.h"
#include "config/myconfigure.h"
#include "mainwindow/mainwindow.h"
#include "online/myhttphandle.h"
#include "ui/appicon.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

#ifdef Q_OS_LINUX
#include "serial/portplacewatcher.h"
#include "serial/udevportmonitor.h"
#endif

namespace {

// Help, version and the port list need no window: they are answered before the window's
// application object exists, which on Linux would fail without a display.
void answerHelpOrVersion(CommandLine &commandLine, int &argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine::Outcome outcome = commandLine.parse(arguments);
    if (outcome != CommandLine::ShowHelp && outcome != CommandLine::ShowVersion
        && outcome != CommandLine::ShowPorts)
        return;
    QCoreApplication app(argc, argv);
    if (outcome == CommandLine::ShowVersion)
        commandLine.showVersion();
    // The settings file is not read for these: the system's language, or the one --lang names.
    useUiLanguage(chooseUiLanguage(systemLocaleName(), commandLine.languageArgument(), QString()));
    if (outcome == CommandLine::ShowPorts)
        commandLine.showPorts();
    commandLine.showHelp(0);
}

void reportCommandLineError(const QString &error, bool inWindow);

// A script run needs no window either, so no display: it runs (or its command-line mistake is
// told) before the window's application object exists. Returns false when the run is not one.
bool runScriptIfAsked(CommandLine &commandLine, int &argc, char *argv[], int &exitCode);

// A transfer without a window needs no display either: it runs on a core application object,
// and a mistake in its arguments ends it with 2, as scripts expect of a transfer program.
void runTransferWithoutWindow(CommandLine &commandLine, int &argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine::Outcome outcome = commandLine.parse(arguments);
    if (!commandLine.asksForTransfer())
        return;
    QCoreApplication app(argc, argv);
    useUiLanguage(chooseUiLanguage(systemLocaleName(), commandLine.languageArgument(), QString()));
    if (outcome != CommandLine::Run) {
        reportCommandLineError(commandLine.errorText(), false);
        std::exit(2);
    }
    const StartOptions options = commandLine.options();
    useUtf8ForLocalText();
    std::exit(runTransfer(options));
}

bool runScriptIfAsked(CommandLine &commandLine, int &argc, char *argv[], int &exitCode)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine::Outcome outcome = commandLine.parse(arguments);
    if (!commandLine.runsScript())
        return false;
    QCoreApplication app(argc, argv);
    useUiLanguage(chooseUiLanguage(systemLocaleName(), commandLine.languageArgument(), QString()));
    if (outcome != CommandLine::Run) {
        reportCommandLineError(commandLine.errorText(), false);
        exitCode = 1;
        return true;
    }
    useUtf8ForLocalText();
    exitCode = runScriptWithoutWindow(commandLine.options());
    return true;
}

void reportCommandLineError(const QString &error, bool inWindow)
{
    Q_UNUSED(inWindow) // only Windows shows the message in a box
    std::fprintf(stderr, "zintar: %s\n", qUtf8Printable(error));
    std::fprintf(stderr, "%s\n",
                 qUtf8Printable(QCoreApplication::translate("main", "用法见 zintar --help")));
#ifdef Q_OS_WIN
    // A program started from a shortcut has nowhere to print to.
    if (inWindow)
        QMessageBox::warning(nullptr, QCoreApplication::translate("main", "Zintar串口调试助手"),
                             error);
#endif
}

} // namespace

int main(int argc, char *argv[])
{
    tuneProcess();
    QCoreApplication::setApplicationName(QStringLiteral("zintar"));
    QCoreApplication::setApplicationVersion(programVersion);
    CommandLine commandLine;
    answerHelpOrVersion(commandLine, argc, argv);
    int scriptExitCode = 0;
    if (runScriptIfAsked(commandLine, argc, argv, scriptExitCode))
        return scriptExitCode;
    runTransferWithoutWindow(commandLine, argc, argv);

    QApplication app(argc, argv);
    // Without Qt's own options (-platform, -style), which the application object has taken.
    const CommandLine::Outcome outcome = commandLine.parse(QCoreApplication::arguments());
    // A mistake on the command line is told before the settings are read: in the system's
    // language or the one --lang names.
    useUiLanguage(chooseUiLanguage(systemLocaleName(), commandLine.languageArgument(), QString()));
    if (outcome != CommandLine::Run) {
        reportCommandLineError(commandLine.errorText(), true);
        return 1;
    }
    const StartOptions options = commandLine.options();
    Q_INIT_RESOURCE(resources);
    useUtf8ForLocalText();
    QGuiApplication::setDesktopFileName(QStringLiteral("org.zintar.serialassistant"));
    QApplication::setWindowIcon(applicationIcon());

    // Device notifications cover the system's own ports where they can be had; virtual ports
    // never send any. What they do not cover is found by a cheap probe, run when the places
    // where such ports appear change (Linux) or once a second.
    MySerialPortInfo::ChangeProbe probe = &MySerialPortInfo::presentExtraPortPaths;
#ifdef Q_OS_LINUX
    // Linux has no device-change messages; udev's tty events trigger the same rescan.
    auto *udevMonitor = new UdevPortMonitor;
    QStringList devicePlaces;
    if (!udevMonitor->receivesEvents()) {
        probe = [] {
            return MySerialPortInfo::systemDevicePaths()
                   + MySerialPortInfo::presentExtraPortPaths();
        };
        // The kernel makes a node here for every device it adds.
        devicePlaces << QStringLiteral("/dev");
    }
#endif
    globalPortInfo = new MySerialPortInfo(MySerialPortInfo::systemPorts, probe);
#ifdef Q_OS_LINUX
    QObject::connect(udevMonitor, &UdevPortMonitor::ttyAddedOrRemoved, globalPortInfo,
                     &MySerialPortInfo::refreshPortList);
#endif
    // Lives as long as the application object's loop; its destructor takes it off again.
    MyQAbstractNativeEventFilter deviceChangeFilter(globalPortInfo);
    app.installNativeEventFilter(&deviceChangeFilter);
#ifdef Q_OS_LINUX
    auto *portPlaceWatcher =
        new PortPlaceWatcher(devicePlaces, MySerialPortInfo::namedExtraPortPaths(), globalPortInfo);
    QObject::connect(portPlaceWatcher, &PortPlaceWatcher::mayHaveChanged, globalPortInfo,
                     &MySerialPortInfo::rescanIfChanged);
#else
    QTimer portRescanTimer;
    QObject::connect(&portRescanTimer, &QTimer::timeout, globalPortInfo,
                     &MySerialPortInfo::rescanIfChanged);
    portRescanTimer.start(MySerialPortInfo::PORT_RESCAN_MS);
#endif
    globalConfigure = new MyConfigure(configFilePathFor(options));
    // The windows are built in the language of the run; --lang wins over the stored choice.
    useUiLanguage(
        chooseUiLanguage(systemLocaleName(), options.language, globalConfigure->language));
    // Settings fixed at build time, each overridable by its ZINTAR_* environment variable.
    globalHttpHandle = new MyHttpHandle;

    MainWindow window;
    globalMainWindow = &window;
    window.show();
    if (!options.port.isEmpty() && !window.openPortAtStart(options.port))
        std::fprintf(
            stderr, "zintar: %s\n",
            qUtf8Printable(
                QCoreApplication::translate("main", "串口列表中没有 %1").arg(options.port)));
    return app.exec();
}

#ifdef Q_OS_WIN
#include <qt_windows.h>
#include <shellapi.h>

#include <vector>

// The process starts from the wide command line; the arguments are converted to the ANSI code
// page and handed to the application object only.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    int argc = 0;
    wchar_t **wideArgv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::vector<std::vector<char>> storage;
    std::vector<char *> argv;
    for (int i = 0; i < argc; ++i) {
        const int size =
            WideCharToMultiByte(CP_ACP, 0, wideArgv[i], -1, nullptr, 0, nullptr, nullptr);
        storage.emplace_back(size > 0 ? size : 1, '\0');
        WideCharToMultiByte(CP_ACP, 0, wideArgv[i], -1, storage.back().data(), size, nullptr,
                            nullptr);
        argv.push_back(storage.back().data());
    }
    argv.push_back(nullptr);
    LocalFree(wideArgv);
    return main(argc, argv.data());
}
#endif
