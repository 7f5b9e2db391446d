#include "serial/frameinbox.h"

#include <QMutexLocker>

void FrameInbox::setWakeForEveryFrame(bool on)
{
    QMutexLocker lock(&mutex);
    wakeForEveryFrame = on;
    if (on && frames.empty())
        signalOnPush = true;
}

void FrameInbox::push(QString timeStamp, QByteArray data)
{
    bool signal = false;
    {
        QMutexLocker lock(&mutex);
        waitingBytes += data.size();
        frames.push_back(Frame{std::move(timeStamp), std::move(data)});
        if (!signalledSinceTake
            && (signalOnPush || frames.size() >= WAKE_FRAMES || waitingBytes >= WAKE_BYTES)) {
            signal = true;
            signalledSinceTake = true;
        }
    }
    // Outside the lock: with a direct connection the receiver could call takeAll() right away.
    if (signal)
        emit framesWaiting();
}

std::vector<FrameInbox::Frame> FrameInbox::takeAll()
{
    std::vector<Frame> taken;
    QMutexLocker lock(&mutex);
    taken.swap(frames);
    waitingBytes = 0;
    signalledSinceTake = false;
    // Found empty: the window stops looking on its own, so the next frame has to tell it.
    signalOnPush = taken.empty() || wakeForEveryFrame;
    return taken;
}
