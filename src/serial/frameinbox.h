#pragma once

#include "serial/bytequeue.h"
#include "serial/frame.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>

#include <deque>
#include <vector>

/**
 * Carries received frames from the serial worker to the window without waking the window for
 * each one. Every wake-up costs the window a pass of its event loop and a few system calls, and a
 * stream can bring hundreds of frames a second.
 *
 * The worker pushes; the window takes what waits, oldest first, all at once or a portion at a
 * time. The first frame after the window found the inbox empty signals framesWaiting(); later
 * frames wait quietly until the window takes again, which it does on its own, a short while
 * later, for as long as frames keep coming, and at once while a portion leaves frames behind.
 * So that a flood cannot pile up meanwhile, the inbox also signals, once per take, when
 * WAKE_FRAMES frames or WAKE_BYTES bytes are waiting. With wakeForEveryFrame on, the window is
 * signalled again after every take, so each frame is handled as soon as the window can (auto
 * reply needs that).
 *
 * A fast stream can get ahead of the window by tens of MiB. Waiting bytes are therefore kept in
 * blocks of their own, which go back to the system as the window takes them, rather than in
 * buffers spread across the heap among everything else the worker allocates.
 *
 * push() is called on the thread that cut the frame (a direct connection to SpWork::newFrame:
 * the serial worker's, or the reading thread of its connection); everything else on the
 * window's thread, where the inbox lives.
 */
class FrameInbox : public QObject
{
    Q_OBJECT
public:
    static constexpr size_t WAKE_FRAMES = 1024;
    static constexpr qint64 WAKE_BYTES = 1024 * 1024;

    explicit FrameInbox(QObject *parent = nullptr) : QObject(parent) {}

    void setWakeForEveryFrame(bool on);

    /** Everything that waited, oldest first. */
    std::vector<Frame> takeAll();
    /**
     * The oldest frames, together no larger than maxBytes, or the oldest frame alone when it is
     * larger. Sets *more to whether frames are left; while they are, the inbox does not signal.
     */
    std::vector<Frame> take(qint64 maxBytes, bool *more = nullptr);

    /** Memory blocks the waiting bytes no longer need, for the frame cache to fill next. */
    std::vector<MemoryBlock> takeReleasedBlocks();

public slots:
    void push(const Frame &frame);

signals:
    /** Frames wait and the window has not been told since it last took them. */
    void framesWaiting();

private:
    struct Waiting
    {
        qint64 timeMs;
        int size;
        Frame::Direction direction;
    };
    QMutex mutex;
    std::deque<Waiting> waiting; // oldest first; their bytes, in turn, in bytes
    ByteQueue bytes;
    bool signalOnPush = true; // the window stopped looking on its own
    bool signalledSinceTake = false;
    bool wakeForEveryFrame = false;
};
