#pragma once

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

/**
 * Bytes that this process's threads named threadName have read with read() so far (the
 * system's own count, from /proc), or -1 when none is running. Lets a test wait until a reading
 * thread has really taken the bytes a device sent: the terminal's own buffer says nothing
 * while the system is still moving the bytes into it.
 */
inline qint64 bytesReadByThreads(const QByteArray &threadName)
{
    qint64 total = -1;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != threadName)
            continue;
        QFile io(tasks.filePath(task + QStringLiteral("/io")));
        if (!io.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : io.readAll().split('\n')) {
            if (line.startsWith("rchar:"))
                total = qMax<qint64>(total, 0) + line.mid(6).trimmed().toLongLong();
        }
    }
    return total;
}

/** Waits until threadName's threads have read at least count bytes more than before. */
inline bool waitForThreadReads(const QByteArray &threadName, qint64 before, qint64 count,
                               int timeoutMs = 5000)
{
    QElapsedTimer waited;
    waited.start();
    while (bytesReadByThreads(threadName) - before < count) {
        if (waited.elapsed() > timeoutMs)
            return false;
        QThread::usleep(200);
    }
    return true;
}
