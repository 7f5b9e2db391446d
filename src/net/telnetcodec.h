#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

/**
 * The telnet layer of a remote serial port (RFC 854/855/856/858) and the COM-PORT option's
 * messages (RFC 2217), without any socket: bytes from the network go in, data bytes and telnet
 * commands come out; data going out gets its 0xFF doubled. A sequence cut across two reads is
 * kept until its end arrives, so the caller may feed whatever each read returned.
 *
 * Pure logic, usable on any thread (one instance per connection).
 */
class TelnetCodec
{
public:
    // RFC 854 command codes.
    enum Command : quint8 {
        SE = 240,
        NOP = 241,
        DM = 242,
        BRK = 243,
        IP = 244,
        AO = 245,
        AYT = 246,
        EC = 247,
        EL = 248,
        GA = 249,
        SB = 250,
        WILL = 251,
        WONT = 252,
        DO = 253,
        DONT = 254,
        IAC = 255,
    };
    // Options: transmit-binary (RFC 856), echo (RFC 857), suppress-go-ahead (RFC 858), COM-PORT
    // (RFC 2217).
    enum Option : quint8 {
        BinaryOption = 0,
        EchoOption = 1,
        SuppressGoAheadOption = 3,
        ComPortOption = 44,
    };

    // COM-PORT commands, client to server; the server answers with the same code plus
    // SERVER_OFFSET.
    enum ComPortCommand : quint8 {
        Signature = 0,
        SetBaudRate = 1,
        SetDataSize = 2,
        SetParity = 3,
        SetStopSize = 4,
        SetControl = 5,
        NotifyLineState = 6,
        NotifyModemState = 7,
        FlowControlSuspend = 8,
        FlowControlResume = 9,
        SetLineStateMask = 10,
        SetModemStateMask = 11,
        PurgeData = 12,
    };
    static constexpr quint8 SERVER_OFFSET = 100;

    // SET-PARITY values.
    enum Parity : quint8 {
        ParityNone = 1,
        ParityOdd = 2,
        ParityEven = 3,
        ParityMark = 4,
        ParitySpace = 5,
    };
    // SET-STOPSIZE values (1.5 is 3, not the number).
    enum StopSize : quint8 {
        StopOne = 1,
        StopTwo = 2,
        StopOneAndHalf = 3,
    };
    // SET-CONTROL values used by the client (the "outbound/both" flow control ones).
    enum Control : quint8 {
        ControlNoFlow = 1,
        ControlXonXoff = 2,
        ControlHardwareFlow = 3,
        ControlBreakOn = 5,
        ControlBreakOff = 6,
        ControlDtrOn = 8,
        ControlDtrOff = 9,
        ControlRtsOn = 11,
        ControlRtsOff = 12,
    };
    // PURGE-DATA values: the server's receive buffer (bytes from the device not yet sent to
    // us), its transmit buffer (bytes from us not yet sent to the device), or both.
    enum Purge : quint8 {
        PurgeReceive = 1,
        PurgeTransmit = 2,
        PurgeBoth = 3,
    };

    /** One thing the peer said besides data. */
    struct Event
    {
        enum Kind {
            Negotiation,    // verb is WILL, WONT, DO or DONT; option set
            Subnegotiation, // option and payload (IAC IAC undone, IAC SB and IAC SE removed)
            Other,          // a two-byte command such as NOP, GA, BRK, AYT: verb holds it
        };
        Kind kind = Other;
        quint8 verb = 0;
        quint8 option = 0;
        QByteArray payload;

        bool operator==(const Event &other) const
        {
            return kind == other.kind && verb == other.verb && option == other.option
                   && payload == other.payload;
        }
    };

    /** A sub-negotiation longer than this is cut (its end is still found): a broken peer. */
    static constexpr int MAX_SUBNEGOTIATION = 4096;

    /**
     * Splits bytes received from the peer: data bytes are appended to *data, commands to
     * *events, both in the order they came. While the peer sends as a network virtual terminal
     * (not binary), its carriage return is followed by a NUL that is not data (RFC 854).
     */
    void decode(const char *bytes, qint64 size, QByteArray *data, QList<Event> *events);
    void decode(const QByteArray &bytes, QByteArray *data, QList<Event> *events)
    {
        decode(bytes.constData(), bytes.size(), data, events);
    }
    /** Forgets a half-received sequence (a new connection). */
    void reset();

    /** Whether the peer sends in binary (RFC 856): then CR NUL is two data bytes. */
    void setPeerBinary(bool binary) { peerBinary = binary; }
    bool isPeerBinary() const { return peerBinary; }

    /**
     * Data as it goes on the wire: every 0xFF doubled; when we do not send in binary, a carriage
     * return not followed by a line feed in the same piece is followed by NUL (RFC 854).
     */
    static QByteArray encode(const QByteArray &data, bool binary = true);

    static QByteArray negotiation(quint8 verb, quint8 option);
    /** IAC SB option payload IAC SE, with 0xFF in the payload doubled. */
    static QByteArray subnegotiation(quint8 option, const QByteArray &payload);

    /** A COM-PORT command with its value, as a whole sub-negotiation. */
    static QByteArray comPort(quint8 command, const QByteArray &value);
    /** SET-BAUDRATE: four bytes, most significant first. */
    static QByteArray setBaudRate(quint32 baud);
    /** SET-DATASIZE: 5 to 8 bits. */
    static QByteArray setDataSize(quint8 bits);
    static QByteArray setParity(Parity parity);
    static QByteArray setStopSize(StopSize size);
    static QByteArray setControl(Control control);
    static QByteArray purgeData(Purge purge);

private:
    enum State {
        Data,
        AfterIac,
        AfterVerb,
        AfterSb,
        InSub,
        InSubAfterIac,
        AfterCr, // a carriage return from a non-binary peer: a NUL after it is dropped
    };
    void finishSubnegotiation(QList<Event> *events);

    State state = Data;
    quint8 verb = 0;
    quint8 subOption = 0;
    QByteArray subPayload;
    bool peerBinary = false;
};
