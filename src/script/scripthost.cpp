/*
 * Starts one script run at a time on its own thread and turns its end into finished(). start()
 * creates a fresh channel, wires the port's signals into it and moves the run to the new thread;
 * the run's own signals come back queued to the host's thread. When the run has ended, or the host
 * is destroyed, the thread is joined first and cleanUp() then releases run, thread and channel.
 */
#include "script/scripthost.h"

#include "script/scriptchannel.h"
#include "script/scriptport.h"
#include "script/scriptrun.h"

#include <QThread>

namespace {

ScriptHost::FrameStats statsOf(const ScriptChannel &channel)
{
    ScriptHost::FrameStats stats;
    stats.handled = channel.framesHandled.load();
    stats.worstDelayUs = channel.worstDelayNs.load() / 1000;
    stats.late = channel.framesLate.load();
    stats.dropped = channel.framesDropped.load();
    return stats;
}

} // namespace

ScriptHost::ScriptHost(ScriptPort *port, QObject *parent) : QObject(parent), port(port) {}

ScriptHost::~ScriptHost()
{
    if (thread) {
        // The stop releases the script's waits, so joining needs no event loop here. A queued
        // ended() is dropped together with the host, hence the direct cleanUp().
        channel->requestStop();
        thread->wait();
        cleanUp();
    }
}

bool ScriptHost::start(const QString &source)
{
    if (thread)
        return false;
    channel = std::make_shared<ScriptChannel>();
    // Frames and the outcome of an open go straight into the channel on the port's thread: the
    // script thread takes them from there without an event loop of its own.
    auto shared = channel;
    frameConnection = connect(
        port, &ScriptPort::frameReceived, this,
        [shared](qint64 timeMs, const QByteArray &bytes) { shared->pushFrame(timeMs, bytes); },
        Qt::DirectConnection);
    openedConnection = connect(
        port, &ScriptPort::opened, this, [shared] { shared->setOpenOutcome(true, QString()); },
        Qt::DirectConnection);
    openFailedConnection = connect(
        port, &ScriptPort::openFailed, this,
        [shared](const QString &reason) { shared->setOpenOutcome(false, reason); },
        Qt::DirectConnection);

    run = new ScriptRun(source, channel, port);
    ScriptRun *const runner = run;
    thread = QThread::create([runner] { runner->run(); });
    thread->setObjectName(QStringLiteral("script"));
    run->moveToThread(thread);
    connect(run, &ScriptRun::logLine, this, &ScriptHost::logLine, Qt::QueuedConnection);
    connect(run, &ScriptRun::failed, this, &ScriptHost::failed, Qt::QueuedConnection);
    // Queued like logLine and failed, so those emitted earlier reach the host before finished()
    // goes out.
    connect(
        run, &ScriptRun::ended, this,
        [this](int exitCode, bool stopped) {
            thread->wait(); // the run has returned; its thread ends at once
            cleanUp();
            emit finished(exitCode, stopped);
        },
        Qt::QueuedConnection);
    thread->start();
    return true;
}

void ScriptHost::stop()
{
    if (channel)
        channel->requestStop();
}

ScriptHost::FrameStats ScriptHost::frameStats() const
{
    return channel ? statsOf(*channel) : lastStats;
}

void ScriptHost::cleanUp()
{
    disconnect(frameConnection);
    disconnect(openedConnection);
    disconnect(openFailedConnection);
    // Copied before the channel goes, since frameStats() falls back on it between runs.
    lastStats = statsOf(*channel);
    delete run;
    run = nullptr;
    delete thread;
    thread = nullptr;
    channel.reset();
}
