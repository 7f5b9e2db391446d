/*
 * Computes four CRC kinds with two bitwise loops, one shifting right for the reflected kinds and
 * one shifting left for the others. crcOf() picks the loop and its parameters, and crcText() and
 * modbusCrcBytes() turn the value into display text and wire bytes.
 */
#include "tools/crc.h"

namespace {

// Bit by bit rather than by table: the inputs are typed frames and send buffers, a few hundred
// bytes at most, and the plain loop is easy to check against the parameters above.
uint32_t reflectedCrc(const QByteArray &bytes, uint32_t reflectedPoly, uint32_t init)
{
    uint32_t crc = init;
    for (const char c : bytes) {
        // The low bit leaves first here, so the byte enters at the low end and the polynomial must
        // be given bit-reversed (0x8005 becomes 0xA001).
        crc ^= static_cast<uint8_t>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1u) ? (crc >> 1) ^ reflectedPoly : crc >> 1;
    }
    return crc;
}

// Serves widths from 8 to 32, with the byte lined up under the register's top bit. For CRC-8, the
// single byte 0x01 shifts up to 0x80 in seven steps, and the eighth gives 0x100 ^ 0x07, masked to
// 0x07.
uint32_t forwardCrc(const QByteArray &bytes, int width, uint32_t poly, uint32_t init)
{
    const uint32_t top = 1u << (width - 1);
    // Width 32 is a case of its own because shifting a 32-bit value by 32 is undefined.
    const uint32_t mask = width == 32 ? 0xFFFFFFFFu : (1u << width) - 1;
    uint32_t crc = init;
    for (const char c : bytes) {
        crc ^= uint32_t(static_cast<uint8_t>(c)) << (width - 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & top) ? ((crc << 1) ^ poly) & mask : (crc << 1) & mask;
    }
    return crc;
}

} // namespace

QString crcName(CrcKind kind)
{
    switch (kind) {
    case CrcKind::Crc16Modbus:
        return QStringLiteral("CRC-16/MODBUS");
    case CrcKind::Crc16CcittFalse:
        return QStringLiteral("CRC-16/CCITT-FALSE");
    case CrcKind::Crc8:
        return QStringLiteral("CRC-8");
    case CrcKind::Crc32:
        return QStringLiteral("CRC-32");
    }
    return QString();
}

int crcWidth(CrcKind kind)
{
    switch (kind) {
    case CrcKind::Crc8:
        return 8;
    case CrcKind::Crc32:
        return 32;
    case CrcKind::Crc16Modbus:
    case CrcKind::Crc16CcittFalse:
        break;
    }
    return 16;
}

uint32_t crcOf(const QByteArray &bytes, CrcKind kind)
{
    switch (kind) {
    case CrcKind::Crc16Modbus:
        return reflectedCrc(bytes, 0xA001u, 0xFFFFu);
    case CrcKind::Crc16CcittFalse:
        return forwardCrc(bytes, 16, 0x1021u, 0xFFFFu);
    case CrcKind::Crc8:
        return forwardCrc(bytes, 8, 0x07u, 0x00u);
    case CrcKind::Crc32:
        // The final xor belongs to CRC-32 alone, so it is applied here and not in the shared loop.
        return reflectedCrc(bytes, 0xEDB88320u, 0xFFFFFFFFu) ^ 0xFFFFFFFFu;
    }
    return 0;
}

QString crcText(uint32_t crc, CrcKind kind)
{
    const int width = crcWidth(kind);
    const uint64_t mask = (uint64_t(1) << width) - 1;
    return QStringLiteral("0x%1").arg(qulonglong(crc & mask), width / 4, 16, QLatin1Char('0'));
}

QByteArray modbusCrcBytes(const QByteArray &bytes)
{
    const uint32_t crc = crcOf(bytes, CrcKind::Crc16Modbus);
    // A check of 0x4b37 goes out as 0x37, 0x4b.
    const char wire[2] = {char(crc & 0xFFu), char((crc >> 8) & 0xFFu)};
    return QByteArray(wire, 2);
}
