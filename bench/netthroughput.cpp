// Reads a burst from a local TCP server through a TcpClientConnection, and the same burst with a
// bare reader of the socket (socat into /dev/null) in the same run, and prints both times.
//
//   bench_net [MiB for the burst, default 64] [rounds, default 3]
//
// The server is socat, sending a file of random bytes to every client that connects. Each round
// reads the burst once each way, the bare reader first; the figures are each round's wall-clock
// time from the start of the connection to the last byte, and CPU time: the reader's child
// process for the bare reader, the connection's thread for the connection. As in the program, the
// connection runs on a thread of its own with Qt's event loop, in a process set up as main() sets
// it up.

#include "benchmeasure.h"

#include "app/processtuning.h"
#include "net/tcpclientconnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

bool listening(quint16 port)
{
    QFile table("/proc/net/tcp");
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const QByteArray local =
        "0100007F:" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() > 3 && f.at(1) == local && f.at(3) == "0A")
            return true;
    }
    return false;
}

double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

// Seconds until every byte arrived, or -1 when the connection failed or ended early.
double readThroughConnection(quint16 port, qint64 total, double *cpuSeconds, int *reads)
{
    TcpClientConnection c("127.0.0.1", port);
    QEventLoop loop;
    qint64 received = 0;
    bool ok = false;
    QObject::connect(&c, &NetConnection::readyRead, &loop, [&] {
        received += c.read().size();
        ++*reads;
        if (received >= total) {
            ok = received == total;
            loop.quit();
        }
    });
    QObject::connect(&c, &NetConnection::failed, &loop, [&] { loop.quit(); });
    QObject::connect(&c, &NetConnection::lost, &loop, [&] {
        received += c.read().size();
        ok = received == total;
        loop.quit();
    });
    const double cpu0 = bench::threadCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    c.open(NetLineSettings());
    loop.exec();
    const double seconds = clock.nsecsElapsed() / 1e9;
    *cpuSeconds = bench::threadCpuSeconds() - cpu0;
    if (!ok) {
        std::fprintf(stderr, "connection read %lld of %lld bytes\n", received, total);
        return -1;
    }
    return seconds;
}

double readBare(quint16 port, double *cpuSeconds)
{
    const double cpu0 = bench::processCpuSeconds(RUSAGE_CHILDREN);
    QProcess socat;
    QElapsedTimer clock;
    clock.start();
    socat.start("socat", {"-u", QString("TCP:127.0.0.1:%1").arg(port), "/dev/null"});
    if (!socat.waitForFinished(120000) || socat.exitCode() != 0)
        return -1;
    const double seconds = clock.nsecsElapsed() / 1e9;
    *cpuSeconds = bench::processCpuSeconds(RUSAGE_CHILDREN) - cpu0;
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    tuneProcess(); // as the program's main() does
    QCoreApplication app(argc, argv);
    const qint64 mib = argc > 1 ? QByteArray(argv[1]).toLongLong() : 64;
    const int rounds = argc > 2 ? QByteArray(argv[2]).toInt() : 3;
    const qint64 total = mib << 20;

    QTemporaryDir dir;
    QFile burst(dir.filePath("burst"));
    if (!burst.open(QIODevice::WriteOnly))
        return 1;
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (qint64 i = 0; i < mib; ++i) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(block.data()),
                                              block.size() / 4);
        burst.write(block);
    }
    burst.close();

    quint16 port = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
    }
    QProcess server;
    server.start("socat", {"-U", QString("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr,fork").arg(port),
                           QString("OPEN:%1,rdonly").arg(burst.fileName())});
    for (int i = 0; i < 250 && !listening(port); ++i)
        QThread::msleep(20);
    if (!listening(port)) {
        std::fprintf(stderr, "socat did not listen: %s\n", server.readAll().constData());
        return 1;
    }

    std::printf("burst %lld MiB from socat on 127.0.0.1, %d rounds\n", mib, rounds);
    std::printf("%-6s %12s %12s %12s %12s %10s %8s\n", "round", "bare s", "bare cpu s", "conn s",
                "conn cpu s", "KiB/read", "ratio");
    QVector<double> bare, conn, connCpu;
    for (int r = 1; r <= rounds; ++r) {
        double bareCpu = 0, cpu = 0;
        int reads = 0;
        const double b = readBare(port, &bareCpu);
        double c = -1;
        QThread *worker =
            QThread::create([&] { c = readThroughConnection(port, total, &cpu, &reads); });
        worker->start();
        worker->wait();
        delete worker;
        if (b < 0 || c < 0) {
            std::fprintf(stderr, "round %d failed\n", r);
            return 1;
        }
        bare << b;
        conn << c;
        connCpu << cpu;
        std::printf("%-6d %12.3f %12.3f %12.3f %12.3f %10.1f %8.2f\n", r, b, bareCpu, c, cpu,
                    total / 1024.0 / qMax(reads, 1), c / b);
        std::fflush(stdout);
    }
    const double mb = median(bare), mc = median(conn);
    std::printf("median: bare reader %.3f s (%.0f MiB/s), connection %.3f s (%.0f MiB/s, "
                "%.3f s CPU), connection / bare %.2f\n",
                mb, mib / mb, mc, mib / mc, median(connCpu), mc / mb);
    server.terminate();
    server.waitForFinished(3000);
    return 0;
}
