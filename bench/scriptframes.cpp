// bench_script: a script's onFrame handler fed 10,000 frames a second for 30 s.
//
// A port on the main thread emits the frames, as the session will, each a line of a sensor
// reading; the handler parses it. Printed: the frames sent and handled, the CPU share of the
// script's thread and of the whole process, and the worst delay from a frame's arrival at the
// host to its handler's call.
//     bench_script [--rate FRAMES_PER_SECOND] [--seconds N] [--empty]

#include "benchmeasure.h"
#include "script/scripthost.h"
#include "script/scriptport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

namespace {

// The frame source: sends nowhere and only produces frames.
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

    void emitFrame(qint64 counter)
    {
        const QByteArray line = "#" + QByteArray::number(counter).rightJustified(6, '0')
                                + " temp=" + QByteArray::number(20.0 + (counter % 500) / 100.0)
                                + "C hum=45.0%\r\n";
        emit frameReceived(QDateTime::currentMSecsSinceEpoch(), line);
    }
};

// An empty handler measures the host's own share: taking the frame and calling into the script.
const char EMPTY_HANDLER[] = "onFrame(function (frame) {});";
const char HANDLER[] = R"JS(
var frames = 0, temperatureSum = 0, byteSum = 0;
onFrame(function (frame) {
    ++frames;
    var reading = /temp=(\d+(?:\.\d+)?)C/.exec(frame.text);
    if (reading)
        temperatureSum += Number(reading[1]);
    byteSum += frame.bytes.length;
});
)JS";

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption rateOption("rate", "Frames per second.", "n", "10000");
    QCommandLineOption secondsOption("seconds", "Length of the run.", "s", "30");
    QCommandLineOption emptyOption("empty", "An empty handler instead of the parsing one.");
    parser.addOption(rateOption);
    parser.addOption(emptyOption);
    parser.addOption(secondsOption);
    parser.process(app);
    const double rate = parser.value(rateOption).toDouble();
    const double seconds = parser.value(secondsOption).toDouble();

    FramePort port;
    ScriptHost host(&port);
    QObject::connect(&host, &ScriptHost::failed, &app, [](int line, const QString &message) {
        std::printf("script error, line %d: %s\n", line, qPrintable(message));
    });
    host.start(QString::fromUtf8(parser.isSet(emptyOption) ? EMPTY_HANDLER : HANDLER));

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
            port.emitFrame(sent++);
        if (clock.nsecsElapsed() >= qint64(seconds * 1e9)) {
            pacer.stop();
            const double wall = double(clock.nsecsElapsed()) / 1e9;
            const double processCpu = bench::processCpuSeconds() - processCpuStart;
            const double scriptCpu =
                bench::cpuSecondsByThreadName().value("script") - scriptCpuStart;
            // Let the handler catch up with the last frames before the figures are read.
            QTimer::singleShot(500, &app, [&, wall, processCpu, scriptCpu] {
                const ScriptHost::FrameStats stats = host.frameStats();
                std::printf("frames sent          %lld in %.1f s (%.0f per second)\n",
                            static_cast<long long>(sent), wall, double(sent) / wall);
                std::printf("frames handled       %lld, dropped %lld\n",
                            static_cast<long long>(stats.handled),
                            static_cast<long long>(stats.dropped));
                std::printf("script thread CPU    %.1f %% of one core\n", 100.0 * scriptCpu / wall);
                std::printf("process CPU          %.1f %% of one core (frame source included)\n",
                            100.0 * processCpu / wall);
                std::printf("arrival->handler delay  worst %.3f ms, over 10 ms: %lld frames\n",
                            double(stats.worstDelayUs) / 1000.0,
                            static_cast<long long>(stats.late));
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
