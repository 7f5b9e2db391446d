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
    bool signal;
    {
        QMutexLocker lock(&mutex);
        frames.push_back(Frame{std::move(timeStamp), std::move(data)});
        signal = signalOnPush;
        signalOnPush = false;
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
    // Found empty: the window stops looking on its own, so the next frame has to tell it.
    if (taken.empty() || wakeForEveryFrame)
        signalOnPush = true;
    return taken;
}
