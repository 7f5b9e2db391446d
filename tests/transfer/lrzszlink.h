#pragma once

// The far end of a file transfer: a socat pseudo-terminal pair with an lrzsz program on one end
// and a transfer engine on the other, pumped by the event loop. Shared by the transfer tests and
// the transfer benchmark.

#include "transfer/transferengine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <functional>

#include <cerrno>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

/** Two linked pseudo-terminals made by socat, named `<dir>/ours` and `<dir>/theirs`. */
class SocatPair
{
public:
    explicit SocatPair(const QString &dir)
        : ours(QDir(dir).filePath("ours")), theirs(QDir(dir).filePath("theirs"))
    {
        socat.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        socat.start("socat", {"-b", "65536", "PTY,raw,echo=0,link=" + ours,
                              "PTY,raw,echo=0,link=" + theirs});
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < 5000 && !(QFileInfo::exists(ours) && QFileInfo::exists(theirs)))
            QThread::msleep(10);
    }
    ~SocatPair()
    {
        socat.terminate();
        if (!socat.waitForFinished(2000))
            socat.kill();
        socat.waitForFinished(2000);
    }
    bool isValid() const { return QFileInfo::exists(ours) && QFileInfo::exists(theirs); }

    const QString ours;
    const QString theirs;

private:
    QProcess socat;
};

/**
 * An lrzsz program on a terminal, started as a shell starts it: standard input and output each
 * open the terminal on their own (lrzsz stalls when both share one open file).
 */
class LrzszPeer
{
public:
    LrzszPeer(const QString &command, const QString &tty, const QString &workDir)
        : log(tty + ".log")
    {
        // Its progress goes to a file: read through a pipe, it would make every block wait
        // for this process to be scheduled.
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(log);
        process.start(
            "sh",
            {"-c", QStringLiteral("cd '%1' && exec %2 < '%3' > '%3'").arg(workDir, command, tty)});
        process.waitForStarted(5000);
    }
    ~LrzszPeer()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(2000);
        }
    }
    bool isRunning() const { return process.state() != QProcess::NotRunning; }
    /** Exit code, or -1 while running or after a crash. */
    int exitCode() const
    {
        return process.state() == QProcess::NotRunning
                       && process.exitStatus() == QProcess::NormalExit
                   ? process.exitCode()
                   : -1;
    }
    QByteArray errors() const
    {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    const QString log;
    QProcess process;
};

/**
 * Opens a terminal raw and pumps bytes between it and an engine: every byte read is fed to the
 * engine, every byte the engine writes goes out, and bytesWritten() reports what left. Can
 * damage one byte in about every `corruptEvery` in one direction, as a noisy line would.
 */
class EngineLink : public QObject
{
public:
    enum Direction { Outgoing, Incoming };

    EngineLink(const QString &tty, TransferEngine *engine) : engine(engine)
    {
        fd = ::open(tty.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd < 0)
            return;
        termios tio{};
        tcgetattr(fd, &tio);
        cfmakeraw(&tio);
        tcsetattr(fd, TCSANOW, &tio);
        reader = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        writer = new QSocketNotifier(fd, QSocketNotifier::Write, this);
        writer->setEnabled(false);
        connect(reader, &QSocketNotifier::activated, this, [this] { readAll(); });
        connect(writer, &QSocketNotifier::activated, this, [this] { flush(); });
        connect(engine, &TransferEngine::write, this, [this](const QByteArray &bytes) {
            QByteArray copy = bytes;
            if (corruptEvery > 0 && direction == Outgoing)
                damage(copy);
            out.append(copy);
            // At once, as a serial port's write does: the engine takes bytesWritten() from
            // inside its own write.
            flush();
        });
    }
    ~EngineLink() override
    {
        delete reader;
        delete writer;
        if (fd >= 0)
            ::close(fd);
    }
    bool isOpen() const { return fd >= 0; }

    void corrupt(Direction d, int every, quint32 seed = 28)
    {
        direction = d;
        corruptEvery = every;
        random.seed(seed);
        untilDamage = int(random.bounded(2 * every)) + 1;
    }
    int damaged() const { return damages; }

    /** Runs the event loop until the engine finished, the peer exited, or ms passed. */
    static void waitFor(const std::function<bool()> &done, int ms)
    {
        QElapsedTimer wait;
        wait.start();
        // An event loop that sleeps between events: polling would take a core from the peer.
        while (!done() && wait.elapsed() < ms) {
            QEventLoop loop;
            QTimer::singleShot(20, &loop, &QEventLoop::quit);
            loop.exec();
        }
    }

private:
    void readAll()
    {
        char buf[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0) {
                if (n < 0 && errno != EAGAIN && errno != EINTR)
                    reader->setEnabled(false); // the far end hung up
                return;
            }
            QByteArray bytes(buf, int(n));
            if (corruptEvery > 0 && direction == Incoming)
                damage(bytes);
            engine->feed(bytes);
        }
    }

    void flush()
    {
        while (!out.isEmpty()) {
            const ssize_t n = ::write(fd, out.constData(), size_t(out.size()));
            if (n < 0) {
                if (errno == EAGAIN || errno == EINTR) {
                    writer->setEnabled(true);
                    return;
                }
                out.clear();
                break;
            }
            out.remove(0, int(n));
            engine->bytesWritten(n);
        }
        writer->setEnabled(false);
    }

    void damage(QByteArray &bytes)
    {
        for (int i = 0; i < bytes.size(); ++i) {
            if (--untilDamage > 0)
                continue;
            untilDamage = int(random.bounded(2 * corruptEvery)) + 1;
            // Never into XON, XOFF or CAN: those would be flow control or an abort, not noise.
            for (int bit = int(random.bounded(8)), tries = 0; tries < 8;
                 ++tries, bit = (bit + 1) % 8) {
                const char c = char(bytes.at(i) ^ (1 << bit));
                const uchar low = uchar(c) & 0x7F;
                if (low != 0x11 && low != 0x13 && low != 0x18) {
                    bytes[i] = c;
                    break;
                }
            }
            ++damages;
        }
    }

    TransferEngine *engine;
    QSocketNotifier *reader = nullptr;
    QSocketNotifier *writer = nullptr;
    QByteArray out;
    int fd = -1;
    Direction direction = Outgoing;
    int corruptEvery = 0;
    int untilDamage = 0;
    int damages = 0;
    QRandomGenerator random;
};

/** A file of random bytes. */
inline bool writeRandomFile(const QString &path, qint64 size, quint32 seed)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QRandomGenerator random(seed);
    QByteArray bytes(int(size), Qt::Uninitialized);
    random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), int(size / 4));
    for (qint64 i = size / 4 * 4; i < size; ++i)
        bytes[int(i)] = char(random.generate());
    return f.write(bytes) == size;
}
