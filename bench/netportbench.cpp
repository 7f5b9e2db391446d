// Network ports through the real main window (offscreen): a burst from a local TCP server into
// the receive view beside a bare reader of the same kind of socket, and a remote serial port at
// 921600 baud paced beside a local serial port (a pseudo-terminal) at the same rate.
//
//   bench_netport [MiB for the burst, default 64] [rounds, default 3] [paced seconds, default 10]
//
// Burst: socat sends a file of text lines to every client that connects. Each round reads it
// once with `socat -u TCP:... /dev/null`, then once through the window (open by the button, the
// connection ends when the file is sent); the figures are the wall-clock time from the start until
// the receive view has taken in the last byte and has nothing left to show (the window idle), and
// the CPU: the bare reader's child process, and this whole process for the window (its worker,
// its GUI thread).
//
// Paced: a child process writes 92160 B/s (921600 baud, 10 bits a byte) into a pseudo-terminal in
// 1 ms slices; the window reads it as a serial port and through ser2net's RFC 2217 accepter in
// front of the same kind of terminal, in turns, once each per round, and the medians are
// compared. The CPU is this process's alone (ser2net's is the server's, as it would be on another
// machine).

#include "benchmeasure.h"

#include "app/processtuning.h"
#include "base/globals.h"
#include "common/ptypair.h"
#include "config/myconfigure.h"
#include "mainwindow/mainwindow.h"
#include "net/netservers.h"
#include "serial/myserialportinfo.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <sys/wait.h>

namespace {

constexpr qint64 PACED_BYTES_PER_SECOND = 92160;

double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

/** Bytes the receive view has taken in, from the frame cache (the counter lags behind). */
qint64 takenIn(const MainWindow &window)
{
    const FrameCache &cache = window.frameCache();
    return qint64(cache.byteCount() - quint64(cache.size()) * FrameCache::PER_FRAME_OVERHEAD);
}

/**
 * Runs the window until it has taken in total bytes and shown them: nothing is left due in its
 * receive pipeline. The window shows them at its own pace, as it would for a user; forcing an
 * update at every look would show a stream far more often than the window does.
 */
bool untilShown(MainWindow &window, qint64 total, int timeoutMs)
{
    return bench::waitUntil(
        [&] { return takenIn(window) >= total && window.receiver().nextWakeAt() < 0; }, timeoutMs);
}

void selectAndOpen(MainWindow &window, const QString &entry)
{
    auto *box = window.findChild<QComboBox *>("comPortComboBox");
    if (box->findText(entry) < 0)
        window.openPortAtStart(entry); // offers it for the run, and opens it
    else {
        box->setCurrentIndex(box->findText(entry));
        window.findChild<QPushButton *>("openCloseComBtn")->click();
    }
}

void closePort(MainWindow &window)
{
    if (window.portOpen || window.session().isReconnecting())
        window.findChild<QPushButton *>("openCloseComBtn")->click();
    window.findChild<QPushButton *>("recvClearBtn")->click();
}

/**
 * CPU seconds between two readings: this (the window's) thread, every other thread of the
 * process together (a worker whose connection ended has stopped by then and can no longer be
 * named), then each thread still there by name, busiest first.
 */
QString threadShares(double processBefore, double mainBefore, const QMap<QString, double> &before,
                     const QMap<QString, double> &after)
{
    const double main = bench::threadCpuSeconds() - mainBefore;
    const double others = bench::processCpuSeconds() - processBefore - main;
    QVector<QPair<double, QString>> spent;
    for (auto it = after.begin(); it != after.end(); ++it) {
        const double s = it.value() - before.value(it.key());
        if (s >= 0.001)
            spent.append({s, it.key()});
    }
    std::sort(spent.begin(), spent.end(), [](const auto &a, const auto &b) { return a > b; });
    QStringList parts;
    for (const auto &p : spent)
        parts << QString("%1 %2").arg(p.second).arg(p.first, 0, 'f', 3);
    return QString("main thread %1, other threads %2 (live: %3)")
        .arg(main, 0, 'f', 3)
        .arg(others, 0, 'f', 3)
        .arg(parts.join(", "));
}

/** Seconds until the window took in total bytes, or -1; threads: CPU s per thread. */
double readThroughWindow(MainWindow &window, const QString &entry, qint64 total, double *cpu,
                         QString *threads)
{
    window.findChild<QPushButton *>("recvClearBtn")->click();
    const QMap<QString, double> threads0 = bench::cpuSecondsByThreadName();
    const double main0 = bench::threadCpuSeconds();
    const double cpu0 = bench::processCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    selectAndOpen(window, entry);
    bench::waitUntil([&] { return takenIn(window) >= total; }, 300000);
    const double takenAt = clock.nsecsElapsed() / 1e9;
    const bool ok = untilShown(window, total, 300000);
    const double seconds = clock.nsecsElapsed() / 1e9;
    *cpu = bench::processCpuSeconds() - cpu0;
    *threads = threadShares(cpu0, main0, threads0, bench::cpuSecondsByThreadName())
               + QString("; %1 frames, all taken in after %2 s")
                     .arg(window.frameCache().size())
                     .arg(takenAt, 0, 'f', 3);
    closePort(window);
    return ok ? seconds : -1;
}

double readBare(quint16 port, double *cpu)
{
    const double cpu0 = bench::processCpuSeconds(RUSAGE_CHILDREN);
    QProcess socat;
    QElapsedTimer clock;
    clock.start();
    socat.start("socat", {"-u", QString("TCP:127.0.0.1:%1").arg(port), "/dev/null"});
    if (!socat.waitForFinished(300000) || socat.exitCode() != 0)
        return -1;
    const double seconds = clock.nsecsElapsed() / 1e9;
    *cpu = bench::processCpuSeconds(RUSAGE_CHILDREN) - cpu0;
    return seconds;
}

pid_t startPacedDevice(int fd, qint64 total)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    _exit(bench::writePaced(fd, bench::textLines(total), PACED_BYTES_PER_SECOND) ? 0 : 1);
}

pid_t startBurstDevice(int fd, const QString &file)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        _exit(1);
    const QByteArray data = in.readAll();
    _exit(bench::writeAll(fd, data.constData(), size_t(data.size())) ? 0 : 1);
}

/** The same burst from a serial port (a pseudo-terminal) into the same view, for reference. */
double readSerialBurst(MainWindow &window, const QString &entry, PtyPair &device,
                       const QString &file, qint64 total, double *cpu, QString *threads)
{
    window.findChild<QPushButton *>("recvClearBtn")->click();
    selectAndOpen(window, entry);
    if (!bench::waitUntil([&] { return window.portOpen; }, 15000))
        return -1;
    const QMap<QString, double> threads0 = bench::cpuSecondsByThreadName();
    const double main0 = bench::threadCpuSeconds();
    const double cpu0 = bench::processCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    const pid_t child = startBurstDevice(device.masterFd(), file);
    const bool ok = untilShown(window, total, 300000);
    const double seconds = clock.nsecsElapsed() / 1e9;
    *cpu = bench::processCpuSeconds() - cpu0;
    *threads = threadShares(cpu0, main0, threads0, bench::cpuSecondsByThreadName())
               + QString("; %1 frames").arg(window.frameCache().size());
    int status = 0;
    waitpid(child, &status, 0);
    closePort(window);
    return ok ? seconds : -1;
}

struct Paced
{
    double cpu = -1;
    double wall = 0;
    qint64 bytes = 0;
};

Paced readPaced(MainWindow &window, const QString &entry, PtyPair &device, int seconds)
{
    Paced p;
    selectAndOpen(window, entry);
    if (!bench::waitUntil([&] { return window.portOpen; }, 15000))
        return p;
    const qint64 total = PACED_BYTES_PER_SECOND * seconds;
    const double cpu0 = bench::processCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    const pid_t child = startPacedDevice(device.masterFd(), total);
    untilShown(window, total, 1000 * (seconds + 30));
    p.wall = clock.nsecsElapsed() / 1e9;
    p.cpu = bench::processCpuSeconds() - cpu0;
    p.bytes = takenIn(window);
    int status = 0;
    waitpid(child, &status, 0);
    closePort(window);
    return p;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    tuneProcess(); // as the program's main() does
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(resources);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QStringList args = app.arguments();
    const qint64 mib = args.size() > 1 ? args.at(1).toLongLong() : 64;
    const int rounds = args.size() > 2 ? args.at(2).toInt() : 3;
    const int pacedSeconds = args.size() > 3 ? args.at(3).toInt() : 10;
    if (mib <= 0 || rounds <= 0 || pacedSeconds <= 0) {
        std::fprintf(stderr, "usage: bench_netport [MiB > 0] [rounds > 0] [paced seconds > 0]\n");
        return 2;
    }
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &msg) {
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(msg));
    });

    QTemporaryDir dir;
    const qint64 total = mib << 20;
    QFile burst(dir.filePath("burst"));
    if (!burst.open(QIODevice::WriteOnly) || burst.write(bench::textLines(total)) != total)
        return 1;
    burst.close();
    const quint16 port = freePort();
    ServerProcess server;
    if (!server.start("socat",
                      {"-U", QString("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr,fork").arg(port),
                       QString("OPEN:%1,rdonly").arg(burst.fileName())},
                      port))
        return 1;

    PtyPair serialDevice;
    const QString serialPort = serialDevice.slavePath();
    MySerialPortInfo portInfo([serialPort] { return QList<PortEntry>{{serialPort, "bench"}}; });
    MyConfigure config(dir.filePath("duru.cfg"));
    // A server that ends the burst must not be called back for another.
    config.setAutoReconnect(false);
    globalPortInfo = &portInfo;
    globalConfigure = &config;
    MainWindow window;
    globalMainWindow = &window;
    window.show();

    const QString entry = QString("tcp://127.0.0.1:%1").arg(port);
    std::printf("burst: %lld MiB of text lines from socat on 127.0.0.1 into the receive view, "
                "%d rounds\n",
                mib, rounds);
    std::printf("%-6s %10s %12s %10s %12s %8s\n", "round", "bare s", "bare cpu s", "window s",
                "window cpu s", "ratio");
    QVector<double> bare, view, viewCpu, bareCpu;
    for (int r = 1; r <= rounds; ++r) {
        double bc = 0, vc = 0;
        QString threads;
        const double b = readBare(port, &bc);
        const double v = readThroughWindow(window, entry, total, &vc, &threads);
        if (b < 0 || v < 0) {
            std::fprintf(stderr, "round %d failed (bare %.3f, window %.3f)\n", r, b, v);
            return 1;
        }
        bare << b;
        bareCpu << bc;
        view << v;
        viewCpu << vc;
        std::printf("%-6d %10.3f %12.3f %10.3f %12.3f %8.2f\n", r, b, bc, v, vc, v / b);
        std::printf("       window CPU s by thread: %s\n", qPrintable(threads));
    }
    std::printf("median: bare reader %.3f s (%.0f MiB/s, %.3f CPU s), window %.3f s (%.0f MiB/s, "
                "%.3f CPU s), window / bare %.2f (target <= 1.5)\n",
                median(bare), mib / median(bare), median(bareCpu), median(view), mib / median(view),
                median(viewCpu), median(view) / median(bare));

    double serialCpu = 0;
    QString serialThreads;
    const double serialBurst =
        readSerialBurst(window, serialDevice.slavePath() + "-bench", serialDevice, burst.fileName(),
                        total, &serialCpu, &serialThreads);
    std::printf("for reference, the same burst from a serial port (pty) into the view: %.3f s, "
                "%.3f CPU s (%s)\n",
                serialBurst, serialCpu, qPrintable(serialThreads));
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) > 0)
        std::printf("load average now %.1f on %d cores\n", load[0], QThread::idealThreadCount());

    // Paced: the same window, a serial port and a remote one at the same rate, in turns, as many
    // rounds as the burst had: a single run's CPU swings with the machine's state.
    RemotePort remote;
    if (!remote.start("ser2net")) {
        std::fprintf(stderr, "ser2net did not start\n");
        return 1;
    }
    const auto printPaced = [&](int round, const char *name, const Paced &p) {
        std::printf("paced %d %-22s %lld of %lld bytes in %.2f s: %.3f CPU s = %.2f %% of a core\n",
                    round, name, p.bytes, PACED_BYTES_PER_SECOND * pacedSeconds, p.wall, p.cpu,
                    100 * p.cpu / qMax(0.001, p.wall));
    };
    QVector<double> pacedSerialCpu, pacedRemoteCpu;
    for (int r = 1; r <= rounds; ++r) {
        window.findChild<QComboBox *>("baudrateComboBox")->setCurrentText("921600");
        const Paced serial =
            readPaced(window, serialDevice.slavePath() + "-bench", serialDevice, pacedSeconds);
        const Paced rfc2217 = readPaced(window, QString("rfc2217://127.0.0.1:%1").arg(remote.port),
                                        remote.pty, pacedSeconds);
        printPaced(r, "serial port (pty)", serial);
        printPaced(r, "RFC 2217 (ser2net)", rfc2217);
        pacedSerialCpu << serial.cpu;
        pacedRemoteCpu << rfc2217.cpu;
    }
    std::printf("paced median: serial %.3f CPU s, RFC 2217 %.3f CPU s, RFC 2217 / serial CPU %.2f "
                "(target <= 1.2)\n",
                median(pacedSerialCpu), median(pacedRemoteCpu),
                median(pacedRemoteCpu) / median(pacedSerialCpu));
    globalMainWindow = nullptr;
    return 0;
}
