#pragma once

#include "script/scriptchannel.h"

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QJSEngine;
class ScriptPort;

/**
 * One run of a script: its engine, the functions the script calls and the frames it is given.
 * Created by ScriptHost and moved to the script's own thread, where run() is called and every
 * other member runs; the invokable methods are reached only from the script, through the
 * functions the run defines for it (a script never sees this object itself).
 */
class ScriptRun : public QObject
{
    Q_OBJECT
public:
    ScriptRun(const QString &source, std::shared_ptr<ScriptChannel> channel, ScriptPort *port);

    /** Runs the script to its end; emits ended() last. */
    void run();

    Q_INVOKABLE void send(const QString &text);
    Q_INVOKABLE void sendHex(const QJSValue &hex);
    Q_INVOKABLE QJSValue expect(const QJSValue &pattern, const QJSValue &timeoutMs);
    Q_INVOKABLE void sleep(const QJSValue &ms);
    Q_INVOKABLE void log(const QString &line);
    Q_INVOKABLE void exit(const QJSValue &code);
    Q_INVOKABLE void addHandler(bool isFunction);
    Q_INVOKABLE void unknownProperty(const QString &object, const QString &name);

    Q_INVOKABLE void open();
    Q_INVOKABLE void close();
    Q_INVOKABLE bool isOpen();
    Q_INVOKABLE QJSValue setting(int which);
    Q_INVOKABLE void setSetting(int which, const QJSValue &value);
    Q_INVOKABLE bool modemLine(int which);
    Q_INVOKABLE void setModemLine(int which, bool on);
    Q_INVOKABLE void sendBreak(const QJSValue &ms);

    Q_INVOKABLE QJSValue crc(int kind, const QJSValue &bytes);

signals:
    void logLine(const QString &line);
    /** An uncaught error; line is the script's line number, 0 when not known. */
    void failed(int line, const QString &message);
    void ended(int exitCode, bool stopped);

private:
    enum class Ending { None, Exit, Failure, Stop };

    /** Ends the run as given (the first ending counts) and unwinds the running JavaScript. */
    void end(Ending how, int code = 0);
    /** True once the run ends: the script's calls do nothing more. */
    bool ending();
    void throwError(const QString &message);
    void throwTypeError(const QString &message);
    void fail(const QJSValue &error);

    /**
     * Moves the frames that arrived into the text expect() searches and, outside a frame
     * handler, hands them to the handlers. False once the run ends.
     */
    bool takeFrames();
    /** Waits for frames until the monotonic deadline; false once the run ends. */
    bool waitForFrames(int64_t deadlineNs);
    /** Runs the call on the port's thread and waits for its answer; invalid once the run ends. */
    QVariant onPort(std::function<QVariant(ScriptPort &)> call);
    bool portAnswer(const QVariant &answer, const QString &whatFailed);
    bool toBytes(const QJSValue &value, QByteArray *bytes);
    bool toRegex(const QJSValue &pattern, QRegularExpression *regex);
    bool toMilliseconds(const QJSValue &value, int64_t *ms);

    const QString source;
    const std::shared_ptr<ScriptChannel> channel;
    const QPointer<ScriptPort> port;

    QJSEngine *engine = nullptr;
    QJSValue deliver;
    bool haveHandlers = false;
    bool inHandler = false;
    std::deque<ScriptFrame> handlerBacklog;

    // Received text not yet consumed by expect(), and the start of a character split between
    // frames.
    QString received;
    QByteArray partialCharacter;

    Ending endedAs = Ending::None;
    int exitCode = 0;
    int failedLine = 0;
    QString failedMessage;
};
