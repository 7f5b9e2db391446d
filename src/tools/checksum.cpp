/*
 * Adds or xors a run of bytes into a 32-bit value and formats it as hex text cut to the wanted
 * number of bytes.
 */
#include "tools/checksum.h"

uint32_t checksumOf(const QByteArray &bytes, ChecksumMode mode)
{
    uint32_t accumulator = 0;
    for (const char c : bytes) {
        // Through uint8_t, since a signed char of 0xFF would otherwise count as -1.
        const auto value = static_cast<uint8_t>(c);
        if (mode == ChecksumMode::Sum)
            accumulator += value; // wraps modulo 2^32, as unsigned arithmetic does
        else
            accumulator ^= value;
    }
    return accumulator;
}

QString checksumText(uint32_t checksum, ChecksumMode mode, int byteCountIndex)
{
    int bytesShown = 1;
    if (mode == ChecksumMode::Sum) {
        if (byteCountIndex < 0 || byteCountIndex > 3)
            return QString();
        bytesShown = byteCountIndex + 1;
    }
    // Computed in 64 bits because four bytes need a shift by 32. Index 2 shows 3 bytes: mask
    // 0xFFFFFF, six digits.
    const uint64_t mask = (uint64_t(1) << (8 * bytesShown)) - 1;
    return QStringLiteral("0x%1").arg(qulonglong(checksum & mask), 2 * bytesShown, 16,
                                      QLatin1Char('0'));
}
