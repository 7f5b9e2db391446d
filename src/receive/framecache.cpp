#include "receive/framecache.h"

#include "base/verboselog.h"
#include "serial/timestamp.h"

#include <QDebug>

#include <algorithm>
#include <cstring>

qint64 FrameCache::append(bool received, const QString &timeStamp, const QByteArray &data)
{
    if (data.isEmpty())
        return -1;
    const qint64 seq = nextSequence();
    const int msecs = timeStampToMsecs(timeStamp);
    Record record{};
    record.start = streamEnd;
    record.length = quint32(data.size());
    record.msecs = msecs < 0 ? UNUSUAL_STAMP : quint32(msecs);
    record.received = received ? 1 : 0;
    if (msecs < 0)
        unusualStamps[seq] = timeStamp;
    const char *from = data.constData();
    quint64 left = quint64(data.size());
    while (left > 0) {
        const quint64 offset = (streamEnd - blocksBase) % BLOCK_SIZE;
        if (streamEnd - blocksBase == blocks.size() * BLOCK_SIZE)
            blocks.push_back(allocateMemoryBlock());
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

FrameToDisplayInRecvArea FrameCache::at(int index) const
{
    return {isReceived(index), timeStampAt(index), dataAt(index)};
}

QByteArray FrameCache::dataAt(int index) const
{
    const Record &r = records[size_t(index)];
    QByteArray out(int(r.length), Qt::Uninitialized);
    copyBytes(r.start, r.length, out.data());
    return out;
}

void FrameCache::copyBytes(quint64 position, quint32 length, char *out) const
{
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

QString FrameCache::timeStampAt(int index) const
{
    const Record &r = records[size_t(index)];
    if (r.msecs == UNUSUAL_STAMP) {
        const auto it = unusualStamps.find(firstSeq + index);
        return it == unusualStamps.end() ? QString() : it->second;
    }
    return msecsToTimeStamp(int(r.msecs));
}

void FrameCache::keepNewest(int n)
{
    while (size() > n)
        popOldest();
    releaseUnusedBytes();
}

void FrameCache::clear()
{
    records.clear();
    blocks.clear();
    blocksBase = 0;
    streamEnd = 0;
    firstSeq = 0;
    count = 0;
    unusualStamps.clear();
}

void FrameCache::trim()
{
    // Trimming waits for a whole step above the limit, so it happens in bulk, not per frame.
    const quint64 step = BULK_SIZE_TO_DELETE_IN_RECV_DIS_BACKEND_CACHE;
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
        if (oldest.length > step - 1) {
            verboseDebug("remove bytes in frame0 %u", oldest.length);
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
    const Record &oldest = records.front();
    count -= oldest.length + PER_FRAME_OVERHEAD;
    if (oldest.msecs == UNUSUAL_STAMP)
        unusualStamps.erase(firstSeq);
    records.pop_front();
    ++firstSeq;
}

void FrameCache::releaseUnusedBytes()
{
    // Whole blocks before the oldest frame's first byte are no longer needed.
    const quint64 keepFrom = records.empty() ? streamEnd : records.front().start;
    while (!blocks.empty() && keepFrom - blocksBase >= BLOCK_SIZE) {
        blocks.pop_front();
        blocksBase += BLOCK_SIZE;
    }
}
