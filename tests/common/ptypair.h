#pragma once

// A pseudo-terminal pair in raw mode: the program under test opens slavePath() as its serial
// port, the test plays the device on the master descriptor.

#include <QByteArray>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

class PtyPair
{
public:
    PtyPair()
    {
        char name[256] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
            master = slave = -1;
            return;
        }
        termios tio{};
        tcgetattr(slave, &tio);
        cfmakeraw(&tio);
        tcsetattr(slave, TCSANOW, &tio);
        path = QString::fromLocal8Bit(name);
    }
    ~PtyPair()
    {
        if (master >= 0)
            ::close(master);
        if (slave >= 0)
            ::close(slave);
    }
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool isValid() const { return master >= 0; }
    QString slavePath() const { return path; }
    int masterFd() const { return master; }
    /** The pair's own handle on the program's side (it keeps the device node alive). */
    int slaveFd() const { return slave; }

    /**
     * The device goes away, as when the program on the other side ends: both descriptors are
     * closed, so the port hangs up (the system drops whatever it had not read yet) and its node
     * disappears once the program closes it too.
     */
    void hangUp()
    {
        if (master >= 0)
            ::close(master);
        if (slave >= 0)
            ::close(slave);
        master = slave = -1;
    }

    /** Bytes the device sent that the program has not read yet. */
    int unreadByProgram() const
    {
        int count = 0;
        return slave >= 0 && ::ioctl(slave, FIONREAD, &count) == 0 ? count : -1;
    }

    /**
     * Writes everything, waiting for the line to take it, but gives up (returns false) when the
     * line has taken nothing for timeoutMs, so a program that stops reading fails the test
     * instead of hanging it.
     */
    bool write(const QByteArray &data, int timeoutMs = 10000)
    {
        // A blocking write on a tty waits until every byte fits; the descriptor is made
        // non-blocking for the call only, so the wait can have a limit.
        const int flags = fcntl(master, F_GETFL);
        fcntl(master, F_SETFL, flags | O_NONBLOCK);
        qint64 done = 0;
        bool ok = true;
        while (ok && done < data.size()) {
            ssize_t n = ::write(master, data.constData() + done, size_t(data.size() - done));
            if (n >= 0) {
                done += n;
            } else if (errno == EAGAIN) {
                pollfd p{master, POLLOUT, 0};
                const int r = ::poll(&p, 1, timeoutMs);
                ok = r > 0 || (r < 0 && errno == EINTR);
            } else {
                ok = errno == EINTR;
            }
        }
        fcntl(master, F_SETFL, flags);
        return ok;
    }

    /** Reads what the program wrote to the port until `count` bytes arrived or timeoutMs passed. */
    QByteArray read(int count, int timeoutMs = 3000)
    {
        QByteArray out;
        char buf[4096];
        while (out.size() < count) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0)
                break;
            ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0)
                break;
            out.append(buf, int(n));
        }
        return out;
    }

    /** Drains whatever the program wrote, waiting at most quietMs for more. */
    QByteArray readAvailable(int quietMs = 100) { return read(1 << 30, quietMs); }

private:
    int master = -1;
    int slave = -1;
    QString path;
};
