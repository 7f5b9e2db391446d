#pragma once

#include <QByteArray>

#include <cstdint>

/**
 * Decides where received bytes are cut into frames. Pure logic: the caller supplies each chunk
 * with its arrival time and says when the line has been quiet, so tests can drive it with exact
 * times. Used by the serial worker on its thread.
 *
 * A frame ends when the line has been quiet for IDLE_FLUSH_MS (the caller's timer calls
 * flush()), when a chunk arrives more than the interval after the previous one, or when a chunk
 * arrives while more than MAX_FRAME_BUFFER bytes are buffered. A chunk is never split.
 */
class FrameSplitter
{
public:
    static constexpr int IDLE_FLUSH_MS = 15;
    static constexpr int MAX_FRAME_BUFFER = 1000;

    explicit FrameSplitter(uint32_t intervalMs = 10) : interval(intervalMs) {}

    void setInterval(uint32_t intervalMs) { interval = intervalMs; }
    uint32_t intervalMs() const { return interval; }

    /**
     * Takes a chunk that arrived at nowMs (any monotonic millisecond clock). Returns the frame
     * that the chunk's arrival completes (the bytes buffered before it), or an empty array.
     * The chunk itself is buffered for the next frame.
     */
    QByteArray takeChunk(const QByteArray &chunk, qint64 nowMs);

    /** The line has been quiet: returns the buffered bytes as a frame, or an empty array. */
    QByteArray flush();

    bool hasPending() const { return !buffer.isEmpty(); }
    int pendingSize() const { return buffer.size(); }

private:
    QByteArray buffer;
    qint64 lastChunkMs = 0;
    uint32_t interval;
};
