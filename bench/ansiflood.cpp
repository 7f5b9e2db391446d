// Escape-sequence colours under a burst: the real main window (offscreen) against the same text
// with and without colour.
//
//   bench_ansiflood [MiB=8] [--continuous] [--rounds N=3] [--rules]
//
// Builds a burst of log lines of MiB bytes in which every line carries two colour changes (a
// colour, then the reset, as ESP-IDF logs do), and the same lines without sequences. Each round
// hands each burst, in 4 KiB frames cut wherever they fall, to a new window's inbox at once (as a
// burst that the worker has read faster than the window takes it) and prints how long the window
// takes until it has shown the newest of it and has nothing more to do; then the ratio of the
// medians, coloured over plain. --rules adds three highlight rules to both. Debug output is
// silenced.

#include "recvbench.h"

#include "app/processtuning.h"
#include "base/globals.h"
#include "config/myconfigure.h"
#include "serial/frame.h"
#include "serial/myserialportinfo.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Line n of the log, coloured or not.
QByteArray logLine(int n, bool coloured)
{
    static const char *const colours[] = {"\x1b[0;32m", "\x1b[0;33m", "\x1b[0;31m"};
    static const char *const levels[] = {"I", "W", "E"};
    const int kind = n % 7 == 0 ? 2 : n % 3 == 0 ? 1 : 0;
    QByteArray line;
    if (coloured)
        line += colours[kind];
    line += levels[kind];
    line += " (" + QByteArray::number(n * 7) + ") sensor: t=" + QByteArray::number(n % 1000000)
            + " v=4.56 rssi=-" + QByteArray::number(40 + n % 30);
    if (coloured)
        line += "\x1b[0m";
    return line + "\r\n";
}

struct Burst
{
    QByteArray coloured;
    QByteArray plain;
};

Burst makeBurst(qint64 size)
{
    Burst burst;
    for (int n = 0; burst.coloured.size() < size; ++n) {
        burst.coloured += logLine(n, true);
        burst.plain += logLine(n, false);
    }
    return burst;
}

bench::IdleTimes showBurst(QApplication &app, const QByteArray &burst, bool continuous)
{
    MainWindow window;
    bench::showWithOptions(window, false, continuous);
    app.processEvents();
    FrameInbox &inbox = window.receiver().inbox();
    // The frames all carry the same time, noon today.
    const qint64 noon = QDateTime(QDate::currentDate(), QTime(12, 0)).toMSecsSinceEpoch();
    qint64 frames = 0;
    for (int at = 0; at < burst.size(); at += 4096, ++frames)
        inbox.push(Frame{noon, Frame::Received, burst.mid(at, 4096)});
    const bench::IdleTimes times = bench::untilIdle(app, window, frames);
    globalMainWindow = nullptr;
    return times;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    tuneProcess(); // as the program's main() does
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(resources);
    int mib = 8;
    int rounds = 3;
    bool continuous = false;
    bool rules = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--continuous")
            continuous = true;
        else if (args[i] == "--rules")
            rules = true;
        else if (args[i] == "--rounds" && i + 1 < args.size())
            rounds = qMax(1, args[++i].toInt());
        else
            mib = qMax(1, args[i].toInt());
    }
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &msg) {
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(msg));
    });

    QTemporaryDir dir;
    MySerialPortInfo portInfo([] { return QList<PortEntry>(); });
    MyConfigure config(dir.filePath("duru.cfg"));
    globalPortInfo = &portInfo;
    globalConfigure = &config;
    if (rules) {
        config.saveHighlightRules({{"E \\(", "#d32f2f", true, true},
                                   {"rssi=-4\\d", "#1565c0", false, false},
                                   {"timeout|fail", "#ef6c00", false, false}});
    }

    const Burst burst = makeBurst(qint64(mib) * 1024 * 1024);
    std::printf("burst: %d MiB of log lines with two colour changes each (%d lines); the same "
                "lines without sequences are %.2f MiB; %s view%s\n",
                mib, int(burst.plain.count('\n')), burst.plain.size() / (1024.0 * 1024.0),
                continuous ? "continuous" : "frame lines", rules ? ", 3 highlight rules" : "");
    std::vector<double> plainWall, colouredWall, plainCpu, colouredCpu;
    for (int round = 0; round < rounds; ++round) {
        // Alternating which goes first, so neither always meets a warmer or colder machine.
        for (int k = 0; k < 2; ++k) {
            const bool coloured = (round + k) % 2 == 1;
            const bench::IdleTimes t =
                showBurst(app, coloured ? burst.coloured : burst.plain, continuous);
            std::printf("  round %d %-8s idle after %.3f s wall, %.3f CPU s (all taken after "
                        "%.3f s wall, %.3f CPU s)\n",
                        round + 1, coloured ? "coloured" : "plain", t.wall, t.cpu, t.takenWall,
                        t.takenCpu);
            (coloured ? colouredWall : plainWall).push_back(t.wall);
            (coloured ? colouredCpu : plainCpu).push_back(t.cpu);
        }
    }
    std::printf("median: plain %.3f s wall, %.3f CPU s; coloured %.3f s wall, %.3f CPU s; "
                "coloured / plain: %.2f wall, %.2f CPU\n",
                median(plainWall), median(plainCpu), median(colouredWall), median(colouredCpu),
                median(colouredWall) / median(plainWall), median(colouredCpu) / median(plainCpu));
    return 0;
}
