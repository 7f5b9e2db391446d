/*
 * Drives a Session for a script and hides from it the reopening that a changed line setting needs.
 * setSetting() writes the value into closedParams, raises reopening and calls opener; until the
 * session reports opened() or failed(), isOpen() stays true and send() collects bytes in held.
 * reopenEnded() then lowers the flag and sends or drops those bytes. The parameters in force are
 * the session's while it is open and not reopening, and closedParams otherwise.
 */
#include "sessionscript/sessionscriptport.h"

#include "session/session.h"

namespace {

// Hands out a reference, so one mapping serves both reading and writing a setting. FlowControl
// leaves the switch so that the function ends in a return for every value.
QString &field(PortParams &params, ScriptPort::Setting which)
{
    switch (which) {
    case ScriptPort::Setting::BaudRate:
        return params.baudrate;
    case ScriptPort::Setting::DataBits:
        return params.dataBitCount;
    case ScriptPort::Setting::StopBits:
        return params.stopBitCount;
    case ScriptPort::Setting::Parity:
        return params.parity;
    case ScriptPort::Setting::FlowControl:
        break;
    }
    return params.hwFlowCtr;
}

} // namespace

SessionScriptPort::SessionScriptPort(Session *session, const PortParams &params, QObject *parent)
    : ScriptPort(parent), session(session), closedParams(params), dtrOn(true), rtsOn(true)
{
    opener = [session](const PortParams &p) { session->open(p); };
    connect(session, &Session::opened, this, [this] {
        // Runs before the signal goes on, so that bytes a script sends from its opened() handler
        // follow the held ones instead of joining them.
        reopenEnded(true);
        emit opened();
    });
    connect(session, &Session::failed, this, [this](const QString &reason) {
        reopenEnded(false);
        emit openFailed(reason);
    });
    connect(session, &Session::frameReceived, this,
            [this](const Frame &frame) { emit frameReceived(frame.timeMs, frame.bytes); });
}

void SessionScriptPort::setOpener(Opener newOpener)
{
    opener = std::move(newOpener);
}

PortParams SessionScriptPort::currentParams() const
{
    return session->isOpen() && !reopening ? session->params() : closedParams;
}

void SessionScriptPort::reopenEnded(bool opened)
{
    // An open that no setting change caused has nothing held and nothing to end.
    if (!reopening)
        return;
    reopening = false;
    // The bytes are copied out and the state reset before the send, so whatever the send sets off
    // finds no reopening in progress.
    const QByteArray waiting = held;
    held.clear();
    if (opened && !waiting.isEmpty())
        session->send(waiting, SendOrigin::Script);
}

void SessionScriptPort::open()
{
    if (isOpen())
        emit opened();
    else
        opener(closedParams);
}

void SessionScriptPort::close()
{
    // What it was opened with is what the next open uses.
    if (session->isOpen() && !reopening)
        closedParams = session->params();
    // A close during a reopening keeps the changed setting in closedParams but drops the held
    // bytes, so a later open does not send them.
    reopening = false;
    held.clear();
    session->close();
}

bool SessionScriptPort::isOpen() const
{
    return reopening || session->isOpen();
}

bool SessionScriptPort::send(const QByteArray &bytes)
{
    if (!reopening)
        return session->send(bytes, SendOrigin::Script);
    // A piece that would pass the limit is refused whole and the earlier ones stay: with 1048570
    // bytes held, 6 more fit and 7 do not.
    if (held.size() + bytes.size() > MAX_HELD_BYTES)
        return false;
    held += bytes;
    return true;
}

QString SessionScriptPort::setting(Setting which) const
{
    PortParams params = currentParams();
    return field(params, which);
}

bool SessionScriptPort::isValidSetting(Setting which, const QString &value)
{
    switch (which) {
    case Setting::BaudRate: {
        bool ok = false;
        const int baud = value.toInt(&ok);
        return ok && baud > 0;
    }
    case Setting::DataBits:
        return QStringList{"5", "6", "7", "8"}.contains(value);
    case Setting::StopBits:
        return QStringList{"1", "1.5", "2"}.contains(value);
    case Setting::Parity:
        return QStringList{"None", "Even", "Odd", "Space", "Mark"}.contains(value);
    case Setting::FlowControl:
        return QStringList{"None", "Software", "Hardware"}.contains(value);
    }
    return false;
}

bool SessionScriptPort::setSetting(Setting which, const QString &value)
{
    if (!isValidSetting(which, value))
        return false;
    if (!isOpen()) {
        field(closedParams, which) = value;
        return true;
    }
    // Starts from what the link runs with. During a reopening closedParams already carries the
    // earlier change, which a fresh copy could lose.
    if (!reopening)
        closedParams = session->params();
    // An unchanged value succeeds without interrupting the link.
    if (field(closedParams, which) == value)
        return true;
    field(closedParams, which) = value;
    // A second change while the first is on its way starts the open over with both.
    reopening = true;
    opener(closedParams);
    return true;
}

bool SessionScriptPort::setDtr(bool on)
{
    // Asks the session rather than isOpen(), which is also true during a reopening. On refusal the
    // remembered state stays as it was.
    if (!session->isOpen())
        return false;
    dtrOn = on;
    session->setModemLines(dtrOn, rtsOn);
    return true;
}

bool SessionScriptPort::setRts(bool on)
{
    if (!session->isOpen())
        return false;
    rtsOn = on;
    session->setModemLines(dtrOn, rtsOn);
    return true;
}

bool SessionScriptPort::sendBreak(int)
{
    if (!session->isOpen())
        return false;
    session->sendBreak();
    return true;
}
