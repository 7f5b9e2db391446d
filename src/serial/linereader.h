#pragma once

#include "serial/connection.h"

#include <QByteArray>
#include <QString>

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
 * chunk, so a busy line costs one wake-up of the owner per batch it takes. A read that finds
 * nothing (another program took the bytes first) is "no data yet"; only a hang-up or a failing
 * read ends the loop, and the end is kept after the last chunk for the owner to see.
 *
 * stop() wakes the loop through a pipe of its own and joins the thread, so the descriptor may be
 * closed right after it. Unix only: elsewhere start() refuses.
 */
class LineReader
{
public:
    /** Bytes read by one read(), with the time they came (steadyNowMs()). */
    using Chunk = Connection::Chunk;

    /** Bytes one read asks for: far beyond what a tty hands over at once, so never the limit. */
    static constexpr int READ_SIZE = 64 * 1024;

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

    int fd;
    std::function<void()> arrived;
    int wakeRead = -1;
    int wakeWrite = -1;
    std::thread thread;

    mutable std::mutex lock; // guards what follows
    std::vector<Chunk> batch;
    qint64 batchBytes = 0;
    bool hasEnded = false;
    QString endReason;
};
