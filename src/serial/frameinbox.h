#pragma once

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>

#include <vector>

/**
 * Carries received frames from the serial worker to the window without waking the window for
 * each one. Every wake-up costs the window a pass of its event loop and a few system calls, and a
 * stream can bring hundreds of frames a second.
 *
 * The worker pushes; the window takes everything waiting at once. The first frame after the
 * window found the inbox empty signals framesWaiting(); later frames wait quietly until the
 * window takes again, which it does on its own, a short while later, for as long as frames keep
 * coming. So that a flood cannot pile up meanwhile, the inbox also signals, once per take, when
 * WAKE_FRAMES frames or WAKE_BYTES bytes are waiting. With wakeForEveryFrame on, the window is
 * signalled again after every take, so each frame is handled as soon as the window can (auto
 * reply needs that).
 *
 * push() is called on the worker thread (a direct connection to SpWork::newFrame); everything
 * else on the window's thread, where the inbox lives.
 */
class FrameInbox : public QObject
{
    Q_OBJECT
public:
    struct Frame
    {
        QString timeStamp;
        QByteArray data;
    };

    static constexpr size_t WAKE_FRAMES = 1024;
    static constexpr qint64 WAKE_BYTES = 1024 * 1024;

    explicit FrameInbox(QObject *parent = nullptr) : QObject(parent) {}

    void setWakeForEveryFrame(bool on);

    /** Everything that waited, oldest first. */
    std::vector<Frame> takeAll();

public slots:
    void push(QString timeStamp, QByteArray data);

signals:
    /** Frames wait and the window has not been told since it last took them. */
    void framesWaiting();

private:
    QMutex mutex;
    std::vector<Frame> frames;
    qint64 waitingBytes = 0;
    bool signalOnPush = true;        // the window stopped looking on its own
    bool signalledSinceTake = false;
    bool wakeForEveryFrame = false;
};
