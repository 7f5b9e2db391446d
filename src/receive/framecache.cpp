/*
 * Keeps the frames' bytes as one continuous stream cut into fixed blocks, with a record per frame
 * pointing into it. append() copies bytes to the stream's end, then trim() shortens or drops the
 * oldest records and releaseUnusedBytes() gives up the blocks they no longer reach. Stream
 * positions grow until clear(), so records stay valid while blocks leave the front; blocksBase
 * turns a position into a block and an offset. A replaced frame's bytes sit in a map by sequence
 * number, which dataAt() and dataSizeAt() consult before the records.
 */
#include "receive/framecache.h"

#include "base/verboselog.h"

#include <QDebug>

#include <algorithm>
#include <cstring>

qint64 FrameCache::append(const Frame &frame)
{
    const QByteArray &data = frame.bytes;
    if (data.isEmpty())
        return -1;
    // Read before the record is pushed, because nextSequence() counts the records and would then
    // be one too high.
    const qint64 seq = nextSequence();
    // Times before the epoch do not occur; they would not fit.
    const quint64 time = quint64(qMax<qint64>(frame.timeMs, 0));
    Record record{};
    record.start = streamEnd;
    // timeAt() joins the two parts again: a time of 2^31 + 5 is kept as timeHigh 1 and timeLow 5.
    record.timeHigh = (time >> 31) & 0xffff;
    record.length = quint32(data.size());
    record.timeLow = quint32(time & 0x7fffffff);
    record.received = frame.isReceived() ? 1 : 0;
    const char *from = data.constData();
    quint64 left = quint64(data.size());
    while (left > 0) {
        const quint64 offset = (streamEnd - blocksBase) % BLOCK_SIZE;
        // True when the last block is exactly full and also when there is no block yet; offset is
        // 0 in both cases, so the new block fills from its start.
        if (streamEnd - blocksBase == blocks.size() * BLOCK_SIZE) {
            if (spares.empty()) {
                blocks.push_back(allocateMemoryBlock());
            } else {
                blocks.push_back(std::move(spares.back()));
                spares.pop_back();
            }
        }
        const quint64 n = qMin(left, BLOCK_SIZE - offset);
        std::memcpy(blocks.back().get() + offset, from, n);
        from += n;
        left -= n;
        streamEnd += n;
    }
    records.push_back(record);
    count += record.length + PER_FRAME_OVERHEAD;
    trim();
    return seq;
}

Frame FrameCache::at(int index) const
{
    return {timeAt(index), isReceived(index) ? Frame::Received : Frame::Sent, dataAt(index)};
}

QByteArray FrameCache::dataAt(int index) const
{
    if (!replaced.empty()) {
        const auto it = replaced.find(firstSeq + index);
        if (it != replaced.end())
            return it->second;
    }
    const Record &r = records[size_t(index)];
    QByteArray out(int(r.length), Qt::Uninitialized);
    copyBytes(r.start, r.length, out.data());
    return out;
}

int FrameCache::dataSizeAt(int index) const
{
    if (!replaced.empty()) {
        const auto it = replaced.find(firstSeq + index);
        if (it != replaced.end())
            return it->second.size();
    }
    return int(records[size_t(index)].length);
}

bool FrameCache::replaceData(qint64 sequence, const QByteArray &bytes)
{
    if (sequence < firstSeq || sequence >= nextSequence() || bytes.isEmpty())
        return false;
    // Must come before the map changes, since dataSizeAt() would then give the new size. The
    // frame's overhead stays in count.
    const quint64 before = quint64(dataSizeAt(int(sequence - firstSeq)));
    replaced[sequence] = bytes;
    count = count - before + quint64(bytes.size());
    trim();
    return true;
}

void FrameCache::copyBytes(quint64 position, quint32 length, char *out) const
{
    // A frame may run over a block's end: 25 bytes that start 10 before it are copied as 10, then
    // 15 from the next block.
    quint64 at = position - blocksBase;
    while (length > 0) {
        const char *block = blocks[size_t(at / BLOCK_SIZE)].get();
        const quint64 offset = at % BLOCK_SIZE;
        const quint32 n = quint32(qMin<quint64>(length, BLOCK_SIZE - offset));
        std::memcpy(out, block + offset, n);
        out += n;
        at += n;
        length -= n;
    }
}

qint64 FrameCache::timeAt(int index) const
{
    const Record &r = records[size_t(index)];
    return qint64((quint64(r.timeHigh) << 31) | r.timeLow);
}

// n must not be negative, or the loop would pop from an empty cache. Sequence numbers go on
// afterwards, unlike after clear().
void FrameCache::keepNewest(int n)
{
    while (size() > n)
        popOldest();
    releaseUnusedBytes();
}

void FrameCache::donate(std::vector<MemoryBlock> spareBlocks)
{
    for (MemoryBlock &block : spareBlocks) {
        if (spares.size() >= MAX_SPARE_BLOCKS)
            break;
        spares.push_back(std::move(block));
    }
}

void FrameCache::clear()
{
    records.clear();
    replaced.clear();
    blocks.clear();
    spares.clear();
    blocksBase = 0;
    streamEnd = 0;
    // Numbering starts again at 0, so a sequence number from before the clear may later name
    // another frame.
    firstSeq = 0;
    count = 0;
}

void FrameCache::trim()
{
    // Trimming waits for a whole step above the limit, so it happens in bulk, not per frame.
    const quint64 step = BULK_SIZE_TO_DELETE_IN_RECV_DIS_BACKEND_CACHE;
    // With a limit of 100000, trimming starts at a count of 130721 and goes on until it is 100000
    // or less.
    if (count <= limit + step)
        return;
    verboseDebug("recvAreaBackendCacheCount > RECV_DIS_BACKEND_CACHE_SIZE + "
                 "BULK_SIZE_TO_DELETE_IN_RECV_DIS_BACKEND_CACHE,%llu,%llu",
                 count, limit + step);
    while (count > limit && !records.empty()) {
        verboseDebug("while recvAreaBackendCacheCount > RECV_DIS_BACKEND_CACHE_SIZE,%llu,%llu, "
                     "recvarraysize %d",
                     count, limit, size());
        Record &oldest = records.front();
        if (!replaced.empty() && replaced.begin()->first == firstSeq) {
            // A replaced frame is a short line: it goes whole.
            popOldest();
        } else if (oldest.length > step - 1) {
            verboseDebug("remove bytes in frame0 %u", oldest.length);
            // The newer end of the frame survives: 70000 bytes become 39280, then 8560, then the
            // frame goes whole. One of exactly a step is left with length 0, and its record still
            // counts its overhead until it is popped.
            oldest.start += step;
            oldest.length -= quint32(step);
            count -= step;
        } else {
            verboseDebug("remove frame 0 %u", oldest.length);
            popOldest();
        }
    }
    releaseUnusedBytes();
}

void FrameCache::popOldest()
{
    // Comes first because dataSizeAt(0) reads the map entry and the record that are removed next.
    count -= quint64(dataSizeAt(0)) + PER_FRAME_OVERHEAD;
    if (!replaced.empty() && replaced.begin()->first == firstSeq)
        replaced.erase(replaced.begin());
    records.pop_front();
    ++firstSeq;
}

void FrameCache::releaseUnusedBytes()
{
    // Whole blocks before the oldest frame's first byte are no longer needed.
    const quint64 keepFrom = records.empty() ? streamEnd : records.front().start;
    // Without records keepFrom is streamEnd, so a partly filled last block stays for the next
    // append().
    while (!blocks.empty() && keepFrom - blocksBase >= BLOCK_SIZE) {
        // A cache at its bound fills the blocks it trims again.
        if (spares.size() < MAX_SPARE_BLOCKS)
            spares.push_back(std::move(blocks.front()));
        blocks.pop_front();
        blocksBase += BLOCK_SIZE;
    }
}
