#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QWaitCondition>

#include <atomic>
#include <cstdint>
#include <deque>

class QJSEngine;

/** A received frame waiting for the script, with its arrival on the monotonic clock. */
struct ScriptFrame
{
    qint64 timeMs = 0;
    QByteArray bytes;
    int64_t arrivalNs = 0;
};

/**
 * What the script's thread shares with the rest of the program for one run: the frames that
 * arrived, the stop request and the answers of the port. Every member is guarded by `mutex`, and
 * `wake` is signalled on each change, so one wait in the script thread covers frames, answers and
 * a stop alike. Any thread.
 */
class ScriptChannel
{
public:
    /** Frames kept for a script that does not collect them; the oldest go first. */
    static constexpr size_t MAX_QUEUED_FRAMES = 100000;

    enum class OpenState { Idle, Pending, Opened, Failed };

    /** Monotonic nanoseconds, the clock of ScriptFrame::arrivalNs. */
    static int64_t nowNs();

    void pushFrame(qint64 timeMs, const QByteArray &bytes);
    void setOpenOutcome(bool ok, const QString &reason);

    /** Asks the run to end: blocking calls return and running JavaScript is interrupted. */
    void requestStop();
    bool stopRequested() const { return stop.load(); }
    /** The engine to interrupt on a stop; false when a stop came first (the run must end). */
    bool attachEngine(QJSEngine *engine);
    void detachEngine();

    mutable QMutex mutex;
    QWaitCondition wake;
    std::deque<ScriptFrame> frames;
    OpenState openState = OpenState::Idle;
    QString openError;

    std::atomic<int64_t> framesHandled{0};
    std::atomic<int64_t> worstDelayNs{0};
    std::atomic<int64_t> framesLate{0};
    std::atomic<int64_t> framesDropped{0};

private:
    std::atomic<bool> stop{false};
    QJSEngine *engine = nullptr;
};
