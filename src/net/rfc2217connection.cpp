/*
 * Carries a serial line's data and settings over telnet, using the COM port option of RFC 2217.
 * Once TCP is connected, socketConnected() offers the options and the opening waits for the
 * server's verdict on the COM port option, which comPortAnswered() turns into an open connection,
 * with line control or as a plain stream. Incoming bytes go through codec, which puts data into
 * inbox and yields commands for handle(). Outgoing data and commands share the socket, and ledger
 * tells them apart when bytes are reported as written. us and him hold each side's option states.
 */
#include "net/rfc2217connection.h"

#include "net/netreasons.h"

#include <QTcpSocket>
#include <QTimer>

using T = TelnetCodec;

namespace {

// Options this side agrees to perform when the server asks with DO; any other gets WONT.
bool weOffer(quint8 option)
{
    return option == T::BinaryOption || option == T::SuppressGoAheadOption
           || option == T::ComPortOption;
}

bool weAccept(quint8 option)
{
    // Not ECHO: a server that echoed would show our own bytes as the device's.
    return option == T::BinaryOption || option == T::SuppressGoAheadOption;
}

} // namespace

Rfc2217Connection::Rfc2217Connection(const QString &host, quint16 port, QObject *parent)
    : TcpClientConnection(host, port, parent)
{
}

void Rfc2217Connection::open(const NetLineSettings &settings)
{
    // Only remembered here: the settings can go out once the server has accepted the COM port
    // option.
    wanted = settings;
    TcpClientConnection::open(settings);
}

// Returns the negotiation to its start, so that the next open() offers everything anew. wanted,
// dtr and rts are not reset here; comPortAnswered() applies the lines again after a reopening.
void Rfc2217Connection::close()
{
    TcpClientConnection::close();
    codec.reset();
    codec.setPeerBinary(false);
    inbox.clear();
    heardFromServer = false;
    std::fill(std::begin(us), std::end(us), No);
    std::fill(std::begin(him), std::end(him), No);
    comPort = No;
    refusalReported = false;
    sent = NetLineSettings();
    suspended = false;
    held.clear();
    ledger.clear();
    wireDone = 0;
    // A break timer still running holds the old number and so sends nothing into a later
    // connection.
    ++breakSerial;
}

// The states become WantYes before the offers leave, so that the server's replies count as answers
// and are not answered in turn.
void Rfc2217Connection::socketConnected()
{
    QByteArray offer;
    for (quint8 option : {T::BinaryOption, T::SuppressGoAheadOption, T::ComPortOption}) {
        us[option] = WantYes;
        offer += T::negotiation(T::WILL, option);
    }
    for (quint8 option : {T::BinaryOption, T::SuppressGoAheadOption}) {
        him[option] = WantYes;
        offer += T::negotiation(T::DO, option);
    }
    comPort = WantYes;
    sendTelnet(offer);
    startTimer(answerTimeoutMs);
}

// Serves both waits of the opening. Without a connected socket the base class deals with it; with
// one, the telnet answer is overdue, and whether any bytes came decides between a plain stream and
// a failure.
void Rfc2217Connection::timerExpired()
{
    if (state != Connecting)
        return;
    if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
        TcpClientConnection::timerExpired();
    } else if (heardFromServer) {
        // Bytes but no telnet answer: not a telnet server, but something that talks.
        comPortAnswered(false);
        // These bytes came before the connection was open, when socketReadable() announces
        // nothing, so they are announced now.
        if (!inbox.isEmpty())
            emit readyRead();
    } else {
        failOpen(netNoAnswerReason());
    }
}

void Rfc2217Connection::readAndDecode()
{
    if (!socket)
        return;
    const QByteArray bytes = socket->readAll();
    if (bytes.isEmpty())
        return;
    heardFromServer = true;
    QList<T::Event> events;
    codec.decode(bytes, &inbox, &events);
    for (const T::Event &event : qAsConst(events)) {
        handle(event);
        if (!socket)
            return; // the event closed the connection
    }
}

void Rfc2217Connection::socketReadable()
{
    readAndDecode();
    // Checked after decoding, because a reply in these same bytes can complete the opening.
    if (state == Open && !inbox.isEmpty())
        emit readyRead();
}

// Saves the last decoded data from inbox, which close() empties, in leftover, which read() hands
// out first.
void Rfc2217Connection::keepUnread()
{
    readAndDecode();
    leftover.append(inbox);
    inbox.clear();
}

// Keeps the order of arrival: "ab" in leftover and "c" in inbox give "abc", and both end up empty.
QByteArray Rfc2217Connection::read()
{
    QByteArray out;
    out.swap(leftover);
    if (out.isEmpty())
        out.swap(inbox);
    else
        out.append(inbox);
    inbox.clear();
    return out;
}

void Rfc2217Connection::handle(const T::Event &event)
{
    switch (event.kind) {
    case T::Event::Negotiation:
        negotiationReceived(event.verb, event.option);
        break;
    case T::Event::Subnegotiation:
        if (event.option == T::ComPortOption)
            comPortReply(event.payload);
        break;
    case T::Event::Other:
        break; // NOP, GA, a data mark: nothing to do for a serial line
    }
}

// Replies only to a request that changes an agreed state or has to be refused. A verb that answers
// our own offer, or repeats what already holds, gets no reply; otherwise the two sides could
// acknowledge each other forever.
void Rfc2217Connection::negotiationReceived(quint8 verb, quint8 option)
{
    switch (verb) {
    case T::DO:
        if (us[option] == WantYes) {
            us[option] = Yes;
        } else if (us[option] == No) {
            if (weOffer(option)) {
                us[option] = Yes;
                sendTelnet(T::negotiation(T::WILL, option));
            } else {
                sendTelnet(T::negotiation(T::WONT, option));
            }
        }
        break;
    case T::DONT:
        if (us[option] == Yes)
            sendTelnet(T::negotiation(T::WONT, option));
        us[option] = No;
        break;
    case T::WILL:
        if (him[option] == WantYes) {
            him[option] = Yes;
        } else if (him[option] == No) {
            if (weAccept(option)) {
                him[option] = Yes;
                sendTelnet(T::negotiation(T::DO, option));
            } else {
                sendTelnet(T::negotiation(T::DONT, option));
            }
        }
        break;
    case T::WONT:
        if (him[option] == Yes)
            sendTelnet(T::negotiation(T::DONT, option));
        him[option] = No;
        break;
    }
    // How incoming bytes are decoded depends on the server's binary state, which this verb may
    // just have changed.
    codec.setPeerBinary(him[T::BinaryOption] == Yes);
    // Only the step out of WantYes is the verdict: DO gives Yes, DONT gives No. A WILL for the
    // same option leaves us alone and decides nothing.
    if (option == T::ComPortOption && comPort == WantYes && us[option] != WantYes)
        comPortAnswered(us[option] == Yes);
    else if (option == T::ComPortOption && comPort == Yes && us[option] == No)
        comPortAnswered(false); // withdrawn later on
}

// Reached by the server's answer, by the timer or by a later withdrawal. Acceptance sends every
// setting, as nothing has been sent on this connection yet, and DTR and RTS only if they were ever
// set. A refusal is told once per connection and still lets the opening finish.
void Rfc2217Connection::comPortAnswered(bool accepted)
{
    comPort = accepted ? Yes : No;
    if (accepted) {
        sendLineSettings(wanted, true);
        if (dtr)
            sendTelnet(T::setControl(*dtr ? T::ControlDtrOn : T::ControlDtrOff));
        if (rts)
            sendTelnet(T::setControl(*rts ? T::ControlRtsOn : T::ControlRtsOff));
    } else if (!refusalReported) {
        refusalReported = true;
        emit notice(netComPortRefusedNotice());
    }
    if (state == Connecting)
        finishOpen();
}

// The first byte is the command, raised by SERVER_OFFSET in what a server sends; the rest is its
// value.
void Rfc2217Connection::comPortReply(const QByteArray &payload)
{
    if (payload.isEmpty())
        return;
    if (quint8(payload.at(0)) >= T::SERVER_OFFSET)
        emit serverAnswered(quint8(payload.at(0)) - T::SERVER_OFFSET, payload.mid(1));
    // Answers to our settings, line and modem state notices: the line goes on as it is either
    // way. Only the server's flow control concerns us.
    switch (quint8(payload.at(0))) {
    case T::SERVER_OFFSET + T::FlowControlSuspend:
        suspended = true;
        break;
    case T::SERVER_OFFSET + T::FlowControlResume:
        suspended = false;
        resumeHeld();
        break;
    default:
        break;
    }
}

bool Rfc2217Connection::resumeHeld()
{
    if (held.isEmpty())
        return false;
    QByteArray data;
    // Emptied before sending, so the data cannot go out twice.
    data.swap(held);
    sendData(data);
    return true;
}

// While the server has suspended us, data is accepted and kept in held, in order; bytesWritten()
// follows only after it has really left. Telnet commands do not wait for this.
qint64 Rfc2217Connection::write(const QByteArray &data)
{
    if (state != Open || !socket)
        return -1;
    if (suspended)
        held.append(data);
    else
        sendData(data);
    return data.size();
}

// Encoding can lengthen the data, as telnet doubles a 0xFF byte: three bytes with one 0xFF take
// four on the wire, noted as {4, 3}.
void Rfc2217Connection::sendData(const QByteArray &data)
{
    const QByteArray wire = T::encode(data, us[T::BinaryOption] == Yes);
    ledger.append({wire.size(), data.size()});
    socket->write(wire);
}

void Rfc2217Connection::sendTelnet(const QByteArray &bytes)
{
    // Also reached while the last bytes of a connection that has ended are read.
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    // Zero data bytes: a command takes room on the wire but must not show up in bytesWritten().
    ledger.append({bytes.size(), 0});
    socket->write(bytes);
}

// Turns wire bytes into data bytes; an entry counts once it has left completely. With {7, 0} and
// {4, 3} waiting, a count of 9 finishes the command and leaves 2 in wireDone, so nothing is
// emitted; 2 more finish the second entry and report 3.
void Rfc2217Connection::socketBytesWritten(qint64 count)
{
    wireDone += count;
    qint64 data = 0;
    while (!ledger.isEmpty() && ledger.first().first <= wireDone) {
        wireDone -= ledger.first().first;
        data += ledger.first().second;
        ledger.removeFirst();
    }
    if (data > 0)
        emit bytesWritten(data);
}

qint64 Rfc2217Connection::bytesToWrite() const
{
    // Held data counts as waiting, or a suspended connection would look as if it had sent
    // everything.
    return TcpClientConnection::bytesToWrite() + held.size();
}

void Rfc2217Connection::clear()
{
    TcpClientConnection::clear();
    inbox.clear();
    // The server's buffers can be emptied only where it accepted the COM port option.
    if (state == Open && comPort == Yes)
        sendTelnet(T::purgeData(T::PurgeBoth));
}

bool Rfc2217Connection::supports(Feature feature) const
{
    switch (feature) {
    case LineSettings:
    case Dtr:
    case Rts:
    case Break:
    case Purge:
        // Until the server has answered, what this kind of connection can do.
        return comPort != No || (state != Open && !refusalReported);
    case Datagrams:
        return false;
    }
    return false;
}

// Before the server's acceptance this only replaces wanted, which comPortAnswered() then sends in
// full.
void Rfc2217Connection::setLineSettings(const NetLineSettings &settings)
{
    wanted = settings;
    if (state == Open && comPort == Yes)
        sendLineSettings(settings, false);
}

// Sends all settings, or only those that differ from sent: going from 9600 to 115200 with the rest
// unchanged produces a single baud rate command. A value that does not parse or is not among the
// known ones adds no command.
void Rfc2217Connection::sendLineSettings(const NetLineSettings &s, bool all)
{
    QByteArray out;
    bool ok = false;
    const uint baud = s.baudRate.trimmed().toUInt(&ok);
    if (ok && baud > 0 && (all || s.baudRate != sent.baudRate))
        out += T::setBaudRate(baud);
    const uint bits = s.dataBits.toUInt(&ok);
    if (ok && bits >= 5 && bits <= 8 && (all || s.dataBits != sent.dataBits))
        out += T::setDataSize(quint8(bits));
    if (all || s.parity != sent.parity) {
        static const QPair<const char *, T::Parity> parities[] = {
            {"None", T::ParityNone}, {"Odd", T::ParityOdd},     {"Even", T::ParityEven},
            {"Mark", T::ParityMark}, {"Space", T::ParitySpace},
        };
        for (const auto &p : parities) {
            if (s.parity == QLatin1String(p.first))
                out += T::setParity(p.second);
        }
    }
    if (all || s.stopBits != sent.stopBits) {
        if (s.stopBits == QLatin1String("1"))
            out += T::setStopSize(T::StopOne);
        else if (s.stopBits == QLatin1String("1.5"))
            out += T::setStopSize(T::StopOneAndHalf);
        else if (s.stopBits == QLatin1String("2"))
            out += T::setStopSize(T::StopTwo);
    }
    if (all || s.flowControl != sent.flowControl) {
        if (s.flowControl == QLatin1String("None"))
            out += T::setControl(T::ControlNoFlow);
        else if (s.flowControl == QLatin1String("Software"))
            out += T::setControl(T::ControlXonXoff);
        else if (s.flowControl == QLatin1String("Hardware"))
            out += T::setControl(T::ControlHardwareFlow);
    }
    // Updated after the comparisons above, which need the previous settings.
    sent = s;
    if (!out.isEmpty())
        sendTelnet(out);
}

void Rfc2217Connection::setDtr(bool on)
{
    // Remembered even when it cannot be sent now; comPortAnswered() passes it on after acceptance.
    // setRts() works the same way.
    dtr = on;
    if (state == Open && comPort == Yes)
        sendTelnet(T::setControl(on ? T::ControlDtrOn : T::ControlDtrOff));
}

void Rfc2217Connection::setRts(bool on)
{
    rts = on;
    if (state == Open && comPort == Yes)
        sendTelnet(T::setControl(on ? T::ControlRtsOn : T::ControlRtsOff));
}

// The option has only break on and break off, so the duration is timed here. A newer break
// outdates the older timer: with 250 ms breaks started at 0 and at 100 ms, the off command goes
// out at 350, not at 250.
void Rfc2217Connection::sendBreak(int durationMs)
{
    if (state != Open || comPort != Yes)
        return;
    sendTelnet(T::setControl(T::ControlBreakOn));
    const int serial = ++breakSerial;
    QTimer::singleShot(qMax(durationMs, 0), this, [this, serial] {
        if (serial == breakSerial && state == Open)
            sendTelnet(T::setControl(T::ControlBreakOff));
    });
}
