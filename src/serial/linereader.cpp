#include "serial/linereader.h"

#ifdef Q_OS_UNIX
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>
#endif

LineReader::LineReader(int fd, std::function<void()> arrived) : fd(fd), arrived(std::move(arrived))
{
}

LineReader::~LineReader()
{
    stop();
}

bool LineReader::start()
{
#ifdef Q_OS_UNIX
    int ends[2];
    if (::pipe(ends) != 0)
        return false;
    wakeRead = ends[0];
    wakeWrite = ends[1];
    ::fcntl(wakeRead, F_SETFD, FD_CLOEXEC);
    ::fcntl(wakeWrite, F_SETFD, FD_CLOEXEC);
    // A full pipe already holds a wake-up; an empty one has nothing to drain.
    ::fcntl(wakeRead, F_SETFL, O_NONBLOCK);
    ::fcntl(wakeWrite, F_SETFL, O_NONBLOCK);
    thread = std::thread(&LineReader::run, this);
    return true;
#else
    return false; // the port reads on its own notifications there
#endif
}

void LineReader::stop()
{
#ifdef Q_OS_UNIX
    if (thread.joinable()) {
        stopping = true;
        nudge();
        thread.join();
    }
    if (wakeRead >= 0) {
        ::close(wakeRead);
        ::close(wakeWrite);
        wakeRead = wakeWrite = -1;
    }
#endif
}

void LineReader::nudge()
{
#ifdef Q_OS_UNIX
    const char wake = 1;
    while (::write(wakeWrite, &wake, 1) < 0 && errno == EINTR) {
    }
#endif
}

void LineReader::startCutting(uint32_t intervalMs, FrameSink frameSink,
                              const std::vector<Chunk> &first)
{
    {
        const std::lock_guard<std::mutex> hold(lock);
        sink = std::move(frameSink);
        splitter.setInterval(intervalMs);
        for (const Chunk &chunk : first)
            cut(chunk.bytes, chunk.arrivedMs * 1000);
        for (const Chunk &chunk : batch)
            cut(chunk.bytes, chunk.arrivedMs * 1000);
        batch.clear();
        batchBytes = 0;
        cutting = true;
    }
    // A frame left waiting by those chunks needs the reading thread to time its idle flush.
    if (thread.joinable())
        nudge();
}

void LineReader::setCutInterval(uint32_t intervalMs)
{
    const std::lock_guard<std::mutex> hold(lock);
    splitter.setInterval(intervalMs);
}

void LineReader::stopCutting()
{
    const std::lock_guard<std::mutex> hold(lock);
    if (!cutting)
        return;
    cutting = false;
    const QByteArray frame = splitter.flush();
    if (!frame.isEmpty())
        sink(frame);
    sink = nullptr;
}

void LineReader::flushCut()
{
    const std::lock_guard<std::mutex> hold(lock);
    const QByteArray frame = splitter.flush();
    if (!frame.isEmpty() && sink)
        sink(frame);
}

bool LineReader::isCutting() const
{
    const std::lock_guard<std::mutex> hold(lock);
    return cutting;
}

void LineReader::cut(const QByteArray &chunk, qint64 arrivedUs)
{
    lastCutChunkUs = arrivedUs;
    const QByteArray frame = splitter.takeChunk(chunk, arrivedUs / 1000);
    if (!frame.isEmpty())
        sink(frame);
}

qint64 LineReader::flushIfIdle()
{
    const std::lock_guard<std::mutex> hold(lock);
    if (!cutting || !splitter.hasPending())
        return -1;
    const qint64 left = lastCutChunkUs + FrameSplitter::IDLE_FLUSH_MS * 1000 - steadyNowUs();
    if (left > 0)
        return left;
    sink(splitter.flush());
    return -1;
}

std::vector<LineReader::Chunk> LineReader::take()
{
    std::vector<Chunk> out;
    const std::lock_guard<std::mutex> hold(lock);
    out.swap(batch);
    batchBytes = 0;
    return out;
}

qint64 LineReader::waitingBytes() const
{
    const std::lock_guard<std::mutex> hold(lock);
    return batchBytes;
}

bool LineReader::ended() const
{
    const std::lock_guard<std::mutex> hold(lock);
    return hasEnded;
}

QString LineReader::why() const
{
    const std::lock_guard<std::mutex> hold(lock);
    return endReason;
}

qint64 LineReader::steadyNowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void LineReader::run()
{
#ifdef Q_OS_UNIX
    pthread_setname_np(pthread_self(), "serial reader");
    // On the heap: a thread's stack is no place for a buffer this size.
    std::vector<char> buffer(READ_SIZE);
    for (;;) {
        tellIfDue();
        // Both the owed telling and the idle flush of the frame being cut are timed here.
        qint64 waitUs = flushIfIdle();
        if (tellOwed) {
            const qint64 left = std::max<qint64>(0, toldAtUs + BATCH_US - steadyNowUs());
            waitUs = waitUs < 0 ? left : std::min(waitUs, left);
        }
        pollfd watched[2] = {{fd, POLLIN, 0}, {wakeRead, POLLIN, 0}};
        timespec wait{};
        wait.tv_sec = time_t(waitUs / 1000000);
        wait.tv_nsec = long(waitUs % 1000000) * 1000;
        const int ready = ::ppoll(watched, 2, waitUs >= 0 ? &wait : nullptr, nullptr);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            end(QString::fromLocal8Bit(strerror(errno)));
            return;
        }
        if (watched[1].revents != 0) {
            char drained[64];
            while (::read(wakeRead, drained, sizeof drained) == ssize_t(sizeof drained)) {
            }
            if (stopping)
                return;
            continue; // told to look again at what is due
        }
        if (ready == 0)
            continue; // a telling or a flush is due
        const bool hungUp = (watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
        ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n > 0) {
            // While the reads come back full, the next read goes straight after this one,
            // without a poll in between: a tty hands over at most a few KiB a read, and on a fast
            // line a poll before each read doubled the system calls of draining it. A read that
            // comes back short found the line drained: asking again at once would only cost a
            // read that finds nothing, on a line that trickles.
            for (;;) {
                push(buffer.data(), int(n));
                if (n < FULL_READ)
                    break;
                n = ::read(fd, buffer.data(), buffer.size());
                if (n <= 0)
                    break;
            }
            if (n >= 0 || errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue; // drained for now; a failure is handled below
        }
        // Bytes that another program took first leave a readable line with nothing in it: a
        // tty set to return at once says so with 0, a non-blocking one with EAGAIN. Only a
        // hang-up or a real error means the device is gone.
        const int error = n < 0 ? errno : 0;
        if (n < 0 && error != EAGAIN && error != EWOULDBLOCK && error != EINTR) {
            end(hungUp ? QStringLiteral("hang-up") : QString::fromLocal8Bit(strerror(error)));
            return;
        }
        if (hungUp) {
            end(QStringLiteral("hang-up"));
            return;
        }
    }
#endif
}

void LineReader::push(const char *data, int size)
{
    const qint64 nowUs = steadyNowUs();
    bool first;
    {
        const std::lock_guard<std::mutex> hold(lock);
        if (cutting) {
            // The splitter copies what it keeps, so the read buffer is cut from directly.
            cut(QByteArray::fromRawData(data, size), nowUs);
            return;
        }
        first = batch.empty();
        batch.push_back(Chunk{QByteArray(data, size), nowUs / 1000});
        batchBytes += size;
    }
    if (first)
        tellOwed = true;
    tellIfDue();
}

void LineReader::tellIfDue()
{
    if (!tellOwed)
        return;
    const qint64 now = steadyNowUs();
    if (now - toldAtUs < BATCH_US)
        return;
    toldAtUs = now;
    tellOwed = false;
    arrived();
}

void LineReader::end(const QString &reason)
{
    {
        const std::lock_guard<std::mutex> hold(lock);
        hasEnded = true;
        endReason = reason;
    }
    arrived();
}
