#include "session/session.h"

#include "base/verboselog.h"
#include "net/netendpoint.h"
#include "net/netportconnection.h"
#include "receive/recvpipeline.h"
#include "receive/recvrender.h"
#include "sending/autoreplymatch.h"
#include "serial/protocolengine.h"
#include "serial/spwork.h"

Session::Session(MyConfigure *config, QObject *parent) : QObject(parent), config(config)
{
    registerFrameType();
    qRegisterMetaType<ProtocolEngine *>("ProtocolEngine*");
    qRegisterMetaType<SendOrigin>("SendOrigin");
    repeatIntervalMs = config->autoSendInterval;
    autoReplyRules = config->autoReply;
    sessionClock.start();
    reconnectTimer.setSingleShot(true);
    reconnectTimer.setTimerType(Qt::PreciseTimer);
    connect(&reconnectTimer, &QTimer::timeout, this, &Session::reconnectTick);
    timedSendTimer.setTimerType(Qt::PreciseTimer);
    connect(&timedSendTimer, &QTimer::timeout, this, &Session::timedSendDue);
}

Session::~Session()
{
    // The worker's port closes when the worker is deleted with its thread.
    workerThread.quit();
    workerThread.wait();
}

void Session::setReceiver(RecvPipeline *pipeline)
{
    if (receiver)
        disconnect(receiver, nullptr, this, nullptr);
    receiver = pipeline;
    if (receiver) {
        connect(receiver, &RecvPipeline::frameReceived, this, &Session::fanOut);
        receiver->setWakeForEveryFrame(autoReplyOn);
    }
}

void Session::open(const PortParams &params)
{
    startWorker(params);
}

void Session::close()
{
    stopReconnecting();
    stopWorker();
    portOpen = false;
}

void Session::startWorker(const PortParams &params)
{
    stopWorker();

    auto *worker = new SpWork(config);
    worker->setConnectionMaker(&NetPortConnection::forPortName);
    worker->moveToThread(&workerThread);
    const quint64 generation = workerGeneration;
    sessionParams = params;
    failureReason.clear();
    noticeText.clear();
    linkWritable = true;
    connect(worker, &SpWork::openComNotice, this, [this, generation](const QString &notice) {
        if (generation == workerGeneration)
            noticeText = notice;
    });
    connect(&workerThread, &QThread::finished, worker, &QObject::deleteLater);
    connect(this, &Session::spStart, worker, &SpWork::start);
    connect(this, &Session::spWrite, worker, &SpWork::writeData);
    connect(worker, &SpWork::openComFailed, this, [this, generation](const QString &reason) {
        if (generation == workerGeneration)
            failureReason = reason;
    });
    connect(worker, &SpWork::openComResult, this, [this, generation](bool ok) {
        if (generation == workerGeneration)
            openResult(ok);
    });
    connect(worker, &SpWork::portLost, this, [this, generation](const QString &why) {
        if (generation == workerGeneration && portOpen) {
            lossReason = why;
            onWorkerLost();
        }
    });
    // Received frames go straight into the receiver's inbox from the worker's thread; without a
    // receiver they come over one by one.
    if (receiver)
        connect(worker, &SpWork::newFrame, &receiver->inbox(), &FrameInbox::push,
                Qt::DirectConnection);
    else
        connect(worker, &SpWork::newFrame, this, [this, generation](const Frame &frame) {
            if (generation == workerGeneration)
                fanOut(frame);
        });
    connect(this, &Session::newSplitterInterval, worker, &SpWork::onNewSplitterInterval);
    connect(this, &Session::spClose, worker, &SpWork::closeSp);
    connect(this, &Session::spModemLines, worker, &SpWork::setModemLines);
    connect(this, &Session::spSendBreak, worker, &SpWork::sendBreak);
    connect(this, &Session::spSendFile, worker, &SpWork::sendFile);
    connect(this, &Session::spCancelFileSend, worker, &SpWork::cancelFileSend);
    connect(worker, &SpWork::fileSendProgress, this, [this, generation](qint64 sent, qint64 total) {
        if (generation == workerGeneration)
            fileProgressed(sent, total);
    });
    connect(worker, &SpWork::fileSendFinished, this,
            [this, generation](qint64 sent, qint64 total, const QString &failure, bool linkClosed) {
                if (generation == workerGeneration)
                    fileEnded(sent, total, failure, linkClosed);
            });
    connect(this, &Session::spTakeOver, worker, &SpWork::takeOver);
    connect(this, &Session::spLineSettings, worker, &SpWork::setLineSettings);
    connect(this, &Session::spPurge, worker, &SpWork::purge);
    connect(worker, &SpWork::portWritable, this, [this, generation](bool writable) {
        if (generation == workerGeneration)
            linkWritable = writable;
    });
    connect(worker, &SpWork::portNotice, this, [this, generation](const QString &text) {
        if (generation == workerGeneration)
            emit notice(text);
    });
    connect(this, &Session::spCancelEngine, worker, &SpWork::cancelEngine);
    connect(worker, &SpWork::engineReport, this, [this, generation](const QString &text) {
        if (generation == workerGeneration)
            showEngineReport(text);
    });
    connect(worker, &SpWork::engineFinished, this, [this, generation](const QString &failure) {
        if (generation == workerGeneration)
            engineDone(failure);
    });
    workerThread.start(QThread::InheritPriority);

    emit spStart(params.comPort, params.baudrate, params.dataBitCount, params.stopBitCount,
                 params.parity, params.hwFlowCtr);
}

void Session::stopWorker()
{
    // Inactive first: whoever shows the file's progress closes it now, which must not reach
    // the next send as a cancel.
    const bool fileCutShort = fileSend.active;
    fileSend.active = false;
    const bool wasTakenOver = takenOver;
    takenOver = false;
    // Whatever the stopped worker still has queued for this session (an open result above all)
    // no longer speaks for it.
    ++workerGeneration;
    emit spClose();
    workerThread.quit();
    // Blocks until the worker thread has ended; its finished() deletes the worker, which also
    // closes the port if closeSp did not get to run.
    workerThread.wait();
    emit workerStopped();
    // The worker's own account of the file comes too late now (its generation is gone); what
    // was counted so far went out, at most one progress report ago.
    // A send the user had cancelled already ended by the user's choice, not by the close.
    if (fileCutShort)
        emit fileSendFinished(fileSend.counted, fileSend.total,
                              fileSend.cancelled ? QString()
                                                 : cutShortText(fileSend.counted, fileSend.total),
                              fileSend.cancelled);
    if (wasTakenOver)
        emit engineFinished(tr("串口已关闭"));
}

void Session::openResult(bool ok)
{
    if (reconnect.isAttempting()) {
        reconnectResult(ok);
        return;
    }
    portOpen = ok;
    if (ok)
        emit opened();
    else
        emit failed(failureReason);
}

void Session::onWorkerLost()
{
    goneAway(listedPorts);
    emit lost();
}

void Session::portRemoved(const QStringList &portNames)
{
    if (portOpen && !reconnect.isWaiting())
        goneAway(portNames);
}

void Session::goneAway(const QStringList &portNames)
{
    stopWorker();
    portOpen = false;
    if (!config->autoReconnect)
        return;
    reconnect.start(sessionParams.comPort,
                    reachablePorts(portNames).contains(sessionParams.comPort),
                    sessionClock.elapsed());
    scheduleReconnect();
}

void Session::portListChanged(const QStringList &portNames)
{
    listedPorts = portNames;
    if (!reconnect.isWaiting())
        return;
    if (reconnect.portListChanged(reachablePorts(portNames), sessionClock.elapsed()))
        startReconnectAttempt();
    scheduleReconnect();
}

QStringList Session::reachablePorts(const QStringList &portNames) const
{
    // A network port is in no system list: it is always there to be tried again.
    QStringList ports = portNames;
    if (isNetUrl(sessionParams.comPort))
        ports << sessionParams.comPort;
    return ports;
}

void Session::scheduleReconnect()
{
    const qint64 at = reconnect.nextAttemptAt();
    if (at < 0)
        reconnectTimer.stop();
    else
        reconnectTimer.start(int(qMax<qint64>(0, at - sessionClock.elapsed())));
}

void Session::reconnectTick()
{
    if (reconnect.tick(sessionClock.elapsed()))
        startReconnectAttempt();
    scheduleReconnect();
}

void Session::startReconnectAttempt()
{
    reconnect.attemptStarted();
    startWorker(sessionParams);
}

void Session::reconnectResult(bool ok)
{
    if (!ok) {
        verboseDebug("reconnect to %s failed", qUtf8Printable(sessionParams.comPort));
        reconnect.attemptFailed(sessionClock.elapsed());
        scheduleReconnect();
        return;
    }
    stopReconnecting();
    portOpen = true;
    emit reconnected();
}

void Session::stopReconnecting()
{
    reconnect.stop();
    reconnectTimer.stop();
}

void Session::setLineSettings(const PortParams &params)
{
    sessionParams.baudrate = params.baudrate;
    sessionParams.dataBitCount = params.dataBitCount;
    sessionParams.stopBitCount = params.stopBitCount;
    sessionParams.parity = params.parity;
    sessionParams.hwFlowCtr = params.hwFlowCtr;
    if (portOpen)
        emit spLineSettings(params.baudrate, params.dataBitCount, params.stopBitCount,
                            params.parity, params.hwFlowCtr);
}

void Session::purge()
{
    if (portOpen)
        emit spPurge();
}

void Session::setSplitterInterval(uint32_t intervalMs)
{
    emit newSplitterInterval(QString::number(intervalMs));
}

void Session::setModemLines(bool dtr, bool rts)
{
    emit spModemLines(dtr, rts);
}

void Session::sendBreak()
{
    if (portOpen)
        emit spSendBreak();
}

bool Session::send(const QByteArray &bytes, SendOrigin origin, const QString &shownText)
{
    return sendShown(bytes, origin, shownText.toUtf8());
}

bool Session::send(const QByteArray &bytes, SendOrigin origin)
{
    return sendShown(bytes, origin, bytes);
}

bool Session::sendShown(const QByteArray &bytes, SendOrigin origin, const QByteArray &shownBytes)
{
    // While an engine holds the link, anything else on the line would break its protocol:
    // timed sends, rows and replies wait, as typed text does.
    if (!portOpen || takenOver || refuseUnwritable())
        return false;
    const Frame shown{frameTimeNow(), Frame::Sent, shownBytes};
    if (receiver)
        receiver->showFrame(shown);
    emit frameSent(shown, origin);
    emit spWrite(bytes);
    countSent(bytes.size());
    return true;
}

bool Session::refuseUnwritable()
{
    if (linkWritable)
        return false;
    // Counted as sent, it would show bytes going out that the link drops.
    emit sendRefused(tr("没有客户端连接，未发送"));
    return true;
}

void Session::countSent(qint64 bytes)
{
    if (receiver)
        receiver->countSent(bytes);
    emit bytesSent(bytes);
}

void Session::startTimedSend()
{
    timedSendTimer.start(int(repeatIntervalMs));
}

void Session::stopTimedSend()
{
    timedSendTimer.stop();
}

void Session::setRepeatInterval(float intervalMs)
{
    repeatIntervalMs = intervalMs;
    if (timedSendTimer.isActive()) {
        verboseDebug("restart timer");
        timedSendTimer.start(int(repeatIntervalMs));
    }
}

void Session::setAutoReply(bool on)
{
    autoReplyOn = on;
    // A reply is due as soon as its frame arrives, not at the receiver's next look at its inbox.
    if (receiver)
        receiver->setWakeForEveryFrame(on);
}

void Session::fanOut(const Frame &frame)
{
    checkAutoReply(frame.bytes);
    emit frameReceived(frame);
}

void Session::checkAutoReply(const QByteArray &frame)
{
    if (!autoReplyOn || autoReplyRules.isEmpty())
        return;
    // Replies go out as sent frames, which never come back here, so a reply cannot trigger
    // another.
    const int rule = findAutoReply(autoReplyRules, frameMatchText(frame, replyMatchesHex));
    if (rule < 0)
        return;
    const AutoReplyCfg &reply = autoReplyRules.at(rule);
    send(autoReplyBytes(reply), SendOrigin::Reply, reply.sendStr);
}

bool Session::sendFile(const QString &path, qint64 size, const QString &shownText)
{
    if (!portOpen || fileSend.active || takenOver || refuseUnwritable())
        return false;
    fileSend = FileSendState();
    fileSend.active = true;
    fileSend.total = size;
    fileSend.pace = TransferPace(sessionParams.baudrate.toInt());
    fileSend.clock.start();
    fileSend.pace.record(0, 0);
    // The receive area names the file instead of showing its bytes.
    const Frame shown{frameTimeNow(), Frame::Sent, shownText.toUtf8()};
    if (receiver)
        fileSend.shownSequence = receiver->showFrame(shown);
    emit frameSent(shown, SendOrigin::File);
    emit spSendFile(path);
    return true;
}

QString Session::cutShortText(qint64 sent, qint64 total)
{
    return tr("文件发送中断：已发送 %1 / %2 字节").arg(sent).arg(total);
}

QString Session::cancelledText(qint64 sent, qint64 total)
{
    return tr("文件发送已取消：已发送 %1 / %2 字节").arg(sent).arg(total);
}

qint64 Session::fileSendRemainingMs() const
{
    return fileSend.pace.remainingMs(fileSend.total - fileSend.counted);
}

void Session::cancelFileSend()
{
    if (fileSend.active && !fileSend.cancelled) {
        fileSend.cancelled = true;
        emit spCancelFileSend();
    }
}

void Session::countFileBytes(qint64 sent)
{
    if (sent > fileSend.counted) {
        countSent(sent - fileSend.counted);
        fileSend.counted = sent;
    }
}

void Session::fileProgressed(qint64 sent, qint64 total)
{
    if (!fileSend.active)
        return;
    countFileBytes(sent);
    fileSend.pace.record(sent, fileSend.clock.elapsed());
    emit fileSendProgress(sent, total, fileSend.pace.remainingMs(total - sent));
}

void Session::fileEnded(qint64 sent, qint64 total, const QString &failure, bool linkClosed)
{
    if (!fileSend.active)
        return;
    countFileBytes(sent);
    fileSend.active = false;
    emit fileSendFinished(sent, total, linkClosed ? cutShortText(sent, total) : failure,
                          fileSend.cancelled);
}

void Session::takeOver(ProtocolEngine *engine)
{
    if (!portOpen || takenOver) {
        delete engine;
        emit engineFinished(takenOver ? tr("正在传输") : tr("串口未打开"));
        return;
    }
    takenOver = true;
    // From now on the engine belongs to the worker's thread.
    engine->setParent(nullptr);
    engine->moveToThread(&workerThread);
    emit spTakeOver(engine);
}

void Session::cancelTakeOver()
{
    if (takenOver)
        emit spCancelEngine();
}

void Session::showEngineReport(const QString &text)
{
    // Shown as a received line: cached and written like one, but neither counted as received
    // bytes nor answered.
    if (receiver)
        receiver->showFrame(Frame{frameTimeNow(), Frame::Received, text.toUtf8()});
    emit engineReport(text);
}

void Session::engineDone(const QString &failure)
{
    if (!takenOver)
        return;
    takenOver = false;
    emit engineFinished(failure);
}
