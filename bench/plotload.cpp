// Plot benchmark: what the plot window "波形显示" costs under a stream of readings, offscreen.
//
//   bench_plot [--parse MiB] [--alone S] [--paced S] [--burst MiB] [--reps N]   (0 skips a part)
//
// Readings are lines of 16 name=value pairs ("ch01=12.345 ch02=-3.210 ..."), so each line is a
// point of each of 16 series.
//
// --parse MiB (default 64): the plot's reading alone, no window: MiB of such lines, and of the
//   peer harness' text lines ("t=000123 v=4.56"), handed to the plot's data in frames of about
//   1 KiB as the serial worker cuts a stream. Prints the CPU per MiB and per value.
// --alone S (default 20): the plot window by itself, shown, fed 16 series at 1,000 points a
//   second each (a frame of ten lines every 10 ms) for S seconds. Prints the CPU its thread
//   used, as a share of one core, and how often it drew.
// --paced S (default 20): the same readings from a device on a pseudo-terminal through the real
//   worker and main window, first with the plot closed, then shown. Prints the window thread's
//   CPU for both; the difference is what the plot costs there.
// --burst MiB (default 64): MiB of such lines as fast as the line takes them, N times (default
//   3) with the plot closed and with it open, interleaved. Prints the window thread's CPU and
//   the time until everything was taken in, and how much slower the open runs were.
//
// CPU is the thread's own run time (CLOCK_THREAD_CPUTIME_ID), not wall time: the machine may be
// busy with other work. Debug output is silenced: it is a log, not part of the work measured.

#include "benchmeasure.h"

#include "base/globals.h"
#include "serial/myserialportinfo.h"
#include "app/processtuning.h"
#include "common/ptypair.h"
#include "config/myconfigure.h"
#include "mainwindow/mainwindow.h"
#include "plotui/plotcanvas.h"
#include "plot/plotdata.h"
#include "plotui/plotform.h"
#include "serial/frame.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int SERIES = 16;
constexpr int LINES_PER_SECOND = 1000;
constexpr int TICK_MS = 10;
// The main window hands the frames that arrived meanwhile over in one go, at most this often.
constexpr int HANDOVER_MS = 40;

// The plot reads frames on its own thread.
double readerCpuSeconds()
{
    return bench::cpuSecondsByThreadName().value(QStringLiteral("PlotReader"));
}

// One line of readings: slow waves of different periods and sizes, with a little noise, so the
// curves move as a sensor's would and the drawing is not a flat line.
QByteArray readingLine(long n)
{
    QByteArray line;
    for (int s = 0; s < SERIES; ++s) {
        const double value =
            (s + 1) * 10 * std::sin(double(n) / (300 + 37 * s)) + double((n * (s + 3)) % 17) * 0.05;
        line += "ch" + QByteArray::number(s + 1).rightJustified(2, '0') + '='
                + QByteArray::number(value, 'f', 3) + (s + 1 < SERIES ? " " : "\r\n");
    }
    return line;
}

// Lines enough for `bytes`, whole lines only.
QByteArray readingBlock(qint64 bytes, long *lines)
{
    QByteArray block;
    long n = 0;
    for (;;) {
        const QByteArray line = readingLine(n);
        if (block.size() + line.size() > bytes)
            break;
        block += line;
        ++n;
    }
    if (lines)
        *lines = n;
    return block;
}

// Devices run in a process of their own, so that their work does not count as ours.
pid_t startPacedDevice(int masterFd, int seconds)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    std::vector<QByteArray> lines;
    for (long n = 0; n < long(LINES_PER_SECOND) * seconds; ++n)
        lines.push_back(readingLine(n));
    QElapsedTimer clock;
    clock.start();
    size_t sent = 0;
    while (sent < lines.size()) {
        const size_t due =
            std::min(lines.size(), size_t(clock.elapsed() * LINES_PER_SECOND / 1000));
        QByteArray slice;
        for (; sent < due; ++sent)
            slice += lines[sent];
        if (!bench::writeAll(masterFd, slice.constData(), size_t(slice.size())))
            _exit(1);
        usleep(TICK_MS * 1000);
    }
    _exit(0);
}

pid_t startBurstDevice(int masterFd, int mib)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    const QByteArray block = readingBlock(1024 * 1024, nullptr);
    for (int i = 0; i < mib; ++i) {
        if (!bench::writeAll(masterFd, block.constData(), size_t(block.size())))
            _exit(1);
    }
    _exit(0);
}

qint64 bytesTaken(const MainWindow &window)
{
    const FrameCache &cache = window.frameCache();
    return qint64(cache.byteCount() - quint64(cache.size()) * FrameCache::PER_FRAME_OVERHEAD);
}

// Counts the drawings of the plot's canvas and the CPU they take: the filter delivers the paint
// event itself, between two readings of the thread's clock.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    double cpu = 0;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        ++paints;
        const double before = bench::threadCpuSeconds();
        watched->event(event);
        cpu += bench::threadCpuSeconds() - before;
        return true;
    }
};

// Frames of whole lines, about as large as the serial worker cuts a fast stream into.
std::vector<QByteArray> framesOf(const QByteArray &text)
{
    std::vector<QByteArray> frames;
    for (qint64 at = 0; at < text.size(); at += 1024)
        frames.push_back(text.mid(int(at), 1024));
    return frames;
}

void runParse(int mib)
{
    QByteArray harnessLines;
    for (long n = 0; harnessLines.size() < 1024 * 1024; ++n)
        harnessLines += "t=" + QByteArray::number(qlonglong(n % 1000000)).rightJustified(6, '0')
                        + " v=4.56\r\n";
    const struct
    {
        const char *name;
        QByteArray block;
        int valuesPerLine;
        int lineSize;
    } kinds[] = {
        {"16 series", readingBlock(1024 * 1024, nullptr), SERIES, int(readingLine(0).size())},
        {"harness text", harnessLines, 2, 17},
    };
    for (const auto &kind : kinds) {
        const std::vector<QByteArray> frames = framesOf(kind.block);
        PlotData data;
        const qint64 now = frameTimeNow();
        const double cpu0 = bench::threadCpuSeconds();
        for (int i = 0; i < mib; ++i) {
            for (const QByteArray &frame : frames)
                data.addFrame(Frame{now, Frame::Received, frame}, true);
        }
        const double cpu = bench::threadCpuSeconds() - cpu0;
        const double values = double(kind.block.size()) * mib / kind.lineSize * kind.valuesPerLine;
        std::printf("parse: %d MiB of %s lines: %.3f CPU s = %.1f ms per MiB, %.1f ns per value; "
                    "%lld points in series 1\n",
                    mib, kind.name, cpu, 1000 * cpu / mib, 1e9 * cpu / values,
                    data.points(0).size());
    }
}

void runAlone(QApplication &app, int seconds)
{
    PlotForm form(1.0f);
    form.resize(640, 400);
    form.show();
    app.processEvents();
    PaintCounter counter;
    form.findChild<PlotCanvas *>()->installEventFilter(&counter);
    // Frames made beforehand: the feeding itself should cost next to nothing.
    std::vector<QByteArray> frames;
    const int linesPerFrame = LINES_PER_SECOND * TICK_MS / 1000;
    for (long n = 0; n < 4000; n += linesPerFrame) {
        QByteArray frame;
        for (int i = 0; i < linesPerFrame; ++i)
            frame += readingLine(n + i);
        frames.push_back(frame);
    }
    size_t next = 0;
    QTimer feed;
    feed.setTimerType(Qt::PreciseTimer);
    QObject::connect(&feed, &QTimer::timeout, [&] {
        const qint64 now = frameTimeNow();
        for (int i = 0; i < HANDOVER_MS / TICK_MS; ++i)
            form.addFrame(Frame{now, Frame::Received, frames[next++ % frames.size()]}, true);
    });
    const double cpu0 = bench::threadCpuSeconds();
    const double reader0 = readerCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    feed.start(HANDOVER_MS);
    QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, &app, &QCoreApplication::quit);
    app.exec();
    const double cpu = bench::threadCpuSeconds() - cpu0;
    const double reader = readerCpuSeconds() - reader0;
    const double elapsed = wall.elapsed() / 1000.0;
    form.catchUp();
    std::printf("alone: plot shown, %d series x %d points/s for %.1f s: window thread %.3f CPU s "
                "= %.2f %% of a core; %d drawings (%.1f a second, %.2f ms CPU each); reader "
                "thread %.3f CPU s = %.2f %% of a core; %lld points in series 1\n",
                SERIES, LINES_PER_SECOND, elapsed, cpu, 100 * cpu / elapsed, counter.paints,
                counter.paints / elapsed, 1000 * counter.cpu / std::max(1, counter.paints), reader,
                100 * reader / elapsed, form.plotData().points(0).size());
}

struct Fixture
{
    PtyPair pty;
    QTemporaryDir dir;
    std::unique_ptr<MySerialPortInfo> portInfo;
    std::unique_ptr<MyConfigure> config;
    Fixture()
    {
        const QString port = pty.slavePath();
        portInfo = std::make_unique<MySerialPortInfo>([port] {
            return QList<PortEntry>{{port, "bench"}};
        });
        config = std::make_unique<MyConfigure>(dir.filePath("duru.cfg"));
        globalPortInfo = portInfo.get();
        globalConfigure = config.get();
    }
};

bool openPort(MainWindow &window)
{
    window.findChild<QPushButton *>("openCloseComBtn")->click();
    return bench::waitUntil([&] { return window.portOpen; }, 5000);
}

// Runs the device until the window has taken `bytes`; returns the window thread's CPU seconds
// and the wall seconds it took.
struct StreamCost
{
    double cpu = 0;  // the window thread's
    double wall = 0; // until everything was taken in
    int paints = 0;  // of the plot
    double paintCpu = 0;
    double readerCpu = 0;  // the plot's reader thread
    double catchUp = 0;    // seconds the window waited for the reader at the end
    qint64 worstStall = 0; // ms: the worst lateness of a 10 ms timer on the window thread
    qint64 plotPoints = 0; // in series 1
};

StreamCost stream(Fixture &f, bool plotShown, qint64 bytes,
                  const std::function<pid_t(int)> &startDevice)
{
    MainWindow window;
    globalMainWindow = &window;
    window.show();
    PaintCounter counter;
    if (plotShown) {
        window.showPlotWindow();
        window.findChild<PlotCanvas *>()->installEventFilter(&counter);
    }
    if (!openPort(window)) {
        std::fprintf(stderr, "could not open %s\n", qPrintable(f.pty.slavePath()));
        std::exit(1);
    }
    // The windows are shown and painted for the first time before anything is measured.
    bench::runEventsFor(500);
    // How long the window stops answering: how late a 10 ms timer fires.
    QElapsedTimer tick;
    qint64 worstStall = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (tick.isValid()) {
            worstStall = std::max(worstStall, tick.elapsed() - 10);
            if (qEnvironmentVariableIsSet("BENCH_STALLS") && tick.elapsed() > 40)
                std::fprintf(stderr, "stall %lld ms\n", tick.elapsed() - 10);
        }
        tick.restart();
    });
    probe.start(10);
    const double cpu0 = bench::threadCpuSeconds();
    const double reader0 = readerCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    const pid_t device = startDevice(f.pty.masterFd());
    bench::waitUntil([&] { return bytesTaken(window) >= bytes; }, 600000);
    window.flushPendingFrames();
    probe.stop();
    StreamCost cost;
    cost.worstStall = worstStall;
    cost.cpu = bench::threadCpuSeconds() - cpu0;
    cost.wall = wall.elapsed() / 1000.0;
    cost.paints = counter.paints;
    cost.paintCpu = counter.cpu;
    int status = 0;
    waitpid(device, &status, 0);
    PlotForm *plot = window.findChild<PlotForm *>();
    if (plot) {
        // What the reader still had to read once the window had taken everything in.
        QElapsedTimer behind;
        behind.start();
        plot->catchUp();
        cost.catchUp = behind.elapsed() / 1000.0;
        cost.readerCpu = readerCpuSeconds() - reader0;
        if (plot->plotData().seriesCount() > 0)
            cost.plotPoints = plot->plotData().points(0).size();
    }
    window.findChild<QPushButton *>("openCloseComBtn")->click();
    globalMainWindow = nullptr;
    return cost;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void runPaced(Fixture &f, int seconds, int reps)
{
    long lines = long(LINES_PER_SECOND) * seconds;
    qint64 bytes = 0;
    for (long n = 0; n < lines; ++n)
        bytes += readingLine(n).size();
    std::vector<double> share[2], paint, reader;
    for (int rep = 0; rep < reps; ++rep) {
        for (const bool shown : {false, true}) {
            if (qEnvironmentVariableIsSet("BENCH_PLOT_ONLY")
                && qgetenv("BENCH_PLOT_ONLY") != (shown ? "shown" : "closed"))
                continue;
            const StreamCost cost = stream(
                f, shown, bytes, [seconds](int fd) { return startPacedDevice(fd, seconds); });
            share[shown].push_back(100 * cost.cpu / cost.wall);
            std::printf("paced %d: %d series x %d points/s for %.1f s through the window, plot "
                        "%s: window thread %.3f CPU s = %.2f %% of a core",
                        rep + 1, SERIES, LINES_PER_SECOND, cost.wall, shown ? "shown " : "closed",
                        cost.cpu, 100 * cost.cpu / cost.wall);
            if (shown) {
                paint.push_back(100 * cost.paintCpu / cost.wall);
                reader.push_back(100 * cost.readerCpu / cost.wall);
                std::printf("; the plot drew %d times (%.1f a second) in %.3f CPU s = %.2f %% of "
                            "a core; its reader thread %.3f CPU s = %.2f %% of a core; %lld "
                            "points in series 1",
                            cost.paints, cost.paints / cost.wall, cost.paintCpu, paint.back(),
                            cost.readerCpu, reader.back(), cost.plotPoints);
            }
            std::printf("\n");
        }
    }
    std::printf("paced medians: window thread %.2f %% of a core with the plot closed, %.2f %% "
                "shown, of which drawing the plot %.2f %%; the plot's reader thread %.2f %%\n",
                median(share[0]), median(share[1]), median(paint), median(reader));
}

void runBurst(Fixture &f, int mib, int reps)
{
    const qint64 bytes = readingBlock(1024 * 1024, nullptr).size() * qint64(mib);
    std::vector<double> cpu[2], wall[2];
    qint64 points = 0;
    for (int rep = 0; rep < reps; ++rep) {
        for (const bool open : {false, true}) {
            const StreamCost cost =
                stream(f, open, bytes, [mib](int fd) { return startBurstDevice(fd, mib); });
            cpu[open].push_back(cost.cpu);
            wall[open].push_back(cost.wall);
            points = std::max(points, cost.plotPoints);
            std::printf("burst %d: %d MiB of readings, plot %s: window thread %.3f CPU s, taken "
                        "in within %.2f s, worst stall %lld ms",
                        rep + 1, mib, open ? "open  " : "closed", cost.cpu, cost.wall,
                        cost.worstStall);
            if (open)
                std::printf(" (%d drawings, %.3f CPU s; reader thread %.3f CPU s, %.2f s more to "
                            "read the rest)",
                            cost.paints, cost.paintCpu, cost.readerCpu, cost.catchUp);
            std::printf("\n");
        }
    }
    const double c0 = median(cpu[0]), c1 = median(cpu[1]);
    const double w0 = median(wall[0]), w1 = median(wall[1]);
    std::printf("burst medians: plot closed %.3f CPU s / %.2f s, open %.3f CPU s / %.2f s: the "
                "open plot costs the window thread %+.1f %% CPU, %+.1f %% time (%lld points "
                "in series 1)\n",
                c0, w0, c1, w1, 100 * (c1 - c0) / c0, 100 * (w1 - w0) / w0, points);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    tuneProcess(); // as the program's main() does
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(resources);
    int parse = 64, alone = 20, paced = 20, burst = 64, reps = 3;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const int value = args[i + 1].toInt();
        if (args[i] == "--parse")
            parse = value;
        else if (args[i] == "--alone")
            alone = value;
        else if (args[i] == "--paced")
            paced = value;
        else if (args[i] == "--burst")
            burst = value;
        else if (args[i] == "--reps")
            reps = std::max(1, value);
    }
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &msg) {
        if (type != QtDebugMsg && !msg.contains(QLatin1String("This plugin does not support")))
            std::fprintf(stderr, "%s\n", qPrintable(msg));
    });

    if (parse > 0)
        runParse(parse);
    if (alone > 0)
        runAlone(app, alone);
    Fixture f;
    if (paced > 0)
        runPaced(f, paced, reps);
    if (burst > 0)
        runBurst(f, burst, reps);
    return 0;
}
