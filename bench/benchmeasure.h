#pragma once

// What the benchmark programs measure with: CPU time of the process, of a thread and of each
// named thread, the resident memory, and the device side's text and write loop.

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

namespace bench {

/** User and system CPU seconds of this process (RUSAGE_SELF) or of its waited-for children. */
inline double processCpuSeconds(int who = RUSAGE_SELF)
{
    rusage u{};
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec)
           + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

/** CPU seconds of the calling thread, or of the thread whose clock this is. */
inline double threadCpuSeconds(clockid_t clock = CLOCK_THREAD_CPUTIME_ID)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

/**
 * CPU seconds of each thread of this process, by thread name. Taken from the scheduler's run
 * time in nanoseconds: the tick-based counters in /proc/.../stat are too coarse for a thread that
 * runs a few microseconds a hundred times a second.
 */
inline QMap<QString, double> cpuSecondsByThreadName()
{
    QMap<QString, double> out;
    for (const QString &tid :
         QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm("/proc/self/task/" + tid + "/comm");
        QFile schedstat("/proc/self/task/" + tid + "/schedstat");
        if (!comm.open(QIODevice::ReadOnly) || !schedstat.open(QIODevice::ReadOnly))
            continue;
        const QString name = QString::fromLatin1(comm.readAll().trimmed());
        out[name] += schedstat.readAll().split(' ').value(0).toDouble() / 1e9;
    }
    return out;
}

inline double residentMiB()
{
    FILE *f = std::fopen("/proc/self/statm", "r");
    long pages = 0, resident = 0;
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

/**
 * Writes all of it, waiting out a full line; false when the line fails. Meant for a forked
 * device process: plain system calls, no allocation.
 */
inline bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

/** size bytes of the peer harness's text lines, "t=000123 v=4.56\r\n", the last one cut short. */
inline QByteArray textLines(qint64 size)
{
    QByteArray block;
    block.reserve(int(size) + 32);
    for (int n = 0; block.size() < size; ++n)
        block += QByteArray("t=") + QByteArray::number(n % 1000000).rightJustified(6, '0')
                 + " v=4.56\r\n";
    block.truncate(int(size));
    return block;
}

/**
 * Writes data at bytesPerSecond in 1 ms slices; false when the line fails. Each slice writes what
 * the rate allows up to that moment, so late wake-ups are caught up instead of lowering the rate.
 * Meant for a forked device process.
 */
inline bool writePaced(int fd, const QByteArray &data, qint64 bytesPerSecond)
{
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    qint64 sent = 0;
    for (long slice = 1; sent < data.size(); ++slice) {
        next.tv_nsec += 1000000L;
        if (next.tv_nsec >= 1000000000L) {
            next.tv_nsec -= 1000000000L;
            ++next.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        const qint64 due = qMin<qint64>(data.size(), bytesPerSecond * slice / 1000);
        if (!writeAll(fd, data.constData() + sent, size_t(due - sent)))
            return false;
        sent = due;
    }
    return true;
}

/**
 * Runs the event loop until done() holds or timeoutMs have passed, asking every pollMs; true when
 * done. The thread sleeps in between. (QCoreApplication::processEvents(flags, maxtime) drops
 * WaitForMoreEvents and so spins a core, which a figure would then count as the program's.)
 */
inline bool waitUntil(const std::function<bool()> &done, int timeoutMs, int pollMs = 5)
{
    if (done())
        return true;
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer ask;
    QObject::connect(&ask, &QTimer::timeout, &loop, [&] {
        if (done() || clock.elapsed() >= timeoutMs)
            loop.quit();
    });
    ask.start(pollMs);
    loop.exec();
    return done();
}

/** Runs the event loop for ms milliseconds, sleeping while nothing happens. */
inline void runEventsFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace bench
