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

void FrameInbox::push(QString timeStamp, QByteArray data)
{
    bool signal = false;
    {
        QMutexLocker lock(&mutex);
        bytes.append(data.constData(), data.size());
        waiting.push_back(Waiting{std::move(timeStamp), int(data.size())});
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

std::vector<FrameInbox::Frame> FrameInbox::takeAll()
{
    return take(std::numeric_limits<qint64>::max());
}

std::vector<FrameInbox::Frame> FrameInbox::take(qint64 maxBytes, bool *more)
{
    std::vector<Frame> taken;
    QMutexLocker lock(&mutex);
    qint64 takenBytes = 0;
    while (!waiting.empty() && (taken.empty() || waiting.front().size <= maxBytes - takenBytes)) {
        Waiting &next = waiting.front();
        QByteArray data(next.size, Qt::Uninitialized);
        bytes.takeFront(data.data(), next.size);
        takenBytes += next.size;
        taken.push_back(Frame{std::move(next.timeStamp), std::move(data)});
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
