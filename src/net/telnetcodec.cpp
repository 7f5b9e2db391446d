/*
 * Translates between telnet's wire format and plain data. decode() is a state machine whose
 * position, pending verb and partial sub-negotiation survive between calls, so input may be cut at
 * any byte; it splits the stream into data and events. The encoding side keeps no state: encode()
 * escapes data, and the COM-PORT setters all build their message through comPort() and
 * subnegotiation().
 */
#include "net/telnetcodec.h"

#include <cstring>

namespace {

// Finds the next byte that needs handling, or returns end. The carriage return is searched for
// only in front of the IAC found first, so the earlier of the two wins; in binary mode it is
// ordinary data.
const char *findSpecial(const char *from, const char *end, bool binary)
{
    const void *iac = std::memchr(from, TelnetCodec::IAC, size_t(end - from));
    const char *stop = iac ? static_cast<const char *>(iac) : end;
    if (!binary) {
        const void *cr = std::memchr(from, '\r', size_t(stop - from));
        if (cr)
            stop = static_cast<const char *>(cr);
    }
    return stop;
}

} // namespace

// Forgets a half-read command, so that the next stream starts in plain data; peerBinary is left as
// it is.
void TelnetCodec::reset()
{
    state = Data;
    verb = 0;
    subOption = 0;
    subPayload.clear();
}

// Appends to both outputs without clearing them. Data and events go to separate places, so their
// order relative to each other within one call is not recorded.
void TelnetCodec::decode(const char *bytes, qint64 size, QByteArray *data, QList<Event> *events)
{
    const char *p = bytes;
    const char *const end = bytes + size;
    while (p < end) {
        switch (state) {
        case AfterCr:
            state = Data;
            // Undoes the NUL padding of a lone carriage return: CR NUL gives CR, while CR LF stays
            // as it is. The state is needed because the NUL may only come with the next call.
            if (*p == '\0') {
                ++p;
                continue;
            }
            // Anything else after the carriage return is read as usual.
            Q_FALLTHROUGH();
        case Data: {
            const char *stop = findSpecial(p, end, peerBinary);
            data->append(p, int(stop - p));
            p = stop;
            if (p == end)
                break;
            if (quint8(*p) == IAC) {
                state = AfterIac;
            } else {
                // Delivered at once instead of waiting for the byte after it, which may be long in
                // coming.
                data->append('\r');
                state = AfterCr;
            }
            ++p;
            break;
        }
        case AfterIac: {
            const quint8 c = quint8(*p++);
            // A doubled IAC stands for one data byte of 255.
            if (c == IAC) {
                data->append(char(IAC));
                state = Data;
            } else if (c == WILL || c == WONT || c == DO || c == DONT) {
                // Remembered, since the option byte may arrive in a later call.
                verb = c;
                state = AfterVerb;
            } else if (c == SB) {
                state = AfterSb;
            } else {
                // NOP, GA, DM, BRK, AYT and the rest (and a stray SE): one two-byte command.
                Event e;
                e.kind = Event::Other;
                e.verb = c;
                events->append(e);
                state = Data;
            }
            break;
        }
        case AfterVerb: {
            Event e;
            e.kind = Event::Negotiation;
            e.verb = verb;
            e.option = quint8(*p++);
            events->append(e);
            state = Data;
            break;
        }
        case AfterSb:
            subOption = quint8(*p++);
            subPayload.clear();
            state = InSub;
            break;
        case InSub: {
            const void *iac = std::memchr(p, IAC, size_t(end - p));
            const char *stop = iac ? static_cast<const char *>(iac) : end;
            // Caps what an endless sub-negotiation can store: with room for 3 and 10 bytes at
            // hand, 3 are kept and p still moves past all 10.
            const int room = MAX_SUBNEGOTIATION - subPayload.size();
            subPayload.append(p, int(qMin<qint64>(stop - p, qMax(room, 0))));
            p = stop;
            if (p < end) {
                state = InSubAfterIac;
                ++p;
            }
            break;
        }
        case InSubAfterIac: {
            const quint8 c = quint8(*p);
            if (c == IAC) {
                if (subPayload.size() < MAX_SUBNEGOTIATION)
                    subPayload.append(char(IAC));
                state = InSub;
                ++p;
            } else if (c == SE) {
                finishSubnegotiation(events);
                state = Data;
                ++p;
            } else {
                // A peer that forgot IAC SE: the sub-negotiation ends here, and the command
                // that interrupted it is read as one (p is not advanced).
                finishSubnegotiation(events);
                // For IAC SB x 1 IAC WILL y this yields a sub-negotiation with payload 1, then a
                // negotiation for y, because WILL is read again after its IAC.
                state = AfterIac;
            }
            break;
        }
        }
    }
}

void TelnetCodec::finishSubnegotiation(QList<Event> *events)
{
    Event e;
    e.kind = Event::Subnegotiation;
    e.verb = SB;
    e.option = subOption;
    e.payload = subPayload;
    events->append(e);
    subPayload.clear();
}

QByteArray TelnetCodec::encode(const QByteArray &data, bool binary)
{
    const char *p = data.constData();
    const char *const end = p + data.size();
    const char *first = findSpecial(p, end, binary);
    if (first == end)
        return data; // shared, not copied: the usual case
    QByteArray out;
    // A guess that leaves room for some escapes, 902 bytes for 800 of data; append() grows it when
    // more are needed.
    out.reserve(data.size() + data.size() / 8 + 2);
    while (p < end) {
        const char *stop = findSpecial(p, end, binary);
        out.append(p, int(stop - p));
        if (stop == end)
            break;
        if (quint8(*stop) == IAC) {
            out.append(char(IAC));
            out.append(char(IAC));
        } else {
            out.append('\r');
            // A line feed right after is left for the next run, so CR LF passes unchanged. A
            // carriage return at the end of data gets its NUL whatever the next call brings, and a
            // decoder drops that NUL again.
            if (stop + 1 == end || stop[1] != '\n')
                out.append('\0');
        }
        p = stop + 1;
    }
    return out;
}

QByteArray TelnetCodec::negotiation(quint8 verb, quint8 option)
{
    const char bytes[] = {char(IAC), char(verb), char(option)};
    return QByteArray(bytes, 3);
}

QByteArray TelnetCodec::subnegotiation(quint8 option, const QByteArray &payload)
{
    QByteArray out;
    out.reserve(payload.size() + 6);
    out.append(char(IAC));
    out.append(char(SB));
    out.append(char(option));
    // An IAC inside the payload is doubled, or the receiver would take it for the start of the
    // closing IAC SE.
    for (char c : payload) {
        out.append(c);
        if (quint8(c) == IAC)
            out.append(c);
    }
    out.append(char(IAC));
    out.append(char(SE));
    return out;
}

QByteArray TelnetCodec::comPort(quint8 command, const QByteArray &value)
{
    // The command travels as the first payload byte, so it gets the same escaping as the value.
    return subnegotiation(ComPortOption, char(command) + value);
}

QByteArray TelnetCodec::setBaudRate(quint32 baud)
{
    // Most significant byte first, as network order requires: 115200 is 0x0001C200 and goes out as
    // 00 01 C2 00.
    const char value[] = {char(baud >> 24), char(baud >> 16), char(baud >> 8), char(baud)};
    return comPort(SetBaudRate, QByteArray(value, 4));
}

QByteArray TelnetCodec::setDataSize(quint8 bits)
{
    return comPort(SetDataSize, QByteArray(1, char(bits)));
}

QByteArray TelnetCodec::setParity(Parity parity)
{
    // The enumerator's number is sent unchanged, here and in the setters below, so renumbering
    // these enums changes the protocol.
    return comPort(SetParity, QByteArray(1, char(parity)));
}

QByteArray TelnetCodec::setStopSize(StopSize size)
{
    return comPort(SetStopSize, QByteArray(1, char(size)));
}

QByteArray TelnetCodec::setControl(Control control)
{
    return comPort(SetControl, QByteArray(1, char(control)));
}

QByteArray TelnetCodec::purgeData(Purge purge)
{
    return comPort(PurgeData, QByteArray(1, char(purge)));
}
