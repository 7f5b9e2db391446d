/*
 * Keeps points in a ring of chunks and answers range queries from summaries built as the points
 * arrive. A chunk is allocated when the first point reaches its slot and overwritten once the ring
 * has gone round. Appending updates the extremes along with the point, and the extremes scan reads
 * those wherever a run lies wholly in range. Both searches rely on ascending keys, which append()
 * leaves to its caller.
 */
#include "plot/plotseriesbuffer.h"

#include <algorithm>

namespace {
constexpr qint64 OFFSET_MASK = PlotSeriesBuffer::CHUNK_POINTS - 1;
// The two levels of runs inside a chunk whose extremes are kept.
constexpr int FINE_BITS = 4;   // 16 points
constexpr int COARSE_BITS = 8; // 256 points
constexpr qint64 FINE = qint64(1) << FINE_BITS;
constexpr qint64 COARSE = qint64(1) << COARSE_BITS;

// Doubles so that count - 1 can serve as a bit mask: 10000 points need three chunks and get 4. A
// capacity of zero or less still gives one.
qint64 chunksFor(qint64 capacity)
{
    qint64 count = 1;
    while (count * PlotSeriesBuffer::CHUNK_POINTS < capacity)
        count *= 2;
    return count;
}
} // namespace

struct PlotSeriesBuffer::Chunk
{
    qint64 keys[CHUNK_POINTS];
    double values[CHUNK_POINTS];
    double fineMin[CHUNK_POINTS / FINE];
    double fineMax[CHUNK_POINTS / FINE];
    double coarseMin[CHUNK_POINTS / COARSE];
    double coarseMax[CHUNK_POINTS / COARSE];
    double min;
    double max;
};

// chunkMask must stay declared before chunks, whose size is computed from it.
PlotSeriesBuffer::PlotSeriesBuffer(qint64 capacity)
    : chunkMask(chunksFor(capacity) - 1), chunks(size_t(chunkMask + 1))
{
}

PlotSeriesBuffer::~PlotSeriesBuffer() = default;
// current can be copied as it is, since moving the vector leaves the chunks at their heap
// addresses.
PlotSeriesBuffer::PlotSeriesBuffer(PlotSeriesBuffer &&) noexcept = default;
PlotSeriesBuffer &PlotSeriesBuffer::operator=(PlotSeriesBuffer &&) noexcept = default;

// index must be held. With 4 chunks, index 20000 is in chunk number 4, which wraps to slot 0.
PlotSeriesBuffer::Chunk &PlotSeriesBuffer::chunkOf(qint64 index) const
{
    return *chunks[size_t((index >> CHUNK_BITS) & chunkMask)];
}

void PlotSeriesBuffer::append(qint64 key, double value)
{
    const qint64 offset = end & OFFSET_MASK;
    if (offset == 0) {
        std::unique_ptr<Chunk> &slot = chunks[size_t((end >> CHUNK_BITS) & chunkMask)];
        // With 4 chunks, end 16384 wraps to slot 0 and first goes from 0 to 4096, so first is a
        // multiple of CHUNK_POINTS.
        if (size() == capacity())
            first += CHUNK_POINTS; // the slot's points are the oldest: they make room
        if (!slot)
            slot.reset(
                new Chunk); // not zeroed: every point and summary is written before it is read
        current = slot.get();
    }
    Chunk &c = *current;
    c.keys[offset] = key;
    c.values[offset] = value;
    // Each run's extremes start with its first point, so a reused chunk needs no reset.
    const qint64 fine = offset >> FINE_BITS;
    const qint64 coarse = offset >> COARSE_BITS;
    if ((offset & (FINE - 1)) == 0) {
        c.fineMin[fine] = c.fineMax[fine] = value;
        if ((offset & (COARSE - 1)) == 0) {
            c.coarseMin[coarse] = c.coarseMax[coarse] = value;
            if (offset == 0)
                c.min = c.max = value;
        }
    } else {
        c.fineMin[fine] = std::min(c.fineMin[fine], value);
        c.fineMax[fine] = std::max(c.fineMax[fine], value);
    }
    // Tested apart from the fine run: offset 16 starts a fine run but still extends coarse run 0.
    if ((offset & (COARSE - 1)) != 0) {
        c.coarseMin[coarse] = std::min(c.coarseMin[coarse], value);
        c.coarseMax[coarse] = std::max(c.coarseMax[coarse], value);
    }
    if (offset != 0) {
        c.min = std::min(c.min, value);
        c.max = std::max(c.max, value);
    }
    ++end;
}

void PlotSeriesBuffer::clear()
{
    for (std::unique_ptr<Chunk> &chunk : chunks)
        chunk.reset();
    // The chunk is gone; end restarts at 0, so the next append() sets current again.
    current = nullptr;
    first = end = 0;
}

qint64 PlotSeriesBuffer::keyAt(qint64 index) const
{
    return chunkOf(index).keys[index & OFFSET_MASK];
}

double PlotSeriesBuffer::valueAt(qint64 index) const
{
    return chunkOf(index).values[index & OFFSET_MASK];
}

qint64 PlotSeriesBuffer::lowerBound(qint64 key) const
{
    qint64 low = first;
    qint64 high = end;
    // Points before low have smaller keys and those from high on do not, so equal keys yield the
    // first of them.
    while (low < high) {
        const qint64 mid = low + (high - low) / 2;
        if (keyAt(mid) < key)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

// With keys equal to indexes, from 10 and keyLimit 600, it reads 10 to 15 singly, fifteen runs of
// 16, the run 256 to 511, five runs of 16, then 592 to 599, and returns 600.
qint64 PlotSeriesBuffer::extremesBelow(qint64 from, qint64 keyLimit, Extremes *e) const
{
    double mn = e->min;
    double mx = e->max;
    qint64 i = from;
    while (i < end) {
        const Chunk &c = chunkOf(i);
        const qint64 base = i - (i & OFFSET_MASK);
        const qint64 held = std::min(CHUNK_POINTS, end - base); // points of this chunk so far
        qint64 offset = i & OFFSET_MASK;
        // A whole run is taken from its summary when it is complete and its last key is below
        // the limit (keys never decrease, so all of its keys are).
        auto wholeRun = [&](qint64 size) {
            // The length test comes first because keys past held are unwritten or left from the
            // chunk's earlier use.
            return (offset & (size - 1)) == 0 && offset + size <= held
                   && c.keys[offset + size - 1] < keyLimit;
        };
        bool stop = false;
        while (offset < held && !stop) {
            if ((offset & (FINE - 1)) == 0 && wholeRun(FINE)) {
                if (wholeRun(CHUNK_POINTS)) {
                    mn = std::min(mn, c.min);
                    mx = std::max(mx, c.max);
                    offset += CHUNK_POINTS;
                } else if (wholeRun(COARSE)) {
                    mn = std::min(mn, c.coarseMin[offset >> COARSE_BITS]);
                    mx = std::max(mx, c.coarseMax[offset >> COARSE_BITS]);
                    offset += COARSE;
                } else {
                    mn = std::min(mn, c.fineMin[offset >> FINE_BITS]);
                    mx = std::max(mx, c.fineMax[offset >> FINE_BITS]);
                    offset += FINE;
                }
                continue;
            }
            // Point by point up to the next run of 16.
            const qint64 runEnd = std::min(held, (offset | (FINE - 1)) + 1);
            for (; offset < runEnd; ++offset) {
                if (c.keys[offset] >= keyLimit) {
                    stop = true;
                    break;
                }
                mn = std::min(mn, c.values[offset]);
                mx = std::max(mx, c.values[offset]);
            }
        }
        // Without a stop, offset equals held, so i is the next chunk's start or end.
        i = base + offset;
        if (stop)
            break;
    }
    e->min = mn;
    e->max = mx;
    return i;
}
