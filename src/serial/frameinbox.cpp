#include "serial/frameinbox.h"

#include <QMutexLocker>

#include <limits>

void FrameInbox::setWakeForEveryFrame(bool on)
{
    QMutexLocker lock(&mutex);
    wakeForEveryFrame = on;
    if (on && waiting.empty())
        signalOnPush = true;
}

void FrameInbox::push(const Frame &frame)
{
    bool signal = false;
    {
        QMutexLocker lock(&mutex);
        bytes.append(frame.bytes.constData(), frame.bytes.size());
        waiting.push_back(Waiting{frame.timeMs, int(frame.bytes.size()), frame.direction});
        if (!signalledSinceTake
            && (signalOnPush || waiting.size() >= WAKE_FRAMES || bytes.size() >= WAKE_BYTES)) {
            signal = true;
            signalledSinceTake = true;
        }
    }
    // Outside the lock: with a direct connection the receiver could take right away.
    if (signal)
        emit framesWaiting();
}

std::vector<Frame> FrameInbox::takeAll()
{
    return take(std::numeric_limits<qint64>::max());
}

std::vector<Frame> FrameInbox::take(qint64 maxBytes, bool *more)
{
    std::vector<Frame> taken;
    QMutexLocker lock(&mutex);
    qint64 takenBytes = 0;
    while (!waiting.empty() && (taken.empty() || waiting.front().size <= maxBytes - takenBytes)) {
        Waiting &next = waiting.front();
        QByteArray data(next.size, Qt::Uninitialized);
        bytes.takeFront(data.data(), next.size);
        takenBytes += next.size;
        taken.push_back(Frame{next.timeMs, next.direction, std::move(data)});
        waiting.pop_front();
    }
    if (more)
        *more = !waiting.empty();
    if (!waiting.empty()) {
        // The window comes back for the rest by itself.
        signalledSinceTake = true;
    } else {
        signalledSinceTake = false;
        // Found empty: the window stops looking on its own, so the next frame has to tell it.
        signalOnPush = taken.empty() || wakeForEveryFrame;
    }
    return taken;
}

std::vector<MemoryBlock> FrameInbox::takeReleasedBlocks()
{
    QMutexLocker lock(&mutex);
    return bytes.takeReleasedBlocks();
}
