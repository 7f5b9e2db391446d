// Receive pipeline benchmark: the real main window (offscreen) with a pseudo-terminal device.
//
//   bench_recvpipeline [MiB=256] [--hex] [--continuous] [--tiny N] [--flood MiB] [--paced s]
//
// Streams MiB of text lines ("t=000123 v=4.56\r\n") from a child process through the pty into
// the real worker and window, and prints the CPU cost per MiB and the RSS at the first and the
// last MiB, the worst lateness of a 10 ms timer on the GUI thread (how long the window stalls)
// and the longest single event the GUI thread handled, in its own CPU time. Then hands N one-byte
// frames straight to handleNewRecvFrame (default 10 million) and prints the RSS. Debug output is
// silenced: it is a log, not part of the work measured.
//
// --flood MiB hands that many MiB of random 4 KiB frames (of text lines with --flood-lines) to
// the window's inbox at once, as a burst that the worker has read faster than the window takes
// it, and prints how long the window takes until it has shown the newest of them and has nothing
// more to do: the share of a burst's time that comes after the last byte was read.
//
// --paced s streams text lines at 92160 B/s (921600 baud) for s seconds instead, and prints the
// CPU per thread and how many paint events each widget got per second: how often the window
// draws while lines trickle in.

#include "benchmeasure.h"
#include "recvbench.h"

#include "base/globals.h"
#include "serial/myserialportinfo.h"
#include "app/processtuning.h"
#include "common/ptypair.h"
#include "config/myconfigure.h"
#include "mainwindow/mainwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double threadCpuMs()
{
    return 1000 * bench::threadCpuSeconds();
}

// Times every event the GUI thread handles, in that thread's CPU time: the longest is what a
// window manager's ping waits for at worst, on an idle machine. The timer probe's lateness also
// counts the time the thread waited for a core, which on a busy machine says more about the
// machine than about the window.
class EventTimingApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && countPaints)
            ++paints[paintedName(receiver)];
        if (QThread::currentThread() != thread() || nested > 0) {
            ++nested;
            const bool handled = QApplication::notify(receiver, event);
            --nested;
            return handled;
        }
        ++nested;
        const double start = threadCpuMs();
        const bool handled = QApplication::notify(receiver, event);
        const double spent = threadCpuMs() - start;
        --nested;
        if (spent > longestMs) {
            longestMs = spent;
            longestType = int(event->type());
        }
        return handled;
    }

    void resetLongest()
    {
        longestMs = 0;
        longestType = 0;
    }

    double longestMs = 0;
    int longestType = 0;
    // Paint events by widget, while counted: how often the window draws under a stream.
    bool countPaints = false;
    QMap<QString, int> paints;

private:
    static QString paintedName(const QObject *receiver)
    {
        // A viewport has no name of its own; its scroll area's tells which one it is.
        const QObject *named = receiver;
        while (named && named->objectName().isEmpty() && named->parent())
            named = named->parent();
        return QString::fromLatin1(receiver->metaObject()->className()) + QLatin1Char(' ')
               + (named ? named->objectName() : QString());
    }

    thread_local static int nested;
};

thread_local int EventTimingApplication::nested = 0;

// The GUI thread's longest event and each thread's CPU since `before`.
void printThreadFigures(const EventTimingApplication &app, const QMap<QString, double> &before)
{
    std::printf("  GUI thread longest event: %.1f ms CPU (event type %d)\n", app.longestMs,
                app.longestType);
    const QMap<QString, double> after = bench::cpuSecondsByThreadName();
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        std::printf("  thread %-16s %.3f CPU s\n", qPrintable(it.key()),
                    it.value() - before.value(it.key()));
}

// A paced device: 92160 bytes/s (921600 baud) in slices every 10 ms, for `seconds`.
pid_t startPacedDevice(int masterFd, int seconds)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    const QByteArray all = bench::textLines(92160 * seconds);
    QElapsedTimer clock;
    clock.start();
    qint64 done = 0;
    while (done < all.size()) {
        const qint64 due = qMin<qint64>(all.size(), clock.elapsed() * 92160 / 1000);
        if (!bench::writeAll(masterFd, all.constData() + done, size_t(due - done)))
            _exit(1);
        done = due;
        usleep(10000);
    }
    _exit(0);
}

using bench::showWithOptions;

// The peak resident size counts from here on (Linux: the process's high-water mark is reset).
void resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

double peakResidentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// The device: writes `mib` MiB of text lines as fast as the line takes them, from its own
// process so that its work does not count as ours.
pid_t startDevice(int masterFd, int mib)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    const QByteArray block = bench::textLines(1024 * 1024);
    for (int i = 0; i < mib; ++i) {
        if (!bench::writeAll(masterFd, block.constData(), size_t(block.size())))
            _exit(1);
    }
    _exit(0);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    tuneProcess(); // as the program's main() does
    EventTimingApplication app(argc, argv);
    Q_INIT_RESOURCE(resources);
    int mib = 256;
    int pacedSeconds = 0;
    long tinyFrames = 10'000'000;
    int renderSeconds = 0;
    int floodMib = 0;
    bool floodLines = false;
    bool hex = false, continuous = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--hex")
            hex = true;
        else if (args[i] == "--continuous")
            continuous = true;
        else if (args[i] == "--tiny" && i + 1 < args.size())
            tinyFrames = args[++i].toLong();
        else if (args[i] == "--render" && i + 1 < args.size())
            renderSeconds = args[++i].toInt();
        else if (args[i] == "--paced" && i + 1 < args.size())
            pacedSeconds = args[++i].toInt();
        else if (args[i] == "--flood" && i + 1 < args.size())
            floodMib = args[++i].toInt();
        else if (args[i] == "--flood-lines")
            floodLines = true;
        else
            mib = args[i].toInt();
    }
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &msg) {
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(msg));
    });

    // Frames handed over by hand all carry the same time, noon today.
    const qint64 noon = QDateTime(QDate::currentDate(), QTime(12, 0)).toMSecsSinceEpoch();
    PtyPair pty;
    QTemporaryDir dir;
    const QString port = pty.slavePath();
    MySerialPortInfo portInfo([port] { return QList<PortEntry>{{port, "bench"}}; });
    MyConfigure config(dir.filePath("duru.cfg"));
    globalPortInfo = &portInfo;
    globalConfigure = &config;

    const double rssStart = bench::residentMiB();
    {
        MainWindow window;
        showWithOptions(window, hex, continuous);
        window.findChild<QPushButton *>("openCloseComBtn")->click();
        QElapsedTimer waitOpen;
        waitOpen.start();
        while (!window.portOpen && waitOpen.elapsed() < 30000)
            app.processEvents(QEventLoop::WaitForMoreEvents);
        if (!window.portOpen) {
            std::fprintf(stderr, "could not open %s\n", qPrintable(port));
            return 1;
        }

        // GUI responsiveness: how late a 10 ms timer fires.
        QElapsedTimer tick;
        qint64 worstLate = 0;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            if (tick.isValid()) {
                worstLate = qMax(worstLate, tick.elapsed() - 10);
                if (qEnvironmentVariableIsSet("BENCH_STALLS") && tick.elapsed() > 40)
                    std::fprintf(stderr, "stall %lld ms\n", tick.elapsed() - 10);
            }
            tick.restart();
        });
        probe.start(10);
        app.resetLongest();

        QLabel *recvCount = window.findChild<QLabel *>("recvCount");
        if (pacedSeconds > 0) {
            const QMap<QString, double> threads0 = bench::cpuSecondsByThreadName();
            const double cpu0 = bench::processCpuSeconds();
            QElapsedTimer wall;
            wall.start();
            app.paints.clear();
            app.countPaints = true;
            const pid_t device = startPacedDevice(pty.masterFd(), pacedSeconds);
            const qint64 expected = qint64(92160) * pacedSeconds;
            while (recvCount->text().toLongLong() < expected
                   && wall.elapsed() < 1000 * (pacedSeconds + 10))
                app.processEvents(QEventLoop::WaitForMoreEvents);
            int status = 0;
            waitpid(device, &status, 0);
            std::printf(
                "paced: %d s at 92160 B/s: %.3f CPU s = %.1f %% of a core; worst stall %lld ms\n",
                pacedSeconds, bench::processCpuSeconds() - cpu0,
                100.0 * (bench::processCpuSeconds() - cpu0) / (wall.elapsed() / 1000.0), worstLate);
            printThreadFigures(app, threads0);
            app.countPaints = false;
            for (auto it = app.paints.cbegin(); it != app.paints.cend(); ++it)
                std::printf("  paints/s %-40s %.1f\n", qPrintable(it.key()),
                            it.value() * 1000.0 / wall.elapsed());
            mib = 0;
        }
        if (mib > 0) {
            const qint64 total = qint64(mib) * 1024 * 1024;
            QVector<double> cpuAt(mib + 1), wallAt(mib + 1), rssAt(mib + 1);
            QElapsedTimer wall;
            wall.start();
            const QMap<QString, double> threads0 = bench::cpuSecondsByThreadName();
            cpuAt[0] = bench::processCpuSeconds();
            rssAt[0] = bench::residentMiB();
            const pid_t device = startDevice(pty.masterFd(), mib);
            int reached = 0;
            while (reached < mib) {
                app.processEvents(QEventLoop::WaitForMoreEvents);
                // Bytes taken in so far, from the frame cache: the counter label is updated with
                // the receive area, only a few times a second under a stream.
                const FrameCache &cache = window.frameCache();
                const qint64 got = qint64(cache.byteCount()
                                          - quint64(cache.size()) * FrameCache::PER_FRAME_OVERHEAD);
                while (reached < mib && got >= qint64(reached + 1) * 1024 * 1024) {
                    ++reached;
                    cpuAt[reached] = bench::processCpuSeconds();
                    wallAt[reached] = wall.elapsed() / 1000.0;
                    rssAt[reached] = bench::residentMiB();
                }
                if (wall.elapsed() > 600000)
                    break;
            }
            int status = 0;
            waitpid(device, &status, 0);
            probe.stop();
            window.flushPendingFrames();
            const qint64 got = recvCount->text().toLongLong();
            auto costMs = [&](int from, int to) { // average CPU ms per MiB over MiB from+1..to
                return (cpuAt[to] - cpuAt[from]) * 1000.0 / (to - from);
            };
            const int window8 = qMin(8, (mib - 1) / 2);
            std::printf("stream: %d MiB of text lines, %s, %s view\n", mib,
                        continuous ? "continuous" : "frame lines", hex ? "hex" : "text");
            std::printf("  received %lld of %lld bytes in %.2f s wall, %.2f CPU s (%.1f MiB/s)\n",
                        got, total, wallAt[reached], cpuAt[reached] - cpuAt[0],
                        reached / qMax(0.001, wallAt[reached]));
            // The 1st MiB also pays for starting up (fonts, first paint); the steady cost is the
            // average of the next ones, compared with the average of the last ones.
            std::printf("  CPU per MiB: 1st %.1f ms; 2nd to %dth avg %.1f ms; last %d avg %.1f ms; "
                        "%dth %.1f ms\n",
                        costMs(0, 1), window8 + 1, costMs(1, window8 + 1), window8,
                        costMs(reached - window8, reached), reached, costMs(reached - 1, reached));
            std::printf("  RSS: start %.0f MiB, at 1st MiB %.0f MiB, at last MiB %.0f MiB (cache "
                        "holds %.0f MiB)\n",
                        rssStart, rssAt[1], rssAt[reached],
                        window.frameCache().byteCount() / (1024.0 * 1024.0));
            std::printf("  GUI thread worst stall (10 ms timer lateness): %lld ms\n", worstLate);
            printThreadFigures(app, threads0);
        }
        window.findChild<QPushButton *>("openCloseComBtn")->click();
        globalMainWindow = nullptr;
    }

    if (renderSeconds > 0) {
        // The window's share of a paced stream without the worker or the clock: frames of text
        // lines as the paced device brings them (about 12 per 250 ms), each update shown and
        // painted, as fast as the window can. CPU time here is the window's alone.
        MainWindow window;
        showWithOptions(window, false, false);
        app.processEvents();
        long lineNumber = 0;
        const double cpu0 = bench::processCpuSeconds();
        for (int update = 0; update < renderSeconds * 4; ++update) {
            for (int f = 0; f < 12; ++f) {
                QByteArray frame;
                while (frame.size() < 1843)
                    frame +=
                        "t=" + QByteArray::number(qlonglong(lineNumber++)).rightJustified(6, '0')
                        + " v=4.56\r\n";
                window.handleNewRecvFrame(Frame{noon, Frame::Received, frame});
            }
            window.flushPendingFrames();
            app.processEvents();
        }
        std::printf("render: %d s of a paced stream shown in %.3f CPU s\n", renderSeconds,
                    bench::processCpuSeconds() - cpu0);
        globalMainWindow = nullptr;
    }

    if (floodMib > 0) {
        MainWindow window;
        showWithOptions(window, hex, continuous);
        app.processEvents();
        QByteArray frame(4096, Qt::Uninitialized);
        QRandomGenerator random(12345);
        FrameInbox &inbox = window.receiver().inbox();
        const QByteArray lines =
            floodLines ? bench::textLines(qint64(floodMib) * 1024 * 1024) : QByteArray();
        for (int i = 0; i < floodMib * 256; ++i) {
            if (floodLines) {
                frame = lines.mid(i * 4096, 4096);
            } else {
                random.fillRange(reinterpret_cast<quint32 *>(frame.data()), frame.size() / 4);
            }
            inbox.push(Frame{noon, Frame::Received, frame});
        }
        app.resetLongest();
        const QMap<QString, double> threads0 = bench::cpuSecondsByThreadName();
        const bench::IdleTimes t = bench::untilIdle(app, window, qint64(floodMib) * 256);
        std::printf("flood: %d MiB of 4 KiB %s frames, %s, %s view: shown in %.3f s wall, "
                    "%.3f CPU s; all taken after %.3f s wall, %.3f CPU s\n",
                    floodMib, floodLines ? "text-line" : "random",
                    continuous ? "continuous" : "frame lines", hex ? "hex" : "text", t.wall, t.cpu,
                    t.takenWall, t.takenCpu);
        printThreadFigures(app, threads0);
        globalMainWindow = nullptr;
    }

    if (tinyFrames > 0) {
        MainWindow window;
        showWithOptions(window, false, false);
        const double before = bench::residentMiB();
        resetPeakResident();
        QElapsedTimer wall;
        wall.start();
        const double cpu0 = bench::processCpuSeconds();
        for (long i = 0; i < tinyFrames; ++i) {
            window.handleNewRecvFrame(Frame{noon, Frame::Received, QByteArray(1, char(i))});
            if (i % 20000 == 0)
                app.processEvents();
        }
        app.processEvents();
        window.flushPendingFrames();
        std::printf(
            "tiny frames: %ld one-byte frames in %.1f s (%.1f CPU s): RSS %.0f MiB -> %.0f MiB, "
            "peak %.0f MiB, cache %d frames, %.0f MiB counted\n",
            tinyFrames, wall.elapsed() / 1000.0, bench::processCpuSeconds() - cpu0, before,
            bench::residentMiB(), peakResidentMiB(), window.frameCache().size(),
            window.frameCache().byteCount() / (1024.0 * 1024.0));
        globalMainWindow = nullptr;
    }
    return 0;
}
