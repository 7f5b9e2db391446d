#pragma once

#include <QtGlobal>

#include <memory>
#include <vector>

/**
 * The points of one plotted series, oldest first, bounded: once it holds its capacity, each new
 * chunk of CHUNK_POINTS points makes room by dropping the oldest chunk. Memory is taken a chunk
 * at a time as points arrive.
 *
 * Points have a key that never decreases (the plot's time key) and a finite value. Besides the
 * points, every chunk keeps the minimum and maximum of its values and of each run of 16 and 256
 * points in it, so the extremes of any stretch cost a few dozen steps however many points it
 * spans: the drawing reduces a million points to the pixel columns as fast as a thousand.
 *
 * Points are addressed by their index in the series since the last clear(), which keeps counting
 * when old points are dropped: firstIndex() .. endIndex() - 1 are held. GUI thread.
 */
class PlotSeriesBuffer
{
public:
    static constexpr int CHUNK_BITS = 12;
    static constexpr qint64 CHUNK_POINTS = qint64(1) << CHUNK_BITS;
    /** A million points (2^20). */
    static constexpr qint64 DEFAULT_CAPACITY = qint64(1) << 20;

    struct Extremes
    {
        double min;
        double max;
    };

    /** capacity: in points, rounded up to a power of two number of chunks. */
    explicit PlotSeriesBuffer(qint64 capacity = DEFAULT_CAPACITY);
    ~PlotSeriesBuffer();
    PlotSeriesBuffer(PlotSeriesBuffer &&) noexcept;
    PlotSeriesBuffer &operator=(PlotSeriesBuffer &&) noexcept;

    /** key must not be below the last point's key. */
    void append(qint64 key, double value);
    void clear();

    qint64 capacity() const { return qint64(chunks.size()) * CHUNK_POINTS; }
    qint64 size() const { return end - first; }
    bool isEmpty() const { return end == first; }
    qint64 firstIndex() const { return first; }
    qint64 endIndex() const { return end; }
    qint64 keyAt(qint64 index) const;
    double valueAt(qint64 index) const;

    /** The first held index whose key is at least key (endIndex() when there is none). */
    qint64 lowerBound(qint64 key) const;
    /**
     * Folds into *extremes the values of the points from index `from` (held) on whose keys are
     * below keyLimit, and returns the index after the last of them. Steps over whole runs of 16,
     * 256 or CHUNK_POINTS points at a time where it can, so a long stretch costs little more than
     * a short one.
     */
    qint64 extremesBelow(qint64 from, qint64 keyLimit, Extremes *extremes) const;

private:
    struct Chunk;
    Chunk &chunkOf(qint64 index) const;

    qint64 chunkMask; // chunk count - 1
    std::vector<std::unique_ptr<Chunk>>
        chunks;               // a ring: index i lives in chunk (i / CHUNK_POINTS) % count
    Chunk *current = nullptr; // the chunk the next point goes to, unless it starts a new one
    qint64 first = 0;
    qint64 end = 0;
};
