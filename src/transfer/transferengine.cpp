#include "transfer/transferengine.h"

#include <QTimer>

TransferEngine::TransferEngine(QObject *parent) : QObject(parent), timer(new QTimer(this))
{
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this] {
        if (cancelling)
            finish(TransferError::Cancelled);
        else if (!done)
            timedOut();
    });
}

TransferEngine::~TransferEngine() = default;

void TransferEngine::feed(const QByteArray &bytes)
{
    if (done || bytes.isEmpty())
        return;
    if (cancelling) {
        // A few repeats: a far side that goes on asking after that is not listening.
        if (asksAfterCancel(bytes.constData(), bytes.size()) && ++abortRepeats <= 5) {
            send(abortSequence());
            timer->start(time.cancelAnswerMs);
        }
        return;
    }
    received(bytes.constData(), bytes.size());
}

void TransferEngine::bytesWritten(qint64 count)
{
    pending = qMax<qint64>(0, pending - count);
    // A host that writes at once, inside write(), is answered when send() returns: a sender
    // refilling from within its own send would overtake itself.
    if (!done && !sending)
        drained();
}

void TransferEngine::cancel()
{
    if (done || cancelling)
        return;
    if (!answersAfterCancel()) {
        finish(TransferError::Cancelled, true);
        return;
    }
    send(abortSequence());
    cancelling = true;
    timer->start(time.cancelAnswerMs);
}

QByteArray TransferEngine::abortSequence() const
{
    return xymodemAbort();
}

void TransferEngine::send(const QByteArray &bytes)
{
    if (done)
        return;
    pending += bytes.size();
    sending = true;
    emit write(bytes);
    sending = false;
}

void TransferEngine::arm(int ms)
{
    if (!done)
        timer->start(ms);
}

void TransferEngine::disarm()
{
    timer->stop();
}

void TransferEngine::reportProgress()
{
    emit progressChanged(state);
}

void TransferEngine::finish(TransferError error, bool abort)
{
    if (done)
        return;
    timer->stop();
    if (abort)
        send(abortSequence());
    // From here on nothing more is written or timed, even by a caller further up that learns
    // of the end only when it returns (a cancel from a progress report).
    done = true;
    release(error);
    result.error = error;
    result.bytes = state.totalDone;
    result.retries = state.retries;
    if (error != TransferError::None)
        result.offset = state.fileDone;
    emit finished(result);
}

QByteArray xymodemAbort()
{
    // Two CANs abort; more survive a line that eats one, and the backspaces clear them from a
    // terminal that shows them.
    return QByteArray(8, '\x18') + QByteArray(8, '\x08');
}
