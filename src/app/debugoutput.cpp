/*
 * Gathers formatted debug lines in one buffer, guarded by outputMutex, and writes them to stderr
 * in batches. The message handler fills the buffer; the event dispatcher's aboutToBlock signal and
 * the end of the application object empty it.
 */
#include "app/debugoutput.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <cstdio>

namespace {

constexpr int COLLECT_LIMIT = 64 * 1024;

QMutex outputMutex;
QByteArray collected;

// Call with outputMutex held: both callers lock it, and it is not recursive.
void writeCollected()
{
    if (collected.isEmpty())
        return;
    std::fwrite(collected.constData(), 1, size_t(collected.size()), stderr);
    std::fflush(stderr);
    collected.clear();
}

void batchingHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QByteArray line = qFormatLogMessage(type, context, message).toLocal8Bit() + '\n';
    const QCoreApplication *app = QCoreApplication::instance();
    // Without an application object no event loop would flush the line, so it is written at once.
    const bool collect = type == QtDebugMsg && app && QThread::currentThread() == app->thread();
    QMutexLocker lock(&outputMutex);
    collected += line;
    if (!collect || collected.size() >= COLLECT_LIMIT)
        writeCollected();
}

} // namespace

void flushBatchedDebugOutput()
{
    QMutexLocker lock(&outputMutex);
    writeCollected();
}

void installBatchedDebugOutput()
{
#ifndef Q_OS_WIN
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return;
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &flushBatchedDebugOutput);
    // Writes what is still collected when the application object is destroyed.
    qAddPostRoutine(&flushBatchedDebugOutput);
    qInstallMessageHandler(batchingHandler);
#endif
}
