#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

class QThread;
class ScriptChannel;
class ScriptPort;
class ScriptRun;

/**
 * Runs JavaScript scripts against one connection, each on a thread of its own, so the caller
 * never waits for a script. A script gets the functions send, sendHex, expect, sleep, log,
 * exit and onFrame and the objects port and crc, and nothing that reaches files, processes or
 * the network. Lives on the caller's thread, which must run an event loop; the port must live on
 * a thread with an event loop too and outlive the host.
 */
class ScriptHost : public QObject
{
    Q_OBJECT
public:
    /** How frames reached onFrame handlers in the current or last run. */
    struct FrameStats
    {
        int64_t handled = 0;
        /** The longest time from a frame's arrival at the host to its handler's call. */
        int64_t worstDelayUs = 0;
        /** Frames that reached their handler more than 10 ms after their arrival. */
        int64_t late = 0;
        /** Frames dropped because the script did not take them in time. */
        int64_t dropped = 0;
    };

    explicit ScriptHost(ScriptPort *port, QObject *parent = nullptr);
    /** Stops a running script and waits for its thread. */
    ~ScriptHost() override;

    /**
     * Starts the script; false (and nothing happens) while another one runs. The run ends with
     * finished(), after failed() for an uncaught error.
     */
    bool start(const QString &source);
    /**
     * Ends the running script within milliseconds, even in an endless loop or a wait; it then
     * finishes with exit code 1. Does not wait.
     */
    void stop();
    bool isRunning() const { return thread != nullptr; }
    FrameStats frameStats() const;

signals:
    /** A line the script logged. */
    void logLine(const QString &line);
    /** An uncaught error (a failed expect() among them); line 0 when it has no script line. */
    void failed(int line, const QString &message);
    /**
     * The run is over: exit code 0 when the script came to its end, 1 after failed() or a stop,
     * n after exit(n). stopped tells a stop from the rest.
     */
    void finished(int exitCode, bool stopped);

private:
    void cleanUp();

    ScriptPort *const port;
    QThread *thread = nullptr;
    ScriptRun *run = nullptr;
    std::shared_ptr<ScriptChannel> channel;
    FrameStats lastStats;
    QMetaObject::Connection frameConnection;
    QMetaObject::Connection openedConnection;
    QMetaObject::Connection openFailedConnection;
};
