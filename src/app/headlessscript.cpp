/*
 * Runs one script on a serial port under a core event loop. The script is read first, so an
 * unreadable file fails before settings or port are touched. The session, script port and host are
 * then connected, and session.open() sets things going: its opened signal starts the script, its
 * failed signal ends the loop with 1. The host's finished signal passes the script's exit code to
 * the loop, which hands it back to the caller.
 */
#include "app/headlessscript.h"

#include "app/configlocation.h"
#include "base/translation.h"
#include "base/uilanguage.h"
#include "config/myconfigure.h"
#include "script/scripthost.h"
#include "session/session.h"
#include "sessionscript/sessionscriptport.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace {

// Far beyond any script written by hand; a wrong file (a log, an image) is refused at once.
constexpr qint64 MAX_SCRIPT_FILE_BYTES = 4 * 1024 * 1024;

void printError(const QString &text)
{
    std::fprintf(stderr, "zintar: %s\n", qUtf8Printable(text));
    std::fflush(stderr);
}

bool readScript(const QString &path, QString &source)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        printError(QCoreApplication::translate("main", "无法读取脚本 %1：%2")
                       .arg(path, file.errorString()));
        return false;
    }
    // A file of exactly 4 MiB still passes.
    if (file.size() > MAX_SCRIPT_FILE_BYTES) {
        printError(QCoreApplication::translate("main", "脚本 %1 太大").arg(path));
        return false;
    }
    // Bytes that are not valid UTF-8 do not fail here; they become replacement characters.
    source = QString::fromUtf8(file.read(MAX_SCRIPT_FILE_BYTES + 1));
    return true;
}

// The settings the port was last opened with, when the file remembers this port.
PortParams storedParamsFor(const MyConfigure &config, const QString &port)
{
    // All or nothing: the stored settings apply only when the port name matches exactly, otherwise
    // 115200 8-N-1 is used.
    const PortParams stored = config.spConfig();
    if (stored.comPort == port)
        return stored;
    return {port,
            QStringLiteral("115200"),
            QStringLiteral("8"),
            QStringLiteral("1"),
            QStringLiteral("None"),
            QStringLiteral("None")};
}

} // namespace

int runScriptWithoutWindow(const StartOptions &options)
{
    QString source;
    if (!readScript(options.script, source))
        return 1;
    MyConfigure config(configFilePathFor(options));
    // main() chose a language without the settings file; now that it is read, the stored choice
    // can count as well.
    useUiLanguage(chooseUiLanguage(systemLocaleName(), options.language, config.language));

    // Each object below uses the one before it, so this order also makes them go away in the right
    // sequence.
    Session session(&config);
    SessionScriptPort port(&session, storedParamsFor(config, options.port));
    port.setModemLineState(config.dtr, config.rts);
    session.setModemLines(config.dtr, config.rts);
    ScriptHost host(&port);
    QObject::connect(&host, &ScriptHost::logLine, [](const QString &line) {
        std::printf("%s\n", qUtf8Printable(line));
        std::fflush(stdout);
    });
    QObject::connect(&host, &ScriptHost::failed, [](int line, const QString &message) {
        printError(
            line > 0
                ? QCoreApplication::translate("main", "第 %1 行出错：%2").arg(line).arg(message)
                : QCoreApplication::translate("main", "出错：%1").arg(message));
    });
    QObject::connect(&host, &ScriptHost::finished,
                     [](int exitCode, bool) { QCoreApplication::exit(exitCode); });

    // The script starts on the open port; opens after that are the script's own.
    QMetaObject::Connection openedOnce;
    QMetaObject::Connection failedOnce;
    // The first outcome drops both connections. Otherwise a script that reopens the port would be
    // started again, and a later failure would end the run with 1.
    const auto forget = [&] {
        QObject::disconnect(openedOnce);
        QObject::disconnect(failedOnce);
    };
    openedOnce = QObject::connect(&session, &Session::opened, [&] {
        forget();
        host.start(source);
    });
    failedOnce = QObject::connect(&session, &Session::failed, [&](const QString &reason) {
        forget();
        QString text = QCoreApplication::translate("main", "%1打开失败").arg(options.port);
        if (!reason.isEmpty())
            text += QCoreApplication::translate("main", "：") + reason;
        printError(text);
        QCoreApplication::exit(1);
    });
    // Called after all connections are made, so a signal emitted during open() itself is not
    // missed.
    session.open(storedParamsFor(config, options.port));
    const int code = QCoreApplication::exec();
    session.close();
    return code;
}
