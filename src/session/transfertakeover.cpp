#include "session/transfertakeover.h"

#include "transfer/transferkinds.h"

namespace {

// A progress window needs no more than this; the engine reports every few blocks.
constexpr qint64 PROGRESS_MS = 200;

} // namespace

TransferTakeover::TransferTakeover(std::unique_ptr<TransferEngine> transfer,
                                   const QString &startLine, QObject *parent)
    : ProtocolEngine(parent), engine(std::move(transfer)), startLine(startLine)
{
    qRegisterMetaType<TransferProgress>("TransferProgress");
    qRegisterMetaType<TransferResult>("TransferResult");
    // The engine's timer must follow this object to the worker's thread.
    engine->setParent(this);
    connect(engine.get(), &TransferEngine::write, this, &ProtocolEngine::send);
    connect(engine.get(), &TransferEngine::progressChanged, this,
            [this](const TransferProgress &progress) {
                if (clock.elapsed() - lastProgressMs < PROGRESS_MS)
                    return;
                lastProgressMs = clock.elapsed();
                emit progressed(progress, clock.elapsed());
            });
    connect(engine.get(), &TransferEngine::finished, this, [this](const TransferResult &result) {
        const qint64 elapsed = clock.elapsed();
        emit progressed(engine->progress(), elapsed);
        emit ended(result, elapsed);
        emit report(transferSummary(result, elapsed));
        // A link that is going takes no answer (see abort()).
        if (!linkGone)
            emit finished(result.ok() ? QString() : transferErrorText(result.error));
    });
}

TransferTakeover::~TransferTakeover()
{
    // Owned by the unique pointer, not by the object tree.
    if (engine)
        engine->setParent(nullptr);
}

void TransferTakeover::start()
{
    clock.start();
    emit report(startLine);
    engine->start();
}

void TransferTakeover::received(const QByteArray &bytes)
{
    engine->feed(bytes);
}

void TransferTakeover::abort()
{
    // The link is going: the protocol's abort may still reach the far side.
    linkGone = true;
    engine->cancel();
}

void TransferTakeover::cancel()
{
    engine->cancel();
}

void TransferTakeover::written(qint64 count)
{
    engine->bytesWritten(count);
}
