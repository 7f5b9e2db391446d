#pragma once

#include "config/myconfigure.h"
#include "config/sendrecords.h"
#include "sending/transferpace.h"
#include "serial/frame.h"
#include "serial/reconnectwatch.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <cstdint>

class ProtocolEngine;
class RecvPipeline;
class SpWork;

/** Where bytes that a session sends came from. */
enum class SendOrigin { Typed, Timed, Row, History, Reply, File, Script };
Q_DECLARE_METATYPE(SendOrigin)

/**
 * One terminal session over one connection, with no window: it opens and closes the link with
 * its parameters on a worker thread of its own, watches for the device going away and opens it
 * again when it comes back, and owns every way bytes go out (typed, timed, multi-send rows,
 * history, auto replies, files) and the hand-off of received frames to the receive pipeline.
 * Every received frame is fanned out through frameReceived(), in order.
 *
 * A protocol engine can take the received byte stream over for a while (takeOver()).
 *
 * GUI thread. The worker lives on workerThread and is reached only through queued signals; a new
 * worker serves each open attempt, and results of a worker stopped meanwhile are ignored (the
 * worker generation).
 */
class Session : public QObject
{
    Q_OBJECT
public:
    explicit Session(MyConfigure *config, QObject *parent = nullptr);
    /** Stops the worker thread without a close: the port closes as the worker goes. */
    ~Session() override;

    /**
     * Where received frames go to be cached, written and shown (it must outlive the session, or
     * be unset first); with none, frames are fanned out as they arrive. Sent frames, engine
     * reports and the sent-byte count go there too.
     */
    void setReceiver(RecvPipeline *pipeline);

    // ---- The link -------------------------------------------------------------------------
    /** Opens a serial port: a new worker on workerThread; answered by opened() or failed(). */
    void open(const PortParams &params);
    /** Closes the link, and stops waiting for a lost device to come back. */
    void close();
    /** The link is open. */
    bool isOpen() const { return portOpen; }
    /** The device went away while open, and the session waits to open it again. */
    bool isReconnecting() const { return reconnect.isWaiting(); }
    /** Why the last open failed, in the words after "<port>打开失败：" (may be empty). */
    QString openFailure() const { return failureReason; }
    /**
     * Why the link was lost, last time, in the connection's words: a sentence for the user for a
     * network connection (closed by the peer ...), a system text for a serial port.
     */
    QString lostReason() const { return lossReason; }
    /** What the user should know about the link that opened last (other programs read it
     *  too); empty when nothing. */
    QString openNotice() const { return noticeText; }
    /** What the current (or last) worker opens with; a lost port reopens alike. */
    const PortParams &params() const { return sessionParams; }

    /** The port names the system lists now, without reacting (at start). */
    void setPortNames(const QStringList &portNames) { listedPorts = portNames; }
    /** The system's port list changed: a port awaited back may be opened now. */
    void portListChanged(const QStringList &portNames);
    /**
     * The port list no longer shows the open port, before the worker noticed: the same loss as
     * lost(), without the signal (whoever read the list tells the user).
     */
    void portRemoved(const QStringList &portNames);

    /**
     * New line settings (all but the port name) for the open link, which takes them at once where
     * it can (a remote serial port); the next open uses them anyway.
     */
    void setLineSettings(const PortParams &params);
    /** Empties the far side's buffers where the link has any (a remote serial port). */
    void purge();

    void setSplitterInterval(uint32_t intervalMs);
    /** The modem lines to assert now and at every open. */
    void setModemLines(bool dtr, bool rts);
    void sendBreak();

    // ---- Sending --------------------------------------------------------------------------
    /**
     * Shows shownText as a sent frame, writes bytes, counts them. Does nothing (false) while the
     * link is closed or an engine holds it.
     */
    bool send(const QByteArray &bytes, SendOrigin origin, const QString &shownText);
    /** The same, showing the bytes themselves (binary ones too, which no text holds). */
    bool send(const QByteArray &bytes, SendOrigin origin);

    /** Timed sending: timedSendDue() every repeatInterval milliseconds while on. */
    void startTimedSend();
    void stopTimedSend();
    bool isTimedSending() const { return timedSendTimer.isActive(); }
    /** Milliseconds between timed sends; a running timer restarts with it. */
    void setRepeatInterval(float intervalMs);
    float repeatInterval() const { return repeatIntervalMs; }

    /** Auto reply: each received frame that contains a rule's text is answered. */
    void setAutoReply(bool on);
    bool isAutoReplyOn() const { return autoReplyOn; }
    void setAutoReplyRules(const QList<AutoReplyCfg> &rules) { autoReplyRules = rules; }
    const QList<AutoReplyCfg> &autoReplyRuleList() const { return autoReplyRules; }
    /** Rules match the frame's hexadecimal text (as the receive area shows it) when on. */
    void setReplyMatchesHex(bool on) { replyMatchesHex = on; }

    /**
     * Sends a file of size bytes as it is, piece by piece; shownText stands for it in the receive
     * area. False when the link is closed or a file is on its way already.
     */
    bool sendFile(const QString &path, qint64 size, const QString &shownText);
    void cancelFileSend();
    bool isSendingFile() const { return fileSend.active; }
    /**
     * The frame-cache sequence number of the receive area's line for the last file sent (-1:
     * none), so that the line can be corrected when the file did not all go out.
     */
    qint64 fileLine() const { return fileSend.shownSequence; }
    /** What a file send cut short by the link going away says. */
    static QString cutShortText(qint64 sent, qint64 total);
    /** What a file send the user cancelled says. */
    static QString cancelledText(qint64 sent, qint64 total);
    /** How long the rest of the file takes at the pace so far (-1: unknown). */
    qint64 fileSendRemainingMs() const;

    // ---- Takeover -------------------------------------------------------------------------
    /**
     * Gives the received byte stream to engine (the session's worker owns it from now on) until
     * it finishes: meanwhile no frames are cut, and its reports are shown as received lines.
     * engineFinished() tells the end, also when it is refused.
     */
    void takeOver(ProtocolEngine *engine);
    bool isTakenOver() const { return takenOver; }
    /** The user stops the engine: it sends its protocol's abort and finishes. */
    void cancelTakeOver();

signals:
    // To the worker (queued); one set per worker.
    void spStart(QString comPort, QString baudrate, QString dataBits, QString stopBits,
                 QString parity, QString hwFlowCtr);
    void spClose();
    void spWrite(QByteArray data);
    void newSplitterInterval(QString interval);
    void spModemLines(bool dtr, bool rts);
    void spSendBreak();
    void spSendFile(QString path);
    void spCancelFileSend();
    void spTakeOver(ProtocolEngine *engine);
    void spLineSettings(QString baudrate, QString dataBits, QString stopBits, QString parity,
                        QString hwFlowCtr);
    void spPurge();
    void spCancelEngine();

    /** What the open link tells the user in passing (a client came or was turned away). */
    void notice(QString text);
    /**
     * A send was refused, and nothing of it shown or counted, because the open link has nobody
     * to write to (a server without a client); why says so, for the user.
     */
    void sendRefused(QString why);

    /** The link opened (not after a reconnect: see reconnected()). */
    void opened();
    /** The link did not open; reason follows "<port>打开失败：" (may be empty). */
    void failed(QString reason);
    /** The worker saw the device go away; the link is closed, and waits when isReconnecting(). */
    void lost();
    /** A lost device came back and is open again. */
    void reconnected();
    /** The current worker was stopped (a close, a new open, a loss). */
    void workerStopped();

    /** A received frame, after the receiver (if any) took it; in order. */
    void frameReceived(const Frame &frame);
    /** What the receive area shows for bytes sent, and where they came from. */
    void frameSent(const Frame &frame, SendOrigin origin);
    /** Bytes written to the link, for the sent counter. */
    void bytesSent(qint64 count);
    /** A timed send is due. */
    void timedSendDue();

    /** File progress: sent of total bytes; the rest takes about remainingMs (-1: unknown). */
    void fileSendProgress(qint64 sent, qint64 total, qint64 remainingMs);
    /**
     * The file send ended; failure says why (empty when it did not fail): cutShortText() when
     * the link closed or went away under it.
     */
    void fileSendFinished(qint64 sent, qint64 total, QString failure, bool cancelled);

    /** A line that the engine holding the stream reports. */
    void engineReport(QString text);
    /** The engine gave the stream back; failure is empty on success. */
    void engineFinished(QString failure);

private:
    void startWorker(const PortParams &params);
    void stopWorker();
    bool sendShown(const QByteArray &bytes, SendOrigin origin, const QByteArray &shownBytes);
    void openResult(bool ok);
    void onWorkerLost();
    void goneAway(const QStringList &portNames);
    void scheduleReconnect();
    QStringList reachablePorts(const QStringList &portNames) const;
    void reconnectTick();
    void startReconnectAttempt();
    void reconnectResult(bool ok);
    void stopReconnecting();
    void fanOut(const Frame &frame);
    void checkAutoReply(const QByteArray &frame);
    void countSent(qint64 bytes);
    bool refuseUnwritable();
    void fileProgressed(qint64 sent, qint64 total);
    void fileEnded(qint64 sent, qint64 total, const QString &failure, bool linkClosed);
    void countFileBytes(qint64 sent);
    void showEngineReport(const QString &text);
    void engineDone(const QString &failure);

    MyConfigure *config;
    RecvPipeline *receiver = nullptr;

    QThread workerThread;
    // Identifies the current worker, so that a result queued by a worker that was stopped
    // meanwhile cannot flip the session to "open" (or report a loss). Advanced at every stop.
    quint64 workerGeneration = 0;
    bool portOpen = false;
    bool linkWritable = true; // as the current worker last said; false: a send reaches nobody
    QString failureReason;    // why the current worker's open failed, from the worker
    QString lossReason;       // why the link was last lost, from the worker
    QString noticeText;       // what the current worker's open has to say, from the worker
    PortParams sessionParams; // what the current worker opens with; a lost port reopens alike
    QStringList listedPorts;  // the port names the system lists
    ReconnectWatch reconnect;
    QTimer reconnectTimer;
    QElapsedTimer sessionClock; // the reconnect watch's time line

    QTimer timedSendTimer;
    float repeatIntervalMs = 1000;
    bool autoReplyOn = false;
    bool replyMatchesHex = false;
    QList<AutoReplyCfg> autoReplyRules;
    bool takenOver = false;

    struct FileSendState
    {
        bool active = false;
        bool cancelled = false;
        qint64 total = 0;
        qint64 counted = 0; // bytes already counted as sent
        qint64 shownSequence = -1;
        QElapsedTimer clock;
        TransferPace pace;
    };
    FileSendState fileSend;
};
