// Soak benchmark: the real main window (offscreen) receives time-stamped text lines from a
// pseudo-terminal device at 92160 bytes/s (921600 baud) for a long time, with receive to file
// on as a raw capture, so the file can be compared byte for byte with what the device wrote.
//
//   bench_soak [minutes=10]
//
// Prints each minute the resident memory, the frame cache's bytes and the difference of the two
// (which should stay flat once the process has warmed up: the cache grows by design, bounded at
// about 300 MiB), then the SHA-256 of what the device wrote and of the receive file.

#include "benchmeasure.h"

#include "app/processtuning.h"
#include "base/globals.h"
#include "common/ptypair.h"
#include "config/myconfigure.h"
#include "mainwindow/mainwindow.h"
#include "serial/myserialportinfo.h"
#include "ui/dialogseam.h"

#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr qint64 BYTES_PER_SECOND = 92160;

// The device, in a process of its own so that its work does not count as ours: lines that carry
// the wall time and a running number, paced in 10 ms slices; every byte also goes to `copy`.
pid_t startDevice(int masterFd, int seconds, const QString &copy)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    QFile written(copy);
    if (!written.open(QIODevice::WriteOnly))
        _exit(2);
    QElapsedTimer clock;
    clock.start();
    const qint64 total = BYTES_PER_SECOND * seconds;
    qint64 done = 0;
    qint64 line = 0;
    QByteArray pending;
    while (done < total) {
        const qint64 due = qMin(total, clock.elapsed() * BYTES_PER_SECOND / 1000);
        while (pending.size() < due - done) {
            pending += QDateTime::currentDateTime().toString("hh:mm:ss.zzz").toLatin1()
                       + " n=" + QByteArray::number(line++).rightJustified(9, '0')
                       + " v=4.56 temp=21.5 rh=40\r\n";
        }
        const QByteArray slice = pending.left(int(due - done));
        pending.remove(0, slice.size());
        if (!bench::writeAll(masterFd, slice.constData(), size_t(slice.size())))
            _exit(1);
        written.write(slice);
        done += slice.size();
        usleep(10000);
    }
    written.close();
    _exit(0);
}

QByteArray sha256Of(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "(unreadable)";
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    tuneProcess(); // as the program's main() does
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(resources);
    const int minutes = argc > 1 ? qMax(1, atoi(argv[1])) : 10;
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &msg) {
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(msg));
    });

    PtyPair pty;
    QTemporaryDir dir;
    const QString port = pty.slavePath();
    MySerialPortInfo portInfo([port] { return QList<PortEntry>{{port, "bench"}}; });
    MyConfigure config(dir.filePath("duru.cfg"));
    globalPortInfo = &portInfo;
    globalConfigure = &config;

    MainWindow window;
    globalMainWindow = &window;
    window.show();
    const QString capture = dir.filePath("capture.bin");
    DialogSeam::answerNextSaveFileName(capture, QStringLiteral("原始数据 (*.bin)"));
    window.findChild<QCheckBox *>("recvToFileCheckBox")->click();
    if (!window.findChild<QCheckBox *>("recvToFileCheckBox")->isChecked()) {
        std::fprintf(stderr, "could not open the receive file\n");
        return 1;
    }
    window.findChild<QPushButton *>("openCloseComBtn")->click();
    QElapsedTimer waitOpen;
    waitOpen.start();
    while (!window.portOpen && waitOpen.elapsed() < 30000)
        app.processEvents(QEventLoop::WaitForMoreEvents);
    if (!window.portOpen) {
        std::fprintf(stderr, "could not open %s\n", qPrintable(port));
        return 1;
    }

    const QString written = dir.filePath("written.bin");
    const double cpu0 = bench::processCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    const pid_t device = startDevice(pty.masterFd(), minutes * 60, written);
    std::printf("soak: %d min at %lld B/s, raw receive file on\n", minutes, BYTES_PER_SECOND);
    std::printf("minute  RSS MiB  cache MiB  RSS-cache MiB  received MiB  CPU s\n");
    QLabel *recvCount = window.findChild<QLabel *>("recvCount");
    const qint64 expected = BYTES_PER_SECOND * 60 * minutes;
    const auto report = [&](int minute) {
        const double cache = window.frameCache().byteCount() / (1024.0 * 1024.0);
        const double rss = bench::residentMiB();
        std::printf("%6d  %7.1f  %9.1f  %13.1f  %12.1f  %5.1f\n", minute, rss, cache, rss - cache,
                    recvCount->text().toLongLong() / (1024.0 * 1024.0),
                    bench::processCpuSeconds() - cpu0);
        std::fflush(stdout);
    };
    report(0);
    int minute = 0;
    bench::waitUntil(
        [&] {
            if (wall.elapsed() >= 60000 * (minute + 1))
                report(++minute);
            return recvCount->text().toLongLong() >= expected;
        },
        60000 * (minutes + 1), 100);
    int status = 0;
    waitpid(device, &status, 0);
    bench::runEventsFor(500);
    window.flushPendingFrames();
    report(minute + 1);
    // Closing the box closes the file, so every byte is on disk before it is hashed.
    window.findChild<QCheckBox *>("recvToFileCheckBox")->click();
    const QByteArray wrote = sha256Of(written);
    const QByteArray got = sha256Of(capture);
    std::printf("device wrote %lld bytes, sha256 %s\n", QFileInfo(written).size(),
                wrote.constData());
    std::printf("receive file %lld bytes, sha256 %s: %s\n", QFileInfo(capture).size(),
                got.constData(), wrote == got ? "identical" : "DIFFERENT");
    globalMainWindow = nullptr;
    return wrote == got && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
