// Streams bytes through a pseudo-terminal into a real SpWork on its own thread and prints what
// reading and frame cutting cost.
//
//   bench_serial [MiB for the burst, default 64] [seconds of paced stream, default 10]
//
// Burst: the device writes as fast as the line takes it. Paced: the device writes 92160 B/s
// (a 921600 baud line, 10 bits per byte) in 1 ms slices. The device is a child process, so the
// CPU figures of this process are the worker's and the receiving thread's alone; the worker
// thread is also timed on its own. Hang-up: last, the device goes away, and the CPU the worker
// and the whole process use in the HANG_UP_WATCH_SECONDS after that is measured (a worker that
// noticed should sleep; one that did not polls the dead line without end).

#include "benchmeasure.h"

#include "common/ptypair.h"
#include "config/myconfigure.h"
#include "serial/spwork.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>

namespace {

constexpr qint64 PACED_BYTES_PER_SECOND = 92160;
constexpr int HANG_UP_WATCH_SECONDS = 5;

double monotonicSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

[[noreturn]] void runDevice(int fd, const QByteArray &data, bool paced)
{
    if (!paced)
        _exit(bench::writeAll(fd, data.constData(), size_t(data.size())) ? 0 : 1);
    _exit(bench::writePaced(fd, data, PACED_BYTES_PER_SECOND) ? 0 : 1);
}

struct Figures
{
    double wallSeconds = 0;
    double processCpu = 0;
    double workerCpu = 0;
    double deviceCpu = 0;
    qint64 bytes = 0;
    int frames = 0;
    bool ok = false;
};

class Bench
{
public:
    Bench(SpWork *worker, int deviceFd, clockid_t workerClock)
        : worker(worker), fd(deviceFd), workerClock(workerClock)
    {
        QObject::connect(worker, &SpWork::newFrame, &receiver, [this](const Frame &frame) {
            bytes += frame.bytes.size();
            ++frames;
            if (bytes >= target)
                loop.quit();
        });
    }

    Figures run(const QByteArray &data, bool paced)
    {
        bytes = 0;
        frames = 0;
        target = data.size();
        Figures f;
        const double cpu0 = bench::processCpuSeconds(RUSAGE_SELF);
        const double child0 = bench::processCpuSeconds(RUSAGE_CHILDREN);
        const double worker0 = bench::threadCpuSeconds(workerClock);
        const double wall0 = monotonicSeconds();

        const pid_t device = fork();
        if (device == 0)
            runDevice(fd, data, paced);
        if (device < 0)
            return f;
        // Generous limit: the paced stream takes its own length, the burst a few seconds.
        QTimer::singleShot(paced ? 120000 + 1000 * data.size() / PACED_BYTES_PER_SECOND : 600000,
                           &receiver, [this] { loop.quit(); });
        loop.exec();
        int status = 0;
        waitpid(device, &status, 0);

        f.wallSeconds = monotonicSeconds() - wall0;
        f.processCpu = bench::processCpuSeconds(RUSAGE_SELF) - cpu0;
        f.workerCpu = bench::threadCpuSeconds(workerClock) - worker0;
        f.deviceCpu = bench::processCpuSeconds(RUSAGE_CHILDREN) - child0;
        f.bytes = bytes;
        f.frames = frames;
        f.ok = bytes == target && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        return f;
    }

private:
    SpWork *worker;
    int fd;
    clockid_t workerClock;
    QObject receiver;
    QEventLoop loop;
    qint64 bytes = 0;
    qint64 target = 0;
    int frames = 0;
};

void print(const char *name, const Figures &f)
{
    const double mib = double(f.bytes) / (1024 * 1024);
    std::printf("%-6s %8.2f MiB in %7.2f s: %9.2f MiB/s, %8.0f frames/s (%d frames, %.0f B avg)\n",
                name, mib, f.wallSeconds, mib / f.wallSeconds, f.frames / f.wallSeconds, f.frames,
                f.frames ? double(f.bytes) / f.frames : 0.0);
    std::printf("       CPU per MiB: worker thread %.4f s, whole process %.4f s, device %.4f s%s\n",
                f.workerCpu / mib, f.processCpu / mib, f.deviceCpu / mib,
                f.ok ? "" : "   ** INCOMPLETE: bytes missing or device failed **");
}

struct HangUpFigures
{
    bool reported = false;
    double reportedAfterMs = 0;
    double workerCpu = 0;
    double processCpu = 0;
};

HangUpFigures measureHangUp(SpWork *worker, PtyPair &pty, clockid_t workerClock)
{
    HangUpFigures f;
    QElapsedTimer since;
    QObject receiver;
    QObject::connect(worker, &SpWork::portLost, &receiver, [&] {
        f.reported = true;
        f.reportedAfterMs = double(since.nsecsElapsed()) / 1e6;
    });
    const double worker0 = bench::threadCpuSeconds(workerClock);
    const double cpu0 = bench::processCpuSeconds(RUSAGE_SELF);
    since.start();
    pty.hangUp();
    QEventLoop loop;
    QTimer::singleShot(HANG_UP_WATCH_SECONDS * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    f.workerCpu = bench::threadCpuSeconds(workerClock) - worker0;
    f.processCpu = bench::processCpuSeconds(RUSAGE_SELF) - cpu0;
    return f;
}

void print(const HangUpFigures &f)
{
    if (f.reported)
        std::printf("hangup loss reported after %.2f ms;", f.reportedAfterMs);
    else
        std::printf("hangup ** loss NOT reported **;");
    std::printf(" CPU in the %d s after: worker thread %.3f ms, whole process %.3f ms"
                " (target: under 10 ms)\n",
                HANG_UP_WATCH_SECONDS, f.workerCpu * 1e3, f.processCpu * 1e3);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Figures and Qt's diagnostic lines (stderr) appear in the order they happen.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QStringList args = app.arguments();
    const double burstMiB = args.size() > 1 ? args.at(1).toDouble() : 64;
    const double pacedSeconds = args.size() > 2 ? args.at(2).toDouble() : 10;
    if (burstMiB <= 0 || pacedSeconds <= 0) {
        std::fprintf(stderr, "usage: bench_serial [burst MiB > 0] [paced seconds > 0]\n");
        return 2;
    }

    QTemporaryDir dir;
    MyConfigure config(dir.filePath(QStringLiteral("duru.cfg")));
    PtyPair pty;
    if (!pty.isValid()) {
        std::fprintf(stderr, "openpty failed\n");
        return 1;
    }

    QThread thread;
    auto *worker = new SpWork(&config);
    worker->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
    bool opened = false;
    QEventLoop openLoop;
    QObject::connect(worker, &SpWork::openComResult, &openLoop, [&](bool ok) {
        opened = ok;
        openLoop.quit();
    });
    thread.start();
    const QString port = pty.slavePath();
    QMetaObject::invokeMethod(
        worker, [worker, port] { worker->start(port, "921600", "8", "1", "None", "None"); });
    openLoop.exec();
    if (!opened) {
        std::fprintf(stderr, "could not open %s\n", qPrintable(port));
        thread.quit();
        thread.wait();
        return 1;
    }
    pthread_t workerThread{};
    QMetaObject::invokeMethod(
        worker, [] { return pthread_self(); }, Qt::BlockingQueuedConnection, &workerThread);
    clockid_t workerClock{};
    pthread_getcpuclockid(workerThread, &workerClock);

    QRandomGenerator random(1);
    QByteArray burst(int(burstMiB * 1024 * 1024) & ~3, '\0');
    random.fillRange(reinterpret_cast<quint32 *>(burst.data()), burst.size() / 4);
    QByteArray paced = burst.left(int(PACED_BYTES_PER_SECOND * pacedSeconds));
    if (paced.size() < PACED_BYTES_PER_SECOND * pacedSeconds) {
        paced = QByteArray(int(PACED_BYTES_PER_SECOND * pacedSeconds), 'p');
    }

    std::printf("bench_serial: pseudo-terminal %s, frame-split interval %u ms\n", qPrintable(port),
                config.splitterInterval);
    Bench bench(worker, pty.masterFd(), workerClock);
    const Figures burstFigures = bench.run(burst, false);
    print("burst", burstFigures);
    const Figures pacedFigures = bench.run(paced, true);
    print("paced", pacedFigures);
    const HangUpFigures hangUp = measureHangUp(worker, pty, workerClock);
    print(hangUp);

    QMetaObject::invokeMethod(worker, &SpWork::closeSp);
    thread.quit();
    thread.wait();
    return burstFigures.ok && pacedFigures.ok && hangUp.reported ? 0 : 1;
}
