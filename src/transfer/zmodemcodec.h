#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>

// ZMODEM's frames on the wire: headers (hex, or binary with CRC-16 or CRC-32), data sub-packets
// and the ZDLE escaping they share. The engines in zmodem.h speak through these.

namespace zmodem {

constexpr char ZPAD = '*';
constexpr char ZDLE = 0x18;
constexpr char ZBIN = 'A';
constexpr char ZHEX = 'B';
constexpr char ZBIN32 = 'C';

enum FrameType : uint8_t {
    ZRQINIT = 0,
    ZRINIT = 1,
    ZSINIT = 2,
    ZACK = 3,
    ZFILE = 4,
    ZSKIP = 5,
    ZNAK = 6,
    ZABORT = 7,
    ZFIN = 8,
    ZRPOS = 9,
    ZDATA = 10,
    ZEOF = 11,
    ZFERR = 12,
    ZCRC = 13,
    ZCHALLENGE = 14,
    ZCOMPL = 15,
    ZCAN = 16,
    ZFREECNT = 17,
    ZCOMMAND = 18,
    ZSTDERR = 19,
};

/** How a data sub-packet ends, the character after its ZDLE. */
enum SubpacketEnd : char {
    ZCRCE = 'h', // frame ends, a header follows
    ZCRCG = 'i', // frame goes on, no answer wanted
    ZCRCQ = 'j', // frame goes on, ZACK wanted
    ZCRCW = 'k', // frame ends, ZACK wanted
};

// ZRINIT's capabilities, in ZF0.
constexpr uint8_t CANFDX = 0x01;
constexpr uint8_t CANOVIO = 0x02;
constexpr uint8_t CANFC32 = 0x20;
constexpr uint8_t ESCCTL = 0x40;
// ZFILE's conversion option, in ZF0.
constexpr uint8_t ZCBIN = 1;

/** A header: its type and four bytes, ZP0..ZP3 (a position, little-endian) or ZF3..ZF0. */
struct Header
{
    uint8_t type = 0;
    std::array<uint8_t, 4> p{};
    char format = ZHEX; // ZHEX, ZBIN or ZBIN32: the check of the sub-packets that follow

    uint32_t position() const { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
    uint8_t zf0() const { return p[3]; }
    static Header at(uint8_t type, uint32_t position);
    static Header flags(uint8_t type, uint8_t f0, uint8_t f1 = 0, uint8_t f2 = 0, uint8_t f3 = 0);
};

/** Writes frames with the escaping the receiver asked for. */
class Encoder
{
public:
    /** Escape every control character too (the receiver's ESCCTL). */
    void setEscapeControls(bool on);

    static QByteArray hexHeader(const Header &h);
    QByteArray binaryHeader(const Header &h, bool crc32);
    /** Appends the escaped sub-packet and its check to `out`. */
    void appendSubpacket(QByteArray &out, const char *data, int size, SubpacketEnd end, bool crc32);

private:
    void appendEscaped(QByteArray &out, const char *data, int size);
    std::array<bool, 256> escape = defaultEscapes();
    char previous = 0;
    static std::array<bool, 256> defaultEscapes();
};

/**
 * Reads frames from the byte stream: looks for headers, and after a header that carries data
 * (the engine says which) for sub-packets, until one ends the frame. Noise between frames and
 * XON/XOFF are skipped; five CANs in a row are the far side's abort.
 */
class Reader
{
public:
    enum Event { NeedMore, GotHeader, GotSubpacket, BadHeader, BadSubpacket, Aborted };

    /** Reads from data[pos] on, advancing pos, until an event or the end of the bytes. */
    Event next(const char *data, int size, int &pos);
    /** Read sub-packets next (after a ZFILE, ZDATA, ZSINIT or ZCOMMAND header). */
    void expectSubpackets()
    {
        mode = Mode::Data;
        payload.reserve(8192 + 64);
        payload.resize(0);
        escaped = false;
        delivered = false;
    }
    /** Look for a header next (after a frame ended, or to throw away the rest of a frame). */
    void hunt() { mode = Mode::Hunt; }

    Header header;            // the last header read
    QByteArray payload;       // the last sub-packet read
    SubpacketEnd end = ZCRCE; // and how it ended

private:
    enum class Mode { Hunt, Pad, Zdle, Hex, Binary, Data, DataCheck };
    Event finishHeader();
    Event finishSubpacket();

    Mode mode = Mode::Hunt;
    QByteArray raw; // header bytes, or a sub-packet's check
    int need = 0;
    bool escaped = false;
    bool delivered = false;
    int cans = 0;
};

/** What a device's ZMODEM start means for us. */
enum class ZmodemStart {
    None,
    DeviceSends,    // ZRQINIT: the device runs a sender and waits for us to receive
    DeviceReceives, // ZRINIT: the device runs a receiver and waits for a file
};

/**
 * Looks for the hex header a ZMODEM program on the device writes when it starts
 * ("**\x18B00" for a sender, "**\x18B01" for a receiver). Bytes that come in pieces go through
 * a ZmodemStartWatch.
 */
ZmodemStart detectZmodemStart(const QByteArray &bytes);

/**
 * Watches a stream, piece by piece, for a ZMODEM start, also one split over two pieces. Only
 * the few bytes around each seam are copied, never a piece, which may be a 64 KiB frame.
 */
class ZmodemStartWatch
{
public:
    /** The start in this piece or across its seam with the last one, the first there is. */
    ZmodemStart look(const QByteArray &piece);
    /** Forgets the last piece: a start found is not found again with the next one. */
    void reset() { kept = 0; }

private:
    // The end of the last piece that a start ("*\x18B0" and the kind, five bytes) could begin
    // in and not yet be complete.
    static constexpr int KEPT = 4;
    char tail[KEPT] = {};
    int kept = 0;
};

} // namespace zmodem
