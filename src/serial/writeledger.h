#pragma once

#include <QtGlobal>

#include <deque>

/**
 * Tells which of the bytes a port reports as written belonged to a file being sent. The port
 * writes its buffer in order, so the ledger keeps the queued writes in order with their sizes,
 * and walks them as the port reports progress. Pure logic; used by the serial worker on its
 * thread.
 */
class WriteLedger
{
public:
    /** size bytes were queued on the port; fromFile when they are a piece of the file. */
    void queued(qint64 size, bool fromFile);
    /** The port wrote size more bytes; returns how many of them came from the file. */
    qint64 written(qint64 size);
    /** Bytes queued that the port has not reported written yet. */
    qint64 pending() const { return pendingBytes; }
    /** File bytes among them. */
    qint64 pendingFromFile() const { return pendingFileBytes; }
    /** The port was closed: what it had not written is gone. */
    void clear();

private:
    struct Segment
    {
        qint64 size;
        bool fromFile;
    };
    std::deque<Segment> segments;
    qint64 pendingBytes = 0;
    qint64 pendingFileBytes = 0;
};
