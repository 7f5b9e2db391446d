/*
 * Advances a CRC register one byte at a time through 256-entry tables, each entry being the result
 * of eight single-bit steps on its index. The tables are filled during static initialisation, so
 * no other file's static initialiser may call these functions.
 */
#include "transfer/transfercrc.h"

#include <array>

namespace {

std::array<uint16_t, 256> makeCrc16Table()
{
    std::array<uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        uint16_t crc = uint16_t(i << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = uint16_t(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
        table[i] = crc;
    }
    return table;
}

std::array<uint32_t, 256> makeCrc32Table()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t crc = i;
        // The low bit leaves first, so the polynomial is 0x04C11DB7 with its bits reversed.
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        table[i] = crc;
    }
    return table;
}

const std::array<uint16_t, 256> crc16Table = makeCrc16Table();
const std::array<uint32_t, 256> crc32Table = makeCrc32Table();

} // namespace

uint16_t crc16Xmodem(const char *data, qsizetype size, uint16_t crc)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    // From register 0, the byte 0x01 selects entry 1 and gives 0x1021.
    for (qsizetype i = 0; i < size; ++i)
        crc = uint16_t((crc << 8) ^ crc16Table[((crc >> 8) ^ p[i]) & 0xFF]);
    return crc;
}

uint32_t crc32Update(const char *data, qsizetype size, uint32_t crc)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    for (qsizetype i = 0; i < size; ++i)
        crc = (crc >> 8) ^ crc32Table[(crc ^ p[i]) & 0xFF];
    return crc;
}
