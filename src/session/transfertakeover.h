#pragma once

#include "serial/protocolengine.h"
#include "transfer/transferengine.h"

#include <QElapsedTimer>

#include <memory>

Q_DECLARE_METATYPE(TransferProgress)
Q_DECLARE_METATYPE(TransferResult)

/**
 * A file transfer holding a session's link: it feeds the transfer engine what the link receives,
 * writes what the engine asks for and tells it what has left, and reports one line when it
 * starts and one when it ends (result, bytes, time) for the receive area. Progress and the result
 * come out as signals too, for a progress window on the GUI thread (queued: this lives on the
 * session's worker thread once handed over).
 */
class TransferTakeover : public ProtocolEngine
{
    Q_OBJECT
public:
    /** startLine is the first line shown; the engine becomes this object's. */
    TransferTakeover(std::unique_ptr<TransferEngine> engine, const QString &startLine,
                     QObject *parent = nullptr);
    ~TransferTakeover() override;

    void start() override;
    void received(const QByteArray &bytes) override;
    void abort() override;
    void cancel() override;
    void written(qint64 count) override;

signals:
    void progressed(TransferProgress progress, qint64 elapsedMs);
    void ended(TransferResult result, qint64 elapsedMs);

private:
    std::unique_ptr<TransferEngine> engine;
    const QString startLine;
    QElapsedTimer clock;
    qint64 lastProgressMs = -1000;
    bool linkGone = false;
};
