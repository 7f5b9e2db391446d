#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// The cyclic redundancy checks that serial protocols put at the end of a frame, by the
// parameters of the common catalogue. Stateless; safe on any thread.

/** The checks offered; the values are the tool box's list positions. */
enum class CrcKind : uint8_t {
    Crc16Modbus = 0,     // poly 0x8005 reflected, init 0xFFFF, no final xor
    Crc16CcittFalse = 1, // poly 0x1021, init 0xFFFF, not reflected, no final xor
    Crc8 = 2,            // poly 0x07, init 0x00, not reflected, no final xor
    Crc32 = 3,           // poly 0x04C11DB7 reflected, init and final xor 0xFFFFFFFF
};

/** Every kind, in list order. */
constexpr CrcKind ALL_CRC_KINDS[] = {CrcKind::Crc16Modbus, CrcKind::Crc16CcittFalse, CrcKind::Crc8,
                                     CrcKind::Crc32};

/** The catalogue name shown for a kind ("CRC-16/MODBUS"). */
QString crcName(CrcKind kind);

/** Width of the check in bits: 8, 16 or 32. */
int crcWidth(CrcKind kind);

/** The check of the bytes; only the low crcWidth() bits are used. */
uint32_t crcOf(const QByteArray &bytes, CrcKind kind);

/** "0x" and lower-case hex digits, zero-padded to the width (0x4b37, 0xf4, 0xcbf43926). */
QString crcText(uint32_t crc, CrcKind kind);

/** The CRC-16/MODBUS check of the bytes as it follows them on the wire: low byte first. */
QByteArray modbusCrcBytes(const QByteArray &bytes);
