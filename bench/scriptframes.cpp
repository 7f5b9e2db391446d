// bench_script: a script's onFrame handler fed 10,000 frames a second for 30 s.
//
// The frames take the program's own way: a thread hands them to the main window's receive
// pipeline as the serial worker does (its inbox), the pipeline caches them, writes them to the
// receive file and shows them in the receive area (offscreen), and the session hands each to the
// script on the script window's port. Each frame is a line of a sensor reading; the handler
// parses it. Printed: the frames sent, handled and dropped, the CPU share of the script's thread,
// of the window's thread and of the whole process, the worst delay from a frame's arrival (its
// hand-over to the pipeline) to its handler, and from its arrival at the script host to its
// handler, how late a 10 ms timer on the window's thread fired at worst, and the frames the
// receive area's cache and the receive file hold at the end.
//     bench_script [--rate FRAMES_PER_SECOND] [--seconds N] [--empty] [--bare]
// --bare feeds the script host alone, straight from a port of its own: the host's own share.

#include "benchmeasure.h"

#include "base/globals.h"
#include "config/myconfigure.h"
#include "mainwindow/mainwindow.h"
#include "script/scripthost.h"
#include "script/scriptport.h"
#include "serial/myserialportinfo.h"
#include "sessionscript/sessionscriptport.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>
#include <cstdio>

namespace {

// The bare frame source: sends nowhere and only produces frames.
class FramePort : public ScriptPort
{
public:
    void open() override { emit opened(); }
    void close() override {}
    bool isOpen() const override { return true; }
    bool send(const QByteArray &) override { return true; }
    QString setting(Setting) const override { return QString(); }
    bool setSetting(Setting, const QString &) override { return true; }
    bool dtr() const override { return false; }
    bool setDtr(bool) override { return true; }
    bool rts() const override { return false; }
    bool setRts(bool) override { return true; }
    bool sendBreak(int) override { return true; }

    void emitFrame(const QByteArray &line)
    {
        emit frameReceived(QDateTime::currentMSecsSinceEpoch(), line);
    }
};

QByteArray readingLine(qint64 counter)
{
    return "#" + QByteArray::number(counter).rightJustified(6, '0') + " temp="
           + QByteArray::number(20.0 + double(counter % 500) / 100.0) + "C hum=45.0%\r\n";
}

// An empty handler measures the host's own share: taking the frame and calling into the script.
// Both keep the worst delay from a frame's time (its arrival) to the handler's call, in whole
// milliseconds as the frame's time has them.
const char EMPTY_HANDLER[] = R"JS(
var worst = 0;
onFrame(function (frame) { var d = Date.now() - frame.time; if (d > worst) worst = d; });
while (true) { sleep(1000); log(worst); }
)JS";
const char HANDLER[] = R"JS(
var frames = 0, temperatureSum = 0, byteSum = 0, worst = 0;
onFrame(function (frame) {
    var d = Date.now() - frame.time;
    if (d > worst)
        worst = d;
    ++frames;
    var reading = /temp=(\d+(?:\.\d+)?)C/.exec(frame.text);
    if (reading)
        temperatureSum += Number(reading[1]);
    byteSum += frame.bytes.length;
});
while (true) { sleep(1000); log(worst); }
)JS";

// Hands frames to the window's inbox on a thread of its own, at the rate, as the worker would.
class FrameFeeder : public QThread
{
public:
    FrameFeeder(FrameInbox &inbox, double rate, double seconds)
        : inbox(inbox), rate(rate), seconds(seconds)
    {
    }
    std::atomic<qint64> sent{0};

protected:
    void run() override
    {
        QElapsedTimer clock;
        clock.start();
        const qint64 end = qint64(seconds * 1e9);
        while (clock.nsecsElapsed() < end) {
            const qint64 due = qint64(double(clock.nsecsElapsed()) * rate / 1e9);
            for (qint64 n = sent.load(); n < due; ++n) {
                inbox.push(Frame{frameTimeNow(), Frame::Received, readingLine(n)});
                sent.store(n + 1);
            }
            QThread::usleep(500);
        }
    }

private:
    FrameInbox &inbox;
    const double rate;
    const double seconds;
};

void printStats(const ScriptHost::FrameStats &stats, qint64 sent, double wall, double scriptCpu,
                double guiCpu, double processCpu, qint64 worstArrivalMs)
{
    std::printf("frames sent          %lld in %.1f s (%.0f per second)\n",
                static_cast<long long>(sent), wall, double(sent) / wall);
    std::printf("frames handled       %lld, dropped %lld\n", static_cast<long long>(stats.handled),
                static_cast<long long>(stats.dropped));
    std::printf("script thread CPU    %.1f %% of one core\n", 100.0 * scriptCpu / wall);
    if (guiCpu >= 0)
        std::printf("window thread CPU    %.1f %% of one core (pipeline, receive area, file)\n",
                    100.0 * guiCpu / wall);
    std::printf("process CPU          %.1f %% of one core (frame source included)\n",
                100.0 * processCpu / wall);
    std::printf("arrival->handler     worst %lld ms (from the frame's time, ms resolution)\n",
                static_cast<long long>(worstArrivalMs));
    std::printf("host->handler delay  worst %.3f ms, over 10 ms: %lld frames\n",
                double(stats.worstDelayUs) / 1000.0, static_cast<long long>(stats.late));
}

int runBare(QCoreApplication &app, const QString &source, double rate, double seconds)
{
    FramePort port;
    ScriptHost host(&port);
    qint64 worstArrival = 0;
    QObject::connect(&host, &ScriptHost::logLine, &app,
                     [&worstArrival](const QString &line) { worstArrival = line.toLongLong(); });
    QObject::connect(&host, &ScriptHost::failed, &app, [](int line, const QString &message) {
        std::printf("script error, line %d: %s\n", line, qPrintable(message));
    });
    host.start(source);

    qint64 sent = 0;
    QElapsedTimer clock;
    double processCpuStart = 0;
    double scriptCpuStart = 0;
    QTimer pacer;
    pacer.setTimerType(Qt::PreciseTimer);
    // Each tick catches up with the schedule, so the rate holds even when ticks come late.
    QObject::connect(&pacer, &QTimer::timeout, &app, [&] {
        const qint64 due = qint64(double(clock.nsecsElapsed()) * rate / 1e9);
        while (sent < due)
            port.emitFrame(readingLine(sent++));
        if (clock.nsecsElapsed() >= qint64(seconds * 1e9)) {
            pacer.stop();
            const double wall = double(clock.nsecsElapsed()) / 1e9;
            const double processCpu = bench::processCpuSeconds() - processCpuStart;
            const double scriptCpu =
                bench::cpuSecondsByThreadName().value("script") - scriptCpuStart;
            // Let the handler catch up with the last frames, and log once more.
            QTimer::singleShot(1500, &app, [&, wall, processCpu, scriptCpu] {
                printStats(host.frameStats(), sent, wall, scriptCpu, -1, processCpu, worstArrival);
                std::fflush(stdout);
                host.stop();
            });
        }
    });
    QObject::connect(&host, &ScriptHost::finished, &app, [&app] { app.quit(); });
    // The engine compiles the handler on its first calls; the clock starts once the script runs.
    QTimer::singleShot(200, &app, [&] {
        clock.start();
        processCpuStart = bench::processCpuSeconds();
        scriptCpuStart = bench::cpuSecondsByThreadName().value("script");
        pacer.start(1);
    });
    return app.exec();
}

int runThroughWindow(QApplication &app, const QString &source, double rate, double seconds)
{
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &msg) {
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(msg));
    });
    QTemporaryDir dir;
    MySerialPortInfo portInfo([] { return QList<PortEntry>{}; });
    MyConfigure config(dir.filePath("duru.cfg"));
    globalPortInfo = &portInfo;
    globalConfigure = &config;
    MainWindow window;
    globalMainWindow = &window;
    window.show();
    const QString recvFile = dir.filePath("recv.txt");
    if (!window.receiver().openRecvFile(recvFile)) {
        std::fprintf(stderr, "could not open the receive file\n");
        return 1;
    }

    // The script window's port: the session's frames, as the window shows them.
    SessionScriptPort port(&window.session(), PortParams{});
    ScriptHost host(&port);
    qint64 worstArrival = 0;
    QObject::connect(&host, &ScriptHost::logLine, &app,
                     [&worstArrival](const QString &line) { worstArrival = line.toLongLong(); });
    QObject::connect(&host, &ScriptHost::failed, &app, [](int line, const QString &message) {
        std::printf("script error, line %d: %s\n", line, qPrintable(message));
    });
    QObject::connect(&host, &ScriptHost::finished, &app, [&app] { app.quit(); });
    host.start(source);

    // How late a 10 ms timer on the window's thread fires: how long the window stalls.
    QElapsedTimer tick;
    qint64 worstLate = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, &app, [&] {
        if (tick.isValid())
            worstLate = qMax(worstLate, tick.elapsed() - 10);
        tick.restart();
    });

    FrameFeeder feeder(window.receiver().inbox(), rate, seconds);
    QElapsedTimer clock;
    double processCpuStart = 0;
    double scriptCpuStart = 0;
    double guiCpuStart = 0;
    QObject::connect(&feeder, &QThread::finished, &app, [&] {
        const double wall = double(clock.nsecsElapsed()) / 1e9;
        const double processCpu = bench::processCpuSeconds() - processCpuStart;
        const double scriptCpu = bench::cpuSecondsByThreadName().value("script") - scriptCpuStart;
        const double guiCpu = bench::threadCpuSeconds() - guiCpuStart;
        QTimer::singleShot(2500, &app, [&, wall, processCpu, scriptCpu, guiCpu] {
            probe.stop();
            window.flushPendingFrames();
            printStats(host.frameStats(), feeder.sent.load(), wall, scriptCpu, guiCpu, processCpu,
                       worstArrival);
            std::printf("window timer         worst %lld ms late\n",
                        static_cast<long long>(worstLate));
            std::printf("receive area cache   %lld frames taken, %d kept\n",
                        static_cast<long long>(window.frameCache().nextSequence()),
                        window.frameCache().size());
            window.receiver().closeRecvFile();
            QFile file(recvFile);
            qint64 lines = 0;
            if (file.open(QIODevice::ReadOnly)) {
                while (!file.atEnd())
                    lines += file.readLine().endsWith('\n') ? 1 : 0;
            }
            std::printf("receive file         %lld lines, %lld bytes\n",
                        static_cast<long long>(lines), static_cast<long long>(file.size()));
            std::fflush(stdout);
            host.stop();
        });
    });
    QTimer::singleShot(300, &app, [&] {
        clock.start();
        processCpuStart = bench::processCpuSeconds();
        scriptCpuStart = bench::cpuSecondsByThreadName().value("script");
        guiCpuStart = bench::threadCpuSeconds();
        probe.start(10);
        feeder.start();
    });
    const int code = app.exec();
    feeder.wait();
    globalMainWindow = nullptr;
    return code;
}

} // namespace

int main(int argc, char *argv[])
{
    bool bare = false;
    for (int i = 1; i < argc; ++i)
        bare = bare || QByteArray(argv[i]) == "--bare";
    // The window is real but offscreen: the bench needs no display.
    if (!bare && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app(bare ? new QCoreApplication(argc, argv)
                                               : new QApplication(argc, argv));
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption rateOption("rate", "Frames per second.", "n", "10000");
    QCommandLineOption secondsOption("seconds", "Length of the run.", "s", "30");
    QCommandLineOption emptyOption("empty", "An empty handler instead of the parsing one.");
    QCommandLineOption bareOption("bare", "The script host alone, without the window.");
    parser.addOption(rateOption);
    parser.addOption(emptyOption);
    parser.addOption(secondsOption);
    parser.addOption(bareOption);
    parser.process(*app);
    const double rate = parser.value(rateOption).toDouble();
    const double seconds = parser.value(secondsOption).toDouble();
    const QString source = QString::fromUtf8(parser.isSet(emptyOption) ? EMPTY_HANDLER : HANDLER);
    if (bare)
        return runBare(*app, source, rate, seconds);
    Q_INIT_RESOURCE(resources);
    return runThroughWindow(*static_cast<QApplication *>(app.get()), source, rate, seconds);
}
