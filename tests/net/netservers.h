#pragma once

// Real servers on 127.0.0.1 for the network connection tests: free ports, server processes that
// are waited for until they listen and stopped at the end, and what stty says of a terminal.

#include "common/ptypair.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUdpSocket>

#include <memory>
#include <poll.h>
#include <unistd.h>

/** A port no one listens on now, TCP or UDP. */
inline quint16 freePort(bool udp = false)
{
    if (udp) {
        QUdpSocket s;
        s.bind(QHostAddress(QHostAddress::LocalHost), 0);
        return s.localPort();
    }
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

/**
 * Whether something listens on 127.0.0.1:port, from the kernel's table, so that asking does not
 * take the server's one connection.
 */
inline bool listening(quint16 port, bool udp = false)
{
    QFile table(udp ? "/proc/net/udp" : "/proc/net/tcp");
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const QByteArray local =
        "0100007F:" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    const QByteArray state = udp ? "07" : "0A"; // unconnected, listening
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() > 3 && f.at(1) == local && f.at(3) == state)
            return true;
    }
    return false;
}

/** A server program, stopped when this goes away. */
class ServerProcess
{
public:
    ServerProcess() = default;
    ~ServerProcess() { stop(); }
    ServerProcess(const ServerProcess &) = delete;
    ServerProcess &operator=(const ServerProcess &) = delete;

    /** Starts it and waits until it listens on port; false (with its output) if it never does. */
    bool start(const QString &program, const QStringList &args, quint16 port, bool udp = false)
    {
        process.reset(new QProcess);
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(program, args);
        if (!process->waitForStarted(5000))
            return false;
        QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired()) {
            if (listening(port, udp))
                return true;
            if (process->state() != QProcess::Running)
                break;
            QThread::msleep(20);
        }
        qWarning() << program << "did not listen:" << process->readAll();
        return false;
    }

    /** Ends it the way a server is stopped (SIGTERM), and waits for it. */
    void stop()
    {
        if (process && process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(3000)) {
                process->kill();
                process->waitForFinished(3000);
            }
        }
    }

    QProcess *get() const { return process.get(); }

private:
    std::unique_ptr<QProcess> process;
};

/**
 * A serial port on a remote server: one server in front of one pseudo-terminal that plays the
 * device, ser2net or sredird (behind socat), on 127.0.0.1:port.
 */
struct RemotePort
{
    PtyPair pty;
    QTemporaryDir dir;
    ServerProcess server;
    quint16 port = 0;

    /** kind: "ser2net", "sredird", or "telnet only" (ser2net without the COM-PORT option). */
    bool start(const QString &kind)
    {
        if (!pty.isValid() || !dir.isValid())
            return false;
        port = freePort();
        if (kind == "sredird") {
            // sredird serves one connection on its standard input and output, as from inetd.
            return server.start(
                "socat",
                {QString("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr,fork").arg(port),
                 QString("EXEC:sredird 5 %1 %2/LCK..pty").arg(pty.slavePath(), dir.path())},
                port);
        }
        const QString accepter = kind == "ser2net" ? "telnet(rfc2217)" : "telnet";
        QFile config(dir.filePath("ser2net.yaml"));
        if (!config.open(QIODevice::WriteOnly))
            return false;
        config.write(QString("%YAML 1.1\n---\n"
                             "connection: &device\n"
                             "  accepter: %1,tcp,127.0.0.1,%2\n"
                             "  connector: serialdev,%3,115200n81,local\n")
                         .arg(accepter)
                         .arg(port)
                         .arg(pty.slavePath())
                         .toUtf8());
        config.close();
        // -n: in the foreground; -u: no UUCP lock files (the device is ours alone).
        return server.start("ser2net", {"-n", "-u", "-c", config.fileName()}, port);
    }
};

/** stty -a of a terminal, as one line: "speed 9600 baud; ... -parenb ... cs8 ...". */
inline QString sttyOf(const QString &path)
{
    QProcess stty;
    stty.start("stty", {"-a", "-F", path});
    stty.waitForFinished(5000);
    return QString::fromLocal8Bit(stty.readAllStandardOutput()).simplified();
}

/** True when the stty line holds every word of flags as a whole word. */
inline bool sttyHas(const QString &stty, const QStringList &flags)
{
    const QStringList words = QString(stty).replace(';', ' ').split(' ', Qt::SkipEmptyParts);
    for (const QString &flag : flags) {
        if (!words.contains(flag))
            return false;
    }
    return true;
}

/** All 256 byte values, `times` over. */
inline QByteArray everyByte(int times = 1)
{
    QByteArray bytes;
    for (int t = 0; t < times; ++t) {
        for (int i = 0; i < 256; ++i)
            bytes.append(char(i));
    }
    return bytes;
}

/**
 * Reads from a descriptor until count bytes came or timeoutMs passed, running the event loop
 * meanwhile (the connection under test sends from it).
 */
inline QByteArray readWhileRunning(int fd, int count, int timeoutMs)
{
    QByteArray out;
    char buf[4096];
    QDeadlineTimer deadline(timeoutMs);
    while (out.size() < count && !deadline.hasExpired()) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 0) > 0) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0)
                break;
            out.append(buf, int(n));
        } else {
            QTest::qWait(5);
        }
    }
    return out;
}
