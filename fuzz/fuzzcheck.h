#pragma once

// What every fuzz target shares: a failed property stops the run with a message, so libFuzzer
// saves the input that broke it.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition);  \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

/**
 * Bytes that tell frames apart and show a shifted or swapped byte: a function of the serial
 * number and the position. Kept out of the coverage counters, which would otherwise cost more
 * than everything under test.
 */
__attribute__((no_sanitize("coverage"))) inline QByteArray patterned(int size, quint64 serial)
{
    QByteArray out(size, Qt::Uninitialized);
    char *p = out.data();
    for (int i = 0; i < size; ++i)
        p[i] = char(uint8_t(serial * 131 + quint64(i) * 7 + quint64(i) / 251));
    return out;
}

/** Reads the fuzzer's bytes front to back; past the end every read gives zero. */
class FuzzInput
{
public:
    FuzzInput(const uint8_t *data, size_t size) : data(data), size(size) {}

    bool atEnd() const { return offset >= size; }
    uint8_t byte() { return offset < size ? data[offset++] : 0; }
    uint32_t number(int bytes)
    {
        uint32_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | byte();
        return value;
    }
    /** Up to maxSize bytes, the length taken from the input first. */
    QByteArray bytes(int maxSize)
    {
        const int wanted = int(number(2) % uint32_t(maxSize + 1));
        const int n = int(qMin<size_t>(size_t(wanted), size - qMin(offset, size)));
        QByteArray out(reinterpret_cast<const char *>(data + offset), n);
        offset += size_t(n);
        return out;
    }
    /** Everything not read yet. */
    QByteArray rest()
    {
        QByteArray out(reinterpret_cast<const char *>(data + qMin(offset, size)),
                       int(size - qMin(offset, size)));
        offset = size;
        return out;
    }

private:
    const uint8_t *data;
    size_t size;
    size_t offset = 0;
};
