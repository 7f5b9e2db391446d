#pragma once

#include <QByteArray>

#include <cstdint>

// The checks of the file-transfer protocols, table driven: they run over every byte of a
// transfer, so they must keep up with a fast line. Stateless; safe on any thread.

/** CRC-16 with polynomial 0x1021, initial value 0, not reflected (the XMODEM/ZMODEM check). */
uint16_t crc16Xmodem(const char *data, qsizetype size, uint16_t crc = 0);

/**
 * CRC-32 with reflected polynomial 0x04C11DB7. Works on the raw register: start with
 * 0xFFFFFFFF, continue with the value returned, and invert the final value.
 */
uint32_t crc32Update(const char *data, qsizetype size, uint32_t crc);

/** The finished CRC-32 of the bytes (initial value and final xor 0xFFFFFFFF). */
inline uint32_t crc32Of(const QByteArray &bytes)
{
    return ~crc32Update(bytes.constData(), bytes.size(), 0xFFFFFFFFu);
}
