#pragma once

#include "base/memoryblock.h"

#include <QtGlobal>

#include <deque>
#include <vector>

/**
 * A first-in, first-out run of bytes in memory blocks from the operating system. Blocks are
 * handed back as soon as their bytes have been taken, so the queue holds about what waits in it,
 * however long the stream that went through. One spare block is kept so that a steady stream
 * does not ask the system for a new block every megabyte; the others that a shrinking queue
 * gives up can be handed on (takeReleasedBlocks()) to a buffer that is filling. Not thread-safe.
 */
class ByteQueue
{
public:
    void append(const char *data, qint64 size);
    /** Moves the oldest size bytes (at most size()) to out. */
    void takeFront(char *out, qint64 size);
    qint64 size() const { return qint64(end - begin); }
    /**
     * The blocks given up since the last call, beyond the spare (at most MAX_RELEASED; older
     * ones go back to the system). Their pages are mapped already: on some machines filling
     * them costs a fraction of what a fresh block costs.
     */
    std::vector<MemoryBlock> takeReleasedBlocks();

    static constexpr size_t MAX_RELEASED = 8;

private:
    static constexpr quint64 BLOCK_SIZE = MEMORY_BLOCK_SIZE;
    MemoryBlock newBlock();

    // Byte p of the stream is at offset p - blocksBase from the start of blocks.front().
    std::deque<MemoryBlock> blocks;
    MemoryBlock spare;
    std::vector<MemoryBlock> released;
    quint64 blocksBase = 0;
    quint64 begin = 0; // stream position of the oldest waiting byte
    quint64 end = 0;   // stream position just after the newest
};
