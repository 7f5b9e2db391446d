#pragma once

#include "base/memoryblock.h"
#include "serial/frame.h"

#include <QByteArray>

#include <deque>
#include <map>
#include <memory>
#include <vector>

/** One frame as it was shown: its time, direction and bytes. */
using FrameToDisplayInRecvArea = Frame;

/**
 * Every frame shown in the receive area, oldest first, so the area can be rebuilt when the
 * display options change. GUI thread.
 *
 * Frames are stored compactly: their bytes run together in one segmented buffer and each frame
 * keeps a 16-byte record (position, length, time, direction). The bound counts each
 * record's size together with the data, so a flood of tiny frames stays within the same memory
 * as a few large ones. When the count passes the limit plus one trimming step, the oldest data
 * go in steps: a frame longer than a step loses a step from its front, a shorter one goes whole.
 */
class FrameCache
{
public:
    static constexpr quint64 RECV_DIS_BACKEND_CACHE_SIZE = 300ull * 1024 * 1024;
    static constexpr quint64 BULK_SIZE_TO_DELETE_IN_RECV_DIS_BACKEND_CACHE = 30720;
    /** Memory a frame costs beyond its bytes, counted toward the limit. */
    static constexpr quint64 PER_FRAME_OVERHEAD = 16;

    explicit FrameCache(quint64 limit = RECV_DIS_BACKEND_CACHE_SIZE) : limit(limit) {}

    /** Adds a frame and trims. Empty frames are not cached: returns -1 for them, else the
     *  frame's sequence number (counting every frame ever cached). */
    qint64 append(const Frame &frame);

    int size() const { return int(records.size()); }
    bool isEmpty() const { return records.empty(); }
    /** Bytes held plus the per-frame overhead of every cached frame. */
    quint64 byteCount() const { return count; }

    /** Sequence number of the oldest cached frame, and of the next frame to be cached. */
    qint64 firstSequence() const { return firstSeq; }
    qint64 nextSequence() const { return firstSeq + qint64(records.size()); }

    /** The frame at position index (0 = oldest). */
    FrameToDisplayInRecvArea at(int index) const;
    bool isReceived(int index) const { return records[size_t(index)].received; }
    QByteArray dataAt(int index) const;
    int dataSizeAt(int index) const;
    /** The frame's time, milliseconds since the epoch. */
    qint64 timeAt(int index) const;

    /**
     * The frame with this sequence number shows bytes from now on instead of what it held (a
     * line that turned out to say too much, such as a file that did not all go out). False when
     * that frame is no longer cached.
     */
    bool replaceData(qint64 sequence, const QByteArray &bytes);

    /**
     * Blocks to fill before asking the system for new ones (at most MAX_SPARE_BLOCKS are
     * kept). A block whose pages are mapped and were used moments ago costs far less to fill
     * than a fresh one; on virtual machines a fresh one can cost milliseconds per megabyte.
     */
    void donate(std::vector<MemoryBlock> spareBlocks);
    static constexpr size_t MAX_SPARE_BLOCKS = 4;

    /** Deletes all but the newest n frames. */
    void keepNewest(int n);
    void clear();

private:
    // The time, milliseconds since the epoch, takes 47 bits (until the year 6429): its high 16
    // beside the position (48 bits: 256 TiB of bytes cached since the last clear), its low 31
    // beside the direction.
    struct Record
    {
        quint64 start : 48; // position of the first byte in the stream of cached bytes
        quint64 timeHigh : 16;
        quint32 length;
        quint32 timeLow : 31;
        quint32 received : 1;
    };
    static_assert(sizeof(Record) == 16, "a cached frame costs 16 bytes beyond its data");

    void trim();
    void popOldest();
    void releaseUnusedBytes();
    void copyBytes(quint64 position, quint32 length, char *out) const;

    // The cached bytes run together in fixed blocks from the operating system (they live long
    // and go oldest first); byte p of the stream is at offset p - blocksBase from the start of
    // blocks.front().
    static constexpr quint64 BLOCK_SIZE = MEMORY_BLOCK_SIZE;
    std::deque<MemoryBlock> blocks;
    std::vector<MemoryBlock> spares; // donated, or given up by the trimming, to fill next
    quint64 blocksBase = 0;          // stream position of the first byte of blocks.front()
    quint64 streamEnd = 0;           // stream position just after the last cached byte

    std::deque<Record> records;
    // The few frames whose bytes were replaced, by sequence number; a record keeps its old
    // place in the blocks, so the stream stays in order.
    std::map<qint64, QByteArray> replaced;
    qint64 firstSeq = 0;
    quint64 count = 0;
    quint64 limit;
};
