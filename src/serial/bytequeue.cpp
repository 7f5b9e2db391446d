/*
 * Treats the queue as a window on a growing byte stream: append() writes at end, takeFront() reads
 * at begin, and both find their place in the blocks by subtracting blocksBase.
 */
#include "serial/bytequeue.h"

#include <cstring>

MemoryBlock ByteQueue::newBlock()
{
    if (spare)
        return std::move(spare);
    return allocateMemoryBlock();
}

void ByteQueue::append(const char *data, qint64 size)
{
    quint64 left = quint64(size);
    while (left > 0) {
        // True when the last block is full, and also when there is none (0 == 0), so blocks.back()
        // is valid below.
        if (end - blocksBase == blocks.size() * BLOCK_SIZE)
            blocks.push_back(newBlock());
        const quint64 offset = (end - blocksBase) % BLOCK_SIZE;
        const quint64 n = qMin(left, BLOCK_SIZE - offset);
        std::memcpy(blocks.back().get() + offset, data, n);
        data += n;
        left -= n;
        end += n;
    }
}

void ByteQueue::takeFront(char *out, qint64 size)
{
    // A request beyond what waits is cut short, leaving the rest of out untouched.
    quint64 left = qMin(quint64(size), end - begin);
    while (left > 0) {
        const quint64 offset = begin - blocksBase;
        const quint64 n = qMin(left, BLOCK_SIZE - offset);
        std::memcpy(out, blocks.front().get() + offset, n);
        out += n;
        left -= n;
        begin += n;
        if (begin - blocksBase == BLOCK_SIZE) {
            // The front block is used up.
            if (!spare)
                spare = std::move(blocks.front());
            else if (released.size() < MAX_RELEASED)
                released.push_back(std::move(blocks.front()));
            blocks.pop_front();
            blocksBase += BLOCK_SIZE;
        }
    }
}

std::vector<MemoryBlock> ByteQueue::takeReleasedBlocks()
{
    std::vector<MemoryBlock> out;
    out.swap(released);
    return out;
}
