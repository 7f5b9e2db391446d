#pragma once

#include "serial/connection.h"
#include "serial/framesplitter.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

/**
 * Reads a device's descriptor on a thread of its own, in a blocking poll()/read() loop with a
 * large buffer, and keeps what it read as a batch of chunks for the owner to take. A fast line
 * is drained as quickly as the system hands bytes over, without waiting for an event loop's
 * notifier, timers and queued events between two reads.
 *
 * The owner is told (arrived(), called on the reading thread) when a batch starts, not for every
 * chunk. A chunk after a quiet spell is told at once; while chunks keep coming the owner is told
 * at most every BATCH_US, so a fast line costs the owner one wake-up per batch of dozens of
 * chunks, not one per read. The chunks keep their own times, so frames are still cut where the
 * line paused, however late the owner takes them. A read that finds
 * nothing (another program took the bytes first) is "no data yet"; only a hang-up or a failing
 * read ends the loop, and the end is kept after the last chunk for the owner to see.
 *
 * The reading thread can also cut the frames itself (startCutting()): each chunk then goes
 * through a FrameSplitter as it is read, the line's idle time is waited for in the same poll,
 * and every finished frame goes to the owner's sink on the reading thread. Nothing is batched
 * and the owner is not woken: on a steady line that saves a second thread's wake-up for every
 * chunk. stopCutting() hands the chunks over again (for a protocol engine that takes the
 * stream over).
 *
 * stop() wakes the loop through a pipe of its own and joins the thread, so the descriptor may be
 * closed right after it. Unix only: elsewhere start() refuses.
 */
class LineReader
{
public:
    /** Bytes read by one read(), with the time they came (steadyNowMs()). */
    using Chunk = Connection::Chunk;

    /**
     * Where the frames cut on the reading thread go: called on the thread that finishes a frame
     * (the reading thread, or the owner's in startCutting(), stopCutting() and flushCut()), one
     * frame at a time, in order.
     */
    using FrameSink = Connection::FrameSink;

    /** Bytes one read asks for: far beyond what a tty hands over at once, so never the limit. */
    static constexpr int READ_SIZE = 64 * 1024;
    /** A read of this many bytes or more finds the line busy: the next read follows at once. */
    static constexpr int FULL_READ = 2048;
    /**
     * Shortest time between two tellings of the owner while bytes keep coming. Far below the
     * worker's idle flush (15 ms), which a telling restarts: an owed telling always comes before
     * that flush could cut a frame the waiting chunk belongs to.
     */
    static constexpr qint64 BATCH_US = 2000;

    /** The monotonic millisecond clock the chunks are timed with. */
    static qint64 steadyNowMs()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    /** Reads fd (owned by the caller, non-blocking); arrived() says a new batch began or the
     *  loop ended. */
    LineReader(int fd, std::function<void()> arrived);
    ~LineReader();
    LineReader(const LineReader &) = delete;
    LineReader &operator=(const LineReader &) = delete;

    /** Starts the thread; false (with nothing started) when the wake-up pipe cannot be made. */
    bool start();
    /** Ends the loop and waits for the thread. What was read and not taken stays takeable. */
    void stop();

    /**
     * From now on chunks are cut into frames after gaps longer than intervalMs (FrameSplitter's
     * rules) and go to sink, instead of waiting for take(). The chunks in first, and then those
     * read and not taken yet, are cut first, on the calling thread.
     */
    void startCutting(uint32_t intervalMs, FrameSink sink, const std::vector<Chunk> &first = {});
    void setCutInterval(uint32_t intervalMs);
    /** Chunks wait for take() again; the frame being cut goes to the sink first. */
    void stopCutting();
    /** After stop(): the frame being cut goes to the sink now. */
    void flushCut();
    bool isCutting() const;

    /** Every chunk read since the last take, oldest first. */
    std::vector<Chunk> take();
    /** Bytes read and not taken yet. */
    qint64 waitingBytes() const;
    /** The loop ended by itself: the device hung up or failed; why() says how. */
    bool ended() const;
    QString why() const;

private:
    void run();
    void push(const char *data, int size);
    void end(const QString &reason);
    void tellIfDue();
    void nudge();
    void cut(const QByteArray &chunk, qint64 arrivedUs);
    /** Flushes the frame being cut once the line has been idle long enough; else says in how
     *  many microseconds it will be due (-1: no frame waits). */
    qint64 flushIfIdle();
    static qint64 steadyNowUs();

    int fd;
    std::function<void()> arrived;
    int wakeRead = -1;
    int wakeWrite = -1;
    std::atomic<bool> stopping{false};
    std::thread thread;
    // The reading thread's own: when the owner was last told, and whether a batch began since
    // without the owner being told.
    qint64 toldAtUs = 0;
    bool tellOwed = false;

    mutable std::mutex lock; // guards what follows
    std::vector<Chunk> batch;
    qint64 batchBytes = 0;
    bool cutting = false;
    FrameSink sink;
    FrameSplitter splitter;
    qint64 lastCutChunkUs = 0; // when the last chunk that was cut came
    bool hasEnded = false;
    QString endReason;
};
