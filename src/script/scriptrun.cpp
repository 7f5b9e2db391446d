/*
 * Evaluates one script in an engine that lives only inside run(), and carries out the functions
 * the prelude exposes to it. Frames leave the channel in takeFrames(), which adds their text to
 * the buffer expect() searches and passes them to the script's handlers one by one. Calls to the
 * port are queued to its thread by onPort(), which blocks the script until the answer or a stop
 * arrives. The first call of end() fixes how the run ends and interrupts the engine; run() reports
 * that ending once the engine is gone.
 */
#include "script/scriptrun.h"

#include "script/scriptport.h"
#include "sending/hexconvert.h"
#include "tools/checksum.h"
#include "tools/crc.h"

#include <QJSEngine>
#include <QQmlEngine>
#include <QRandomGenerator>

#include <cmath>

namespace {

// The name the script is evaluated under; errors are traced back to the script's own lines by
// it. Fixed, so that no file name a user picks can be mistaken for the host's own code.
const QString SCRIPT_FILE = QStringLiteral("script.js");
// Stack lines of the prelude carry this name. It does not end in SCRIPT_FILE, so scriptLineOf()
// passes over them to the script line that made the call.
const QString API_FILE = QStringLiteral("zintar-api.js");

constexpr int64_t DEFAULT_EXPECT_MS = 10000;
// Opening a network connection can take a while; a serial port answers at once.
constexpr int64_t OPEN_TIMEOUT_MS = 15000;
constexpr int DEFAULT_BREAK_MS = 250;
// A frame handled later than this after its arrival counts as late in the statistics.
constexpr int64_t LATE_FRAME_NS = 10 * 1000000;
// Received text kept for expect(); older text is dropped first.
constexpr int MAX_RECEIVED_CHARS = 1 << 20;

// The prelude passes only an index, so the order here, in its own list and in ScriptPort::Setting
// must agree: index 0 is baudrate and BaudRate, index 4 flowControl and FlowControl.
const char *const SETTING_NAMES[] = {"baudrate", "dataBits", "stopBits", "parity", "flowControl"};
// Same order as the prelude's list; modemLine() and setModemLine() take index 0 as dtr and 1 as
// rts.
const char *const MODEM_LINE_NAMES[] = {"dtr", "rts"};

// The functions a script calls, defined on its global object by a function that is handed the
// run's invokable methods as `api`. The script never gets `api` itself, so the QObject behind it
// (with its signals and deleteLater) stays out of reach. The returned function hands one frame
// to every handler and reports the first error a handler throws.
const char PRELUDE[] = R"JS(
(function (api, global) {
    'use strict';
    var handlers = [];
    function define(target, name, value) {
        Object.defineProperty(target, name, { value: value, enumerable: true });
    }
    function guarded(name, target) {
        // A misspelt property (port.baudRate = 9600) throws instead of being ignored.
        return new Proxy(Object.freeze(target), {
            set: function (object, key, value) {
                if (!(key in object)) {
                    api.unknownProperty(name, String(key));
                    return true;
                }
                return Reflect.set(object, key, value);
            }
        });
    }
    function show(value) {
        if (typeof value === 'string')
            return value;
        if (value !== null && typeof value === 'object' && !(value instanceof Error)) {
            try {
                return JSON.stringify(value);
            } catch (e) {
            }
        }
        return String(value);
    }
    define(global, 'send', function send(text) { api.send(String(text)); });
    define(global, 'sendHex', function sendHex(hex) { api.sendHex(hex); });
    define(global, 'expect', function expect(pattern, timeoutMs) {
        return api.expect(pattern, timeoutMs);
    });
    define(global, 'sleep', function sleep(ms) { api.sleep(ms); });
    define(global, 'log', function log() {
        var parts = [];
        for (var i = 0; i < arguments.length; ++i)
            parts.push(show(arguments[i]));
        api.log(parts.join(' '));
    });
    define(global, 'exit', function exit(code) { api.exit(code === undefined ? 0 : code); });
    define(global, 'onFrame', function onFrame(handler) {
        if (typeof handler !== 'function') {
            api.addHandler(false);
            return;
        }
        handlers.push(handler);
        api.addHandler(true);
    });

    var port = {};
    define(port, 'open', function open() { api.open(); });
    define(port, 'close', function close() { api.close(); });
    define(port, 'sendBreak', function sendBreak(ms) { api.sendBreak(ms); });
    Object.defineProperty(port, 'isOpen', {
        get: function () { return api.isOpen(); }, enumerable: true
    });
    ['baudrate', 'dataBits', 'stopBits', 'parity', 'flowControl'].forEach(function (name, index) {
        Object.defineProperty(port, name, {
            get: function () { return api.setting(index); },
            set: function (value) { api.setSetting(index, value); },
            enumerable: true
        });
    });
    ['dtr', 'rts'].forEach(function (name, index) {
        Object.defineProperty(port, name, {
            get: function () { return api.modemLine(index); },
            set: function (on) { api.setModemLine(index, !!on); },
            enumerable: true
        });
    });
    define(global, 'port', guarded('port', port));

    var crc = {};
    ['modbus', 'ccitt', 'crc8', 'crc32', 'sum8'].forEach(function (name, index) {
        define(crc, name, function (bytes) { return api.crc(index, bytes); });
    });
    define(global, 'crc', guarded('crc', crc));

    return function deliver(text, buffer, time) {
        var frame = { text: text, bytes: Array.prototype.slice.call(new Uint8Array(buffer)),
                      time: time };
        for (var i = 0; i < handlers.length; ++i) {
            try {
                handlers[i](frame);
            } catch (e) {
                return { error: e };
            }
        }
        return undefined;
    };
})
)JS";

// toMilliseconds() admits at most 1e12 ms, which is 1e18 ns here and leaves room below the int64_t
// limit of about 9.2e18 for the clock's own value.
int64_t deadlineAfter(int64_t ms)
{
    return ScriptChannel::nowNs() + ms * 1000000;
}

/** Bytes at the end that start a UTF-8 character whose remaining bytes have not come yet. */
int incompleteTail(const QByteArray &bytes)
{
    const int size = int(bytes.size());
    // Three bytes back are enough, as a character of four bytes can lack its end with at most
    // three present. For a tail of E4 BD, the first step skips BD as a continuation byte and the
    // second finds E4, which needs 3 bytes but has 2, so the result is 2.
    for (int back = 1; back <= 3 && back <= size; ++back) {
        const auto byte = static_cast<uint8_t>(bytes.at(size - back));
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte: the character started earlier
        const int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    // Reached for empty input and when the last bytes are all continuation bytes, as at the end of
    // a complete four-byte character: nothing is held back.
    return 0;
}

/** The whole of the bytes as text: Qt 5's QString::fromUtf8(QByteArray) ends at a zero byte. */
QString utf8Text(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes.constData(), int(bytes.size()));
}

/** The script's line an error comes from: its innermost frame in the script, 0 if none. */
int scriptLineOf(const QJSValue &error)
{
    static const QRegularExpression frameLine(QStringLiteral("@(.*):(\\d+)$"));
    const QStringList frames = error.property(QStringLiteral("stack")).toString().split('\n');
    for (const QString &frame : frames) {
        const QRegularExpressionMatch match = frameLine.match(frame);
        if (match.hasMatch() && match.captured(1).endsWith(SCRIPT_FILE))
            return match.captured(2).toInt();
    }
    // With no stack line from the script, the position stored on the error itself decides.
    if (error.property(QStringLiteral("fileName")).toString().endsWith(SCRIPT_FILE))
        return error.property(QStringLiteral("lineNumber")).toInt();
    return 0;
}

// A plain Error, which is also what throwError() raises, gives its bare message; other kinds keep
// their name in front, as in "TypeError: ...", and thrown values that are not errors are turned
// into text.
QString messageOf(const QJSValue &error)
{
    if (error.isError() && error.property(QStringLiteral("name")).toString() == "Error")
        return error.property(QStringLiteral("message")).toString();
    return error.toString();
}

/** The value as the port's setting text, or the empty text when it is not one. */
QString settingText(ScriptPort::Setting which, const QJSValue &value)
{
    // Twelve significant digits keep every baud rate allowed below in plain notation. The default
    // of six would write 1000000 as "1e+06", which toLongLong() refuses.
    const QString text =
        value.isNumber() ? QString::number(value.toNumber(), 'g', 12) : value.toString().trimmed();
    // Returns the spelling from the list, not the script's, so "even" reaches the port as "Even".
    auto oneOf = [&text](const QStringList &allowed) {
        for (const QString &option : allowed) {
            if (text.compare(option, Qt::CaseInsensitive) == 0)
                return option;
        }
        return QString();
    };
    switch (which) {
    case ScriptPort::Setting::BaudRate: {
        bool ok = false;
        const qlonglong baud = text.toLongLong(&ok);
        // Writing the parsed number out again normalises the text: "09600" becomes "9600", while
        // 9600.5 fails to parse and gives the empty text.
        return ok && baud > 0 && baud <= 100000000 ? QString::number(baud) : QString();
    }
    case ScriptPort::Setting::DataBits:
        return oneOf({"5", "6", "7", "8"});
    case ScriptPort::Setting::StopBits:
        return oneOf({"1", "1.5", "2"});
    case ScriptPort::Setting::Parity:
        return oneOf({"None", "Even", "Odd", "Space", "Mark"});
    case ScriptPort::Setting::FlowControl:
        return oneOf({"None", "Software", "Hardware"});
    }
    return QString();
}

} // namespace

ScriptRun::ScriptRun(const QString &source, std::shared_ptr<ScriptChannel> channel,
                     ScriptPort *port)
    : source(source), channel(std::move(channel)), port(port)
{
}

// Body of the script's thread. The inner block destroys the engine before any final signal goes
// out, and ended() comes last in each case because the host deletes this object in answer to it.
void ScriptRun::run()
{
    {
        QJSEngine jsEngine; // no extensions: nothing beyond the language and what is defined here
        engine = &jsEngine;
        // The engine reaches this object only through `api`; it must never delete it.
        QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
        if (channel->attachEngine(&jsEngine)) {
            QJSValue setUp = jsEngine.evaluate(QString::fromUtf8(PRELUDE), API_FILE);
            // Calling the evaluated function defines the script's globals and returns the
            // prelude's deliver function, which takeFrames() uses to reach the handlers.
            deliver = setUp.call({jsEngine.newQObject(this), jsEngine.globalObject()});
            // An error the script does not catch comes back as the value of the catch block,
            // marked with a token the script cannot know; a thrown value of any kind (not only
            // an Error) is told apart from the script's last value that way. The wrapper keeps
            // the script's line numbers.
            const QString token = QString::number(QRandomGenerator::global()->generate64(), 36);
            // "try {" shares the script's first line, so line numbers do not shift. The line break
            // before the closing brace keeps a script that ends in a // comment from swallowing
            // the catch block.
            const QString wrapped = "try {" + source + "\n} catch (zintarUncaught) { ({ token: '"
                                    + token + "', error: zintarUncaught }) }";
            const QJSValue result = jsEngine.evaluate(wrapped, SCRIPT_FILE, 1);
            // After exit() or a stop the engine was interrupted, and what evaluate() returned then
            // is no failure of the script.
            if (!ending()) {
                if (result.isObject() && !result.isError()
                    && result.property(QStringLiteral("token")).toString() == token)
                    fail(result.property(QStringLiteral("error")));
                else if (result.isError())
                    fail(result); // a syntax error: the script never started
            }
            // A script that handles frames runs on after its last line, until it calls exit()
            // or is stopped.
            while (haveHandlers && !ending()) {
                if (takeFrames())
                    waitForFrames(INT64_MAX);
            }
        } else {
            end(Ending::Stop);
        }
        // This member outlives the engine, so its value is let go while the engine still exists.
        deliver = QJSValue();
        // Must come before the engine's destructor: from here on requestStop() no longer touches
        // the engine.
        channel->detachEngine();
        engine = nullptr;
    }
    switch (endedAs) {
    case Ending::None:
        emit ended(0, false);
        break;
    case Ending::Exit:
        emit ended(exitCode, false);
        break;
    case Ending::Failure:
        emit failed(failedLine, failedMessage);
        emit ended(1, false);
        break;
    case Ending::Stop:
        emit ended(1, true);
        break;
    }
}

void ScriptRun::end(Ending how, int code)
{
    // The first ending wins: a stop that arrives after exit(3) leaves the exit code at 3, and
    // errors caused by the interruption cannot turn an exit into a failure.
    if (endedAs == Ending::None) {
        endedAs = how;
        exitCode = code;
    }
    // Makes the engine abandon the JavaScript it is running, so a script does not continue past
    // exit() or sit in an endless loop.
    if (engine)
        engine->setInterrupted(true);
}

// Turns a stop requested from another thread into this run's ending. That happens here, on the
// script's thread, so endedAs needs no lock; methods called from the script test this before they
// act or throw.
bool ScriptRun::ending()
{
    if (endedAs == Ending::None && channel->stopRequested())
        end(Ending::Stop);
    return endedAs != Ending::None;
}

// The error is raised in the script when the calling method returns to JavaScript, so callers
// return straight after this.
void ScriptRun::throwError(const QString &message)
{
    engine->throwError(message);
}

void ScriptRun::throwTypeError(const QString &message)
{
    engine->throwError(QJSValue::TypeError, message);
}

void ScriptRun::fail(const QJSValue &error)
{
    if (ending())
        return;
    failedLine = scriptLineOf(error);
    failedMessage = messageOf(error);
    end(Ending::Failure, 1);
}

// Moves the waiting frames into the text buffer and, outside a handler, on to the handlers. False
// means the run is ending and the caller must return at once.
bool ScriptRun::takeFrames()
{
    std::deque<ScriptFrame> arrived;
    {
        QMutexLocker lock(&channel->mutex);
        // Taken in one swap so that decoding and handlers run without the mutex. A handler that
        // calls the port locks it again in onPort(), which would deadlock if it were still held
        // here.
        arrived.swap(channel->frames);
    }
    for (ScriptFrame &frame : arrived) {
        // A character split between frames is put together here: if one frame ends in E4 BD and
        // the next starts with A0, the two bytes wait in partialCharacter and the whole character
        // enters the text with the second frame.
        QByteArray bytes = partialCharacter + frame.bytes;
        const int tail = incompleteTail(bytes);
        partialCharacter = bytes.right(tail);
        bytes.chop(tail);
        received += utf8Text(bytes);
        // Frames taken before the first onFrame() go only into the text for expect(); they are not
        // replayed to a handler added later.
        if (haveHandlers)
            handlerBacklog.push_back(std::move(frame));
    }
    if (received.size() > MAX_RECEIVED_CHARS)
        received.remove(0, received.size() - MAX_RECEIVED_CHARS);
    // A handler that waits (sleep, expect) sees new text, but the frames' own handler calls wait
    // until it returns, so they stay in order and never nest.
    if (inHandler)
        return !ending();
    while (!handlerBacklog.empty() && !ending()) {
        const ScriptFrame frame = std::move(handlerBacklog.front());
        handlerBacklog.pop_front();
        const int64_t delay = ScriptChannel::nowNs() - frame.arrivalNs;
        int64_t worst = channel->worstDelayNs.load();
        // Raises the maximum only. When the exchange fails, worst is reloaded with the stored
        // value and the comparison is made again.
        while (delay > worst && !channel->worstDelayNs.compare_exchange_weak(worst, delay)) {
        }
        channel->framesHandled.fetch_add(1);
        if (delay > LATE_FRAME_NS)
            channel->framesLate.fetch_add(1);
        inHandler = true;
        // The handler gets this frame's own bytes, without any carried over from the one before.
        // The byte array reaches the prelude as an ArrayBuffer, which it copies into a plain
        // array.
        const QJSValue result =
            deliver.call({QJSValue(utf8Text(frame.bytes)), engine->toScriptValue(frame.bytes),
                          QJSValue(double(frame.timeMs))});
        inHandler = false;
        // An Error is an object too, so it has to be tested first. Otherwise an object is the
        // prelude's { error: e } from a handler that threw, and undefined means that all handlers
        // ran through.
        if (result.isError())
            fail(result); // the handlers could not even be called (e.g. the stack ran out)
        else if (result.isObject())
            fail(result.property(QStringLiteral("error")));
    }
    return !ending();
}

// Sleeps until a frame is queued, a stop comes or the deadline passes. A passed deadline still
// returns true, so callers with a time limit check the clock themselves.
bool ScriptRun::waitForFrames(int64_t deadlineNs)
{
    {
        QMutexLocker lock(&channel->mutex);
        // The condition is tested again after each wake-up, because wake also signals port answers
        // and the outcome of an open.
        while (channel->frames.empty() && !channel->stopRequested()) {
            const int64_t left = deadlineNs - ScriptChannel::nowNs();
            if (left <= 0)
                break;
            // Whole milliseconds, rounded up, so the wait never ends just short of the deadline.
            const int64_t ms = std::min<int64_t>((left + 999999) / 1000000, 24 * 3600 * 1000);
            channel->wake.wait(&channel->mutex, static_cast<unsigned long>(ms));
        }
    }
    return !ending();
}

// Runs call on the port's thread and blocks until it has answered. An invalid QVariant means the
// run is ending, so call must return a valid one for the two to be told apart.
QVariant ScriptRun::onPort(std::function<QVariant(ScriptPort &)> call)
{
    if (ending())
        return QVariant();
    struct Answer
    {
        bool done = false;
        QVariant value;
    };
    // Shared rather than on the stack: after a stop this method returns while the queued call may
    // still be pending, and that call writes its answer later.
    auto answer = std::make_shared<Answer>();
    // The port as context: should it go away first, the call is dropped and the stop that comes
    // with its owner's end releases the wait below.
    ScriptPort *const target = port;
    QMetaObject::invokeMethod(
        target,
        [target, call, answer, shared = channel] {
            // Called without the mutex, because the port may emit opened() or frameReceived() from
            // inside the call, and their direct connections lock the same mutex.
            const QVariant value = call(*target);
            QMutexLocker lock(&shared->mutex);
            answer->value = value;
            answer->done = true;
            shared->wake.wakeAll();
        },
        Qt::QueuedConnection);
    QMutexLocker lock(&channel->mutex);
    while (!answer->done && !channel->stopRequested())
        channel->wake.wait(&channel->mutex);
    // An answer that arrived together with a stop is still returned.
    if (!answer->done) {
        lock.unlock();
        // Records the stop that released the wait as this run's ending.
        ending();
        return QVariant();
    }
    return answer->value;
}

// Sorts the three results of onPort(): invalid means the run is ending and raises nothing, false
// raises whatFailed in the script, true is success.
bool ScriptRun::portAnswer(const QVariant &answer, const QString &whatFailed)
{
    if (!answer.isValid())
        return false; // the run is ending
    if (!answer.toBool()) {
        throwError(whatFailed);
        return false;
    }
    return true;
}

// Text becomes its UTF-8 bytes; any other value must be an object with a numeric length, such as
// an array. On false an error has already been raised, and bytes may hold the items converted so
// far.
bool ScriptRun::toBytes(const QJSValue &value, QByteArray *bytes)
{
    if (value.isString()) {
        *bytes = value.toString().toUtf8();
        return true;
    }
    const QJSValue length = value.property(QStringLiteral("length"));
    if (!value.isObject() || !length.isNumber()) {
        throwTypeError(tr("需要字节数组或文本，得到的是 %1").arg(value.toString()));
        return false;
    }
    const auto count = static_cast<quint32>(length.toUInt());
    bytes->clear();
    bytes->reserve(int(count));
    for (quint32 i = 0; i < count; ++i) {
        const QJSValue item = value.property(i);
        const double number = item.toNumber();
        // NaN passes both range tests, but is caught by the last one because it is unequal to
        // itself. [1, 256] fails at index 1 and [1.5] at index 0.
        if (!item.isNumber() || number < 0 || number > 255 || std::floor(number) != number) {
            throwTypeError(tr("字节须为 0 到 255 的整数，[%1] 是 %2").arg(i).arg(item.toString()));
            return false;
        }
        bytes->append(char(int(number)));
    }
    return true;
}

// A RegExp is rebuilt from its source and its i, m and s flags; other flags have no effect here.
// Any other value is taken as pattern text, so the string "a.c" also matches "abc".
bool ScriptRun::toRegex(const QJSValue &pattern, QRegularExpression *regex)
{
    QString source = pattern.toString();
    QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption;
    if (pattern.isRegExp()) {
        source = pattern.property(QStringLiteral("source")).toString();
        const QString flags = pattern.property(QStringLiteral("flags")).toString();
        if (flags.contains('i'))
            options |= QRegularExpression::CaseInsensitiveOption;
        if (flags.contains('m'))
            options |= QRegularExpression::MultilineOption;
        if (flags.contains('s'))
            options |= QRegularExpression::DotMatchesEverythingOption;
    }
    regex->setPattern(source);
    regex->setPatternOptions(options);
    if (!regex->isValid()) {
        engine->throwError(QJSValue::SyntaxError,
                           tr("无效的正则表达式 /%1/：%2").arg(source, regex->errorString()));
        return false;
    }
    return true;
}

// Accepts numbers from 0 to 1e12 and rounds up, so 0.2 becomes 1 and a short wait does not shrink
// to none. The upper limit also keeps deadlineAfter() from overflowing.
bool ScriptRun::toMilliseconds(const QJSValue &value, int64_t *ms)
{
    const double number = value.toNumber();
    if (!value.isNumber() || !std::isfinite(number) || number < 0 || number > 1e12) {
        engine->throwError(QJSValue::RangeError, tr("毫秒数无效：%1").arg(value.toString()));
        return false;
    }
    *ms = static_cast<int64_t>(std::ceil(number));
    return true;
}

void ScriptRun::send(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    portAnswer(onPort([bytes](ScriptPort &p) { return QVariant(p.send(bytes)); }),
               tr("端口未打开"));
}

void ScriptRun::sendHex(const QJSValue &hex)
{
    if (ending())
        return;
    QByteArray bytes;
    if (hex.isString()) {
        // simplified() turns tabs and line breaks into single spaces, so removing the spaces
        // leaves the digits unbroken.
        const QString text = hex.toString().simplified();
        QString compact = text;
        compact.remove(' ');
        if (isHexValid(text)) {
            bytes = hexToBytes(text);
        } else if (isCompactHex(compact) && compact.size() % 2 == 0) {
            bytes = hexToBytes(spaceHexPairs(compact)); // "0103" as well as "01 03"
        } else {
            throwError(tr("无效的十六进制：%1").arg(hex.toString()));
            return;
        }
    } else if (!toBytes(hex, &bytes)) {
        // toBytes() has already raised the error.
        return;
    }
    portAnswer(onPort([bytes](ScriptPort &p) { return QVariant(p.send(bytes)); }),
               tr("端口未打开"));
}

QJSValue ScriptRun::expect(const QJSValue &pattern, const QJSValue &timeoutMs)
{
    QRegularExpression regex;
    int64_t ms = DEFAULT_EXPECT_MS;
    // Each check that fails has either raised its own error or found the run ending, so nothing
    // more is thrown here.
    if (ending() || !toRegex(pattern, &regex)
        || (!timeoutMs.isUndefined() && !toMilliseconds(timeoutMs, &ms)))
        return QJSValue();
    const int64_t deadline = deadlineAfter(ms);
    for (;;) {
        // Text is collected and searched before the clock is read. A timeout of 0 therefore still
        // finds what has already arrived, and frames that come just at the deadline get a last
        // look.
        if (!takeFrames())
            return QJSValue();
        const QRegularExpressionMatch match = regex.match(received);
        if (match.hasMatch()) {
            const QString text = match.captured(0);
            // Removes the match and everything before it: with "abOKcd" and the pattern OK, "cd"
            // stays for the next expect(). Text without a match is kept, so a match may span
            // several frames.
            received.remove(0, match.capturedEnd(0));
            return QJSValue(text);
        }
        if (ScriptChannel::nowNs() >= deadline) {
            throwError(tr("等待 /%1/ 超时（%2 毫秒）").arg(regex.pattern()).arg(ms));
            return QJSValue();
        }
        if (!waitForFrames(deadline))
            return QJSValue();
    }
}

void ScriptRun::sleep(const QJSValue &ms)
{
    int64_t duration = 0;
    if (ending() || !toMilliseconds(ms, &duration))
        return;
    const int64_t deadline = deadlineAfter(duration);
    // takeFrames() comes first, so even sleep(0) delivers waiting frames. Outside a handler,
    // handlers run during the sleep, and a slow one can make it last longer than asked.
    while (takeFrames() && ScriptChannel::nowNs() < deadline && waitForFrames(deadline)) {
    }
}

void ScriptRun::log(const QString &line)
{
    if (!ending())
        emit logLine(line);
}

void ScriptRun::exit(const QJSValue &code)
{
    const double number = code.toNumber();
    if (ending())
        return;
    // As in toBytes(), the floor comparison also turns NaN away.
    if (!code.isNumber() || number < 0 || number > 255 || std::floor(number) != number) {
        engine->throwError(QJSValue::RangeError,
                           tr("退出码须为 0 到 255 的整数：%1").arg(code.toString()));
        return;
    }
    end(Ending::Exit, int(number));
}

// The prelude keeps the functions themselves. The flag set here makes takeFrames() queue frames
// for them and keeps run() going after the script's last line.
void ScriptRun::addHandler(bool isFunction)
{
    if (!isFunction)
        throwTypeError(tr("onFrame 需要一个函数"));
    else
        haveHandlers = true;
}

// Called by the set trap of the prelude's proxies, which returns true afterwards so that this
// error is the one the script sees.
void ScriptRun::unknownProperty(const QString &object, const QString &name)
{
    throwTypeError(tr("%1 没有属性 %2").arg(object, name));
}

void ScriptRun::open()
{
    if (ending())
        return;
    {
        QMutexLocker lock(&channel->mutex);
        // Set before the call is queued: the port may report the outcome from inside its open(),
        // and setOpenOutcome() ignores an outcome unless the state is Pending.
        channel->openState = ScriptChannel::OpenState::Pending;
        channel->openError.clear();
    }
    const QVariant started = onPort([](ScriptPort &p) {
        // On a port that is already open, false skips the wait below; outcome then keeps its
        // initial Opened and the script goes on without an error.
        if (p.isOpen())
            return QVariant(false);
        p.open();
        return QVariant(true);
    });
    ScriptChannel::OpenState outcome = ScriptChannel::OpenState::Opened;
    QString error;
    {
        QMutexLocker lock(&channel->mutex);
        if (started.toBool()) {
            const int64_t deadline = deadlineAfter(OPEN_TIMEOUT_MS);
            while (channel->openState == ScriptChannel::OpenState::Pending
                   && !channel->stopRequested()) {
                const int64_t left = deadline - ScriptChannel::nowNs();
                if (left <= 0)
                    break;
                // The added millisecond rounds up: with 400000 ns left the division gives 0, and
                // the loop would spin until the deadline instead of sleeping.
                channel->wake.wait(&channel->mutex, static_cast<unsigned long>(left / 1000000 + 1));
            }
            outcome = channel->openState;
            error = channel->openError;
        }
        // Back to Idle even after a timeout, so an outcome that comes too late is ignored and
        // cannot be taken for that of a later open.
        channel->openState = ScriptChannel::OpenState::Idle;
    }
    if (!started.isValid() || ending())
        return;
    if (outcome == ScriptChannel::OpenState::Failed)
        throwError(tr("打开端口失败：%1").arg(error));
    else if (outcome == ScriptChannel::OpenState::Pending)
        throwError(tr("打开端口超时"));
}

void ScriptRun::close()
{
    onPort([](ScriptPort &p) {
        p.close();
        // The value only marks the call as answered; the script goes on once the port's close()
        // has returned.
        return QVariant(true);
    });
}

bool ScriptRun::isOpen()
{
    // An invalid answer converts to false, so a run that is ending sees the port as closed.
    return onPort([](ScriptPort &p) { return QVariant(p.isOpen()); }).toBool();
}

QJSValue ScriptRun::setting(int which)
{
    // Relies on FlowControl being the last enumerator of ScriptPort::Setting.
    if (which < 0 || which > int(ScriptPort::Setting::FlowControl))
        return QJSValue();
    const auto setting = ScriptPort::Setting(which);
    const QString text =
        onPort([setting](ScriptPort &p) { return QVariant(p.setting(setting)); }).toString();
    // These three reach the script as numbers, "1.5" as 1.5. Text that is no number is passed on
    // as it is, like parity and flow control.
    if (setting == ScriptPort::Setting::BaudRate || setting == ScriptPort::Setting::DataBits
        || setting == ScriptPort::Setting::StopBits) {
        bool ok = false;
        const double number = text.toDouble(&ok);
        if (ok)
            return QJSValue(number);
    }
    return QJSValue(text);
}

void ScriptRun::setSetting(int which, const QJSValue &value)
{
    if (ending() || which < 0 || which > int(ScriptPort::Setting::FlowControl))
        return;
    const auto setting = ScriptPort::Setting(which);
    const QString text = settingText(setting, value);
    // None of the allowed values is empty, so the empty text can stand for a refusal. The check is
    // made here, before anything is queued to the port's thread.
    if (text.isEmpty()) {
        engine->throwError(
            QJSValue::RangeError,
            tr("port.%1 的值无效：%2").arg(QLatin1String(SETTING_NAMES[which]), value.toString()));
        return;
    }
    portAnswer(
        onPort([setting, text](ScriptPort &p) { return QVariant(p.setSetting(setting, text)); }),
        tr("端口不接受 port.%1 = %2").arg(QLatin1String(SETTING_NAMES[which]), text));
}

bool ScriptRun::modemLine(int which)
{
    return onPort([which](ScriptPort &p) { return QVariant(which == 0 ? p.dtr() : p.rts()); })
        .toBool();
}

void ScriptRun::setModemLine(int which, bool on)
{
    // Also keeps which within MODEM_LINE_NAMES, which is indexed below whether or not the port
    // accepts the change.
    if (which != 0 && which != 1)
        return;
    portAnswer(onPort([which, on](ScriptPort &p) {
                   return QVariant(which == 0 ? p.setDtr(on) : p.setRts(on));
               }),
               tr("端口不接受 port.%1 = %2")
                   .arg(QLatin1String(MODEM_LINE_NAMES[which]),
                        on ? QStringLiteral("true") : QStringLiteral("false")));
}

void ScriptRun::sendBreak(const QJSValue &ms)
{
    int64_t duration = DEFAULT_BREAK_MS;
    if (ending() || (!ms.isUndefined() && !toMilliseconds(ms, &duration)))
        return;
    // Longer breaks are cut to one minute. The cap is applied before the conversion, as the 1e12
    // that toMilliseconds() admits would not fit in an int.
    const int durationMs = int(std::min<int64_t>(duration, 60000));
    portAnswer(onPort([durationMs](ScriptPort &p) { return QVariant(p.sendBreak(durationMs)); }),
               tr("端口未打开"));
}

// kind is the position in the prelude's list of crc names, so the order of the cases must follow
// it; sum8, at index 4, takes the default branch.
QJSValue ScriptRun::crc(int kind, const QJSValue &bytes)
{
    QByteArray data;
    if (ending() || !toBytes(bytes, &data))
        return QJSValue();
    uint32_t value = 0;
    switch (kind) {
    case 0:
        value = crcOf(data, CrcKind::Crc16Modbus);
        break;
    case 1:
        value = crcOf(data, CrcKind::Crc16CcittFalse);
        break;
    case 2:
        value = crcOf(data, CrcKind::Crc8);
        break;
    case 3:
        value = crcOf(data, CrcKind::Crc32);
        break;
    default:
        value = checksumOf(data, ChecksumMode::Sum) & 0xFFu; // what the tool box shows at one byte
        break;
    }
    // A double holds each uint32_t exactly, while a signed 32-bit integer would show a CRC-32 from
    // 0x80000000 upwards as negative.
    return QJSValue(double(value));
}
