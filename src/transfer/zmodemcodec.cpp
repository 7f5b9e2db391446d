/*
 * Turns headers and data sub-packets into escaped bytes with a check, and such bytes back into
 * headers and payload. The encoder returns or appends finished frames. The reader is a state
 * machine that keeps its mode, its half-read check and its payload between calls, so a frame may
 * be split at any byte. A finished header puts the reader back to hunting, so the caller must call
 * expectSubpackets() before it feeds the data that follows. The format of that header decides
 * whether the data is checked by CRC-16 or CRC-32. The functions at the end only look for a start
 * header and share no state with the reader.
 */
#include "transfer/zmodemcodec.h"

#include "transfer/transfercrc.h"

#include <cstring>

namespace zmodem {

namespace {

constexpr char XON = 0x11;
constexpr char XOFF = 0x13;

// The mask drops the top bit, so 0x91 and 0x93 count as XON and XOFF too.
bool isFlowControl(char c)
{
    return (c & 0x7F) == XON || (c & 0x7F) == XOFF;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void appendHex(QByteArray &out, uint8_t byte)
{
    static const char digits[] = "0123456789abcdef";
    out.append(digits[byte >> 4]);
    out.append(digits[byte & 0x0F]);
}

// Bytes a sub-packet cannot take as they are: ZDLE and the flow-control characters.
std::array<bool, 256> makeSpecial()
{
    std::array<bool, 256> special{};
    for (int c = 0; c < 256; ++c)
        special[c] = char(c) == ZDLE || isFlowControl(char(c));
    return special;
}

// Reader::next() stops its runs at these bytes. It must cover whatever the slow path treats
// specially, or a run would copy an escape into the payload undecoded.
const std::array<bool, 256> special = makeSpecial();

} // namespace

// Stores the low byte first: position 0x01020304 becomes p = {4, 3, 2, 1}, which
// Header::position() puts together again.
Header Header::at(uint8_t type, uint32_t position)
{
    Header h;
    h.type = type;
    h.p = {uint8_t(position), uint8_t(position >> 8), uint8_t(position >> 16),
           uint8_t(position >> 24)};
    return h;
}

// The flag bytes go in the opposite order to a position: f0 lands in p[3], where zf0() reads it.
Header Header::flags(uint8_t type, uint8_t f0, uint8_t f1, uint8_t f2, uint8_t f3)
{
    Header h;
    h.type = type;
    h.p = {f3, f2, f1, f0};
    return h;
}

std::array<bool, 256> Encoder::defaultEscapes()
{
    std::array<bool, 256> table{};
    // 0x18 is ZDLE itself, which unescaped would start an escape in the data. XON and XOFF, with
    // or without the top bit, must be escaped because the reader drops them when they come bare.
    for (int c : {0x10, 0x11, 0x13, 0x18, 0x90, 0x91, 0x93})
        table[c] = true;
    return table;
}

void Encoder::setEscapeControls(bool on)
{
    // Starts from the defaults each time, so switching the option off again removes the extra
    // escapes.
    escape = defaultEscapes();
    if (on) {
        for (int c = 0; c < 256; ++c) {
            // True for 0x00 to 0x1F and for 0x80 to 0x9F, the control characters without and with
            // the top bit.
            if ((c & 0x60) == 0)
                escape[c] = true;
        }
    }
}

// Writes fourteen digits: two for the type, eight for p and four for the CRC-16, high byte first.
// Hex digits need no escaping, so this can be static and leaves `previous` alone.
QByteArray Encoder::hexHeader(const Header &h)
{
    // The literal is split because B is a hex digit and would otherwise be taken into the \x18
    // escape.
    QByteArray out("**\x18"
                   "B");
    char bytes[5] = {char(h.type), char(h.p[0]), char(h.p[1]), char(h.p[2]), char(h.p[3])};
    for (char b : bytes)
        appendHex(out, uint8_t(b));
    const uint16_t crc = crc16Xmodem(bytes, 5);
    appendHex(out, uint8_t(crc >> 8));
    appendHex(out, uint8_t(crc));
    out.append("\r\x8a");
    // The XON restarts a line that an XOFF in the noise before had stopped.
    if (h.type != ZACK && h.type != ZFIN)
        out.append(XON);
    return out;
}

// `previous` lives in the encoder, so an '@' at the end of one call still makes a CR at the start
// of the next one escaped. It holds the byte before escaping, not what went on the line.
void Encoder::appendEscaped(QByteArray &out, const char *data, int size)
{
    for (int i = 0; i < size; ++i) {
        const char c = data[i];
        // CR after '@' is escaped too: some packet networks take "@ CR" as a command.
        if (escape[uchar(c)] || ((c & 0x7F) == '\r' && (previous & 0x7F) == '@')) {
            out.append(ZDLE);
            // Flipping bit 6 makes the byte printable apart from its top bit: 0x11 goes out as
            // ZDLE 'Q' (0x51), and the reader flips the same bit back.
            out.append(char(c ^ 0x40));
        } else {
            out.append(c);
        }
        previous = c;
    }
}

QByteArray Encoder::binaryHeader(const Header &h, bool crc32)
{
    QByteArray out;
    out.append(ZPAD);
    out.append(ZDLE);
    out.append(crc32 ? ZBIN32 : ZBIN);
    char bytes[9] = {char(h.type), char(h.p[0]), char(h.p[1]), char(h.p[2]), char(h.p[3])};
    int size = 5;
    if (crc32) {
        // crc32Update() works on the running value, so the start value and the final inversion are
        // applied here. The result goes out low byte first, unlike the CRC-16 below.
        const uint32_t crc = ~crc32Update(bytes, 5, 0xFFFFFFFFu);
        for (int i = 0; i < 4; ++i)
            bytes[size++] = char(crc >> (8 * i));
    } else {
        const uint16_t crc = crc16Xmodem(bytes, 5);
        bytes[size++] = char(crc >> 8);
        bytes[size++] = char(crc);
    }
    // Escaping comes after the check is computed and covers the check as well, so the CRC is over
    // the plain bytes and the length on the line varies.
    appendEscaped(out, bytes, size);
    return out;
}

// The end character counts in the check as if it followed the data, so a damaged one is noticed.
// It goes out unescaped after a bare ZDLE, which is how the reader tells it from data.
void Encoder::appendSubpacket(QByteArray &out, const char *data, int size, SubpacketEnd end,
                              bool crc32)
{
    appendEscaped(out, data, size);
    out.append(ZDLE);
    out.append(char(end));
    const char endChar = char(end);
    char check[4];
    int checkSize = 0;
    if (crc32) {
        const uint32_t crc = ~crc32Update(&endChar, 1, crc32Update(data, size, 0xFFFFFFFFu));
        for (int i = 0; i < 4; ++i)
            check[checkSize++] = char(crc >> (8 * i));
    } else {
        const uint16_t crc = crc16Xmodem(&endChar, 1, crc16Xmodem(data, size));
        check[checkSize++] = char(crc >> 8);
        check[checkSize++] = char(crc);
    }
    appendEscaped(out, check, checkSize);
}

// Returns at the first event with pos just past the last byte used, so the caller goes on with the
// same buffer and pos until NeedMore. After GotSubpacket the payload must be used before the next
// call, which empties it.
Reader::Event Reader::next(const char *data, int size, int &pos)
{
    if (delivered) {
        // The engine has taken the last sub-packet; the buffer keeps its capacity.
        payload.resize(0);
        delivered = false;
    }
    while (pos < size) {
        // The bulk of a sub-packet needs no decoding: take it in runs.
        if (mode == Mode::Data && !escaped) {
            int run = pos;
            while (run < size && !special[uchar(data[run])])
                ++run;
            if (run > pos) {
                payload.append(data + pos, run - pos);
                pos = run;
                cans = 0;
                // Exactly 8192 bytes still pass. A run that goes beyond is reported as bad, so
                // plain data whose end was lost does not pile up until the next ZDLE.
                if (payload.size() > 8192) {
                    mode = Mode::Hunt;
                    return BadSubpacket;
                }
                continue;
            }
        }
        const char c = data[pos++];
        if (c == ZDLE) {
            // Counts in every mode and across calls. Escaped data has no two ZDLE in a row, since
            // a ZDLE byte is sent as ZDLE 'X'. Inside a sub-packet the second one already gives
            // BadSubpacket, but the count survives that return and the fifth still gives Aborted.
            if (++cans >= 5) {
                cans = 0;
                mode = Mode::Hunt;
                return Aborted;
            }
        } else {
            cans = 0;
        }
        switch (mode) {
        case Mode::Hunt:
            if (c == ZPAD)
                mode = Mode::Pad;
            break;
        // More pads keep the mode, so the two of a hex header and the one of a binary header both
        // lead on.
        case Mode::Pad:
            if (c == ZDLE)
                mode = Mode::Zdle;
            else if (c != ZPAD)
                mode = Mode::Hunt;
            break;
        case Mode::Zdle:
            raw.clear();
            escaped = false;
            // Set before the header's check is known, unlike type and p, because finishHeader()
            // needs it to choose the check.
            header.format = c;
            if (c == ZHEX) {
                need = 14;
                mode = Mode::Hex;
            } else if (c == ZBIN || c == ZBIN32) {
                // Five header bytes plus two or four of CRC, counted after unescaping.
                need = c == ZBIN ? 7 : 9;
                mode = Mode::Binary;
            } else {
                mode = Mode::Hunt;
            }
            break;
        case Mode::Hex:
            if (hexValue(c) < 0) {
                mode = Mode::Hunt;
                return BadHeader;
            }
            raw.append(c);
            if (raw.size() == need)
                return finishHeader();
            break;
        case Mode::Binary:
        case Mode::DataCheck:
        case Mode::Data: {
            char byte;
            if (isFlowControl(c)) {
                // XON and XOFF go between any two bytes, even a ZDLE and what it escapes.
                break;
            } else if (escaped) {
                escaped = false;
                // 'h' to 'k' cannot be escaped data: flipping bit 6 of a control character gives
                // 0x40 to 0x5F or 0xC0 to 0xDF. Within a header or a check they fall through to
                // the error below.
                if (mode == Mode::Data && c >= ZCRCE && c <= ZCRCW) {
                    end = SubpacketEnd(c);
                    raw.clear();
                    need = header.format == ZBIN32 ? 4 : 2;
                    mode = Mode::DataCheck;
                    break;
                }
                // The encoder above never writes these two forms, but the reader takes them from
                // other senders.
                if (c == 'l')
                    byte = 0x7F;
                else if (c == 'm')
                    byte = char(0xFF);
                else if ((c & 0x60) == 0x40)
                    byte = char(c ^ 0x40);
                else {
                    // Must be read before mode changes, as it decides which of the two errors is
                    // reported.
                    const bool inHeader = mode == Mode::Binary;
                    mode = Mode::Hunt;
                    return inHeader ? BadHeader : BadSubpacket;
                }
            } else if (c == ZDLE) {
                escaped = true;
                break;
            } else {
                byte = c;
            }
            if (mode == Mode::Data) {
                payload.append(byte);
                break;
            }
            raw.append(byte);
            if (raw.size() == need) {
                if (mode == Mode::Binary)
                    return finishHeader();
                return finishSubpacket();
            }
            break;
        }
        }
    }
    return NeedMore;
}

Reader::Event Reader::finishHeader()
{
    // Set first so that it holds for a bad header too. On a failed check type and p keep the
    // values of the last good header.
    mode = Mode::Hunt;
    uint8_t bytes[9];
    int count = 0;
    if (header.format == ZHEX) {
        for (int i = 0; i < 14; i += 2)
            bytes[count++] = uint8_t(hexValue(raw.at(i)) << 4 | hexValue(raw.at(i + 1)));
    } else {
        for (char b : raw)
            bytes[count++] = uint8_t(b);
    }
    const char *body = reinterpret_cast<const char *>(bytes);
    bool ok;
    if (header.format == ZBIN32) {
        const uint32_t crc = ~crc32Update(body, 5, 0xFFFFFFFFu);
        // The top byte is cast before the shift, since as an int a value of 0x80 or more would run
        // into the sign bit.
        ok = (bytes[5] | bytes[6] << 8 | bytes[7] << 16 | uint32_t(bytes[8]) << 24) == crc;
    } else {
        ok = crc16Xmodem(body, 5) == (bytes[5] << 8 | bytes[6]);
    }
    if (!ok)
        return BadHeader;
    header.type = bytes[0];
    header.p = {bytes[1], bytes[2], bytes[3], bytes[4]};
    return GotHeader;
}

// Repeats the sum of appendSubpacket(): the unescaped payload, then the end character. A failure
// goes back to hunting, so the rest of the frame is passed over as noise.
Reader::Event Reader::finishSubpacket()
{
    const char endChar = char(end);
    bool ok;
    const auto *check = reinterpret_cast<const uchar *>(raw.constData());
    if (header.format == ZBIN32) {
        const uint32_t crc = ~crc32Update(
            &endChar, 1, crc32Update(payload.constData(), payload.size(), 0xFFFFFFFFu));
        ok = (check[0] | check[1] << 8 | check[2] << 16 | uint32_t(check[3]) << 24) == crc;
    } else {
        const uint16_t crc =
            crc16Xmodem(&endChar, 1, crc16Xmodem(payload.constData(), payload.size()));
        ok = (check[0] << 8 | check[1]) == crc;
    }
    if (!ok) {
        mode = Mode::Hunt;
        return BadSubpacket;
    }
    // After ZCRCG or ZCRCQ the next byte belongs to another sub-packet of the same frame. The
    // other two end the frame, and a header must follow.
    mode = end == ZCRCE || end == ZCRCW ? Mode::Hunt : Mode::Data;
    delivered = true;
    return GotSubpacket;
}

namespace {

ZmodemStart detectIn(const char *begin, const char *end)
{
    // Every received byte passes through here, so the search runs on the rarest byte of the
    // lead "*\x18B0", ZDLE, which the C library finds far faster than a search for the whole.
    const char *from = begin + 1; // the ZDLE follows the '*'
    while (from + 3 < end) {
        // The search stops three bytes early so that at[3] stays inside the range, and starting at
        // begin + 1 keeps at[-1] inside. For a range of five bytes just one position is tried.
        const char *at = static_cast<const char *>(std::memchr(from, ZDLE, size_t(end - from - 3)));
        if (!at)
            break;
        if (at[-1] == '*' && at[1] == 'B' && at[2] == '0') {
            if (at[3] == '0')
                return ZmodemStart::DeviceSends;
            if (at[3] == '1')
                return ZmodemStart::DeviceReceives;
        }
        from = at + 1;
    }
    return ZmodemStart::None;
}

} // namespace

ZmodemStart detectZmodemStart(const QByteArray &bytes)
{
    return detectIn(bytes.constData(), bytes.constData() + bytes.size());
}

// The tail is one byte shorter than a start, so neither it nor the four bytes taken from the piece
// can hold a whole one. With "*\x18" kept and "B01" arriving, the seam is five bytes and gives
// DeviceReceives. An empty piece leaves the tail unchanged.
ZmodemStart ZmodemStartWatch::look(const QByteArray &piece)
{
    // A start that begins in the last piece ends within the first bytes of this one. The seam
    // is put together on the stack: this runs for every received frame, however small.
    const int size = int(piece.size());
    char seam[2 * KEPT];
    std::memcpy(seam, tail, size_t(kept));
    const int fromPiece = qMin(size, KEPT);
    std::memcpy(seam + kept, piece.constData(), size_t(fromPiece));
    const int seamSize = kept + fromPiece;
    const ZmodemStart across = detectIn(seam, seam + seamSize);
    // The new tail: the end of the seam when the piece is short, else the end of the piece.
    const char *const last =
        size >= KEPT ? piece.constData() + size - KEPT : seam + qMax(0, seamSize - KEPT);
    kept = qMin(seamSize, KEPT);
    std::memmove(tail, last, size_t(kept));
    // The seam lies earlier in the stream, so its result goes before one inside the piece.
    return across != ZmodemStart::None ? across
                                       : detectIn(piece.constData(), piece.constData() + size);
}

} // namespace zmodem
