#include "serial/framesplitter.h"

QByteArray FrameSplitter::takeChunk(const QByteArray &chunk, qint64 nowMs)
{
    QByteArray frame;
    if (!buffer.isEmpty()) {
        // The gap is compared as an unsigned 32-bit count, like the interval it is measured
        // against, so an interval of 4294967295 (a stored -1) never cuts on a gap.
        const bool gapTooLong = uint32_t(nowMs - lastChunkMs) > interval;
        // A chunk is never split: the bound is checked before the chunk is added, so a frame
        // can exceed it by up to one chunk.
        const bool bufferFull = buffer.size() > MAX_FRAME_BUFFER;
        if (gapTooLong || bufferFull) {
            frame.swap(buffer);
        }
    }
    buffer.append(chunk);
    lastChunkMs = nowMs;
    return frame;
}

QByteArray FrameSplitter::flush()
{
    QByteArray frame;
    frame.swap(buffer);
    return frame;
}
