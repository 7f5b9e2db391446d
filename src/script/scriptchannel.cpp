/*
 * Hands frames, the outcome of an open and a stop request to the script's thread: each change is
 * made under the mutex and then signalled, so a thread that tests its condition under the same
 * mutex before waiting misses none.
 */
#include "script/scriptchannel.h"

#include <QJSEngine>

#include <chrono>

int64_t ScriptChannel::nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void ScriptChannel::pushFrame(qint64 timeMs, const QByteArray &bytes)
{
    // Read before the lock, so time spent waiting for the mutex counts towards the frame's delay.
    const int64_t arrival = nowNs();
    QMutexLocker lock(&mutex);
    if (frames.size() >= MAX_QUEUED_FRAMES) {
        frames.pop_front();
        framesDropped.fetch_add(1);
    }
    frames.push_back(ScriptFrame{timeMs, bytes, arrival});
    wake.wakeAll();
}

void ScriptChannel::setOpenOutcome(bool ok, const QString &reason)
{
    QMutexLocker lock(&mutex);
    if (openState != OpenState::Pending)
        return; // opened or failed without the script asking: nothing waits for it
    openState = ok ? OpenState::Opened : OpenState::Failed;
    openError = reason;
    wake.wakeAll();
}

void ScriptChannel::requestStop()
{
    QMutexLocker lock(&mutex);
    stop.store(true);
    // Still under the mutex, so detachEngine() cannot return, and the engine cannot be destroyed,
    // in the middle of this call.
    if (engine)
        engine->setInterrupted(true);
    wake.wakeAll();
}

bool ScriptChannel::attachEngine(QJSEngine *newEngine)
{
    QMutexLocker lock(&mutex);
    engine = newEngine;
    return !stop.load();
}

void ScriptChannel::detachEngine()
{
    QMutexLocker lock(&mutex);
    engine = nullptr;
}
