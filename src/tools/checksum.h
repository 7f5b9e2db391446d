#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// Checksums of the tool box: the sum or the exclusive or of a run of bytes, and the text that
// shows one. Stateless; safe on any thread.

/** The two checksum kinds; the values are the tool box's mode identifiers. */
enum class ChecksumMode : uint8_t { Sum = 0, Xor = 1 };

/**
 * Sum of the bytes (each 0 to 255) modulo 2^32, or their exclusive or. An empty run gives 0.
 */
uint32_t checksumOf(const QByteArray &bytes, ChecksumMode mode);

/**
 * The result as the tool box shows it: "0x" and lower-case hex digits, zero-padded. In sum mode
 * byteCountIndex 0 to 3 keeps the low 1 to 4 bytes (2 to 8 digits); any other index (no byte
 * count chosen) gives the empty text. The exclusive or always shows its low byte.
 */
QString checksumText(uint32_t checksum, ChecksumMode mode, int byteCountIndex);
