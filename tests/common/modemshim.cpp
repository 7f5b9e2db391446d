/*
 * Takes the place of ioctl() in the test process and keeps a record per device path. Line requests
 * on a pseudo-terminal are answered from the record alone, while break requests are noted and
 * still passed on. Tests read the record through the ModemShim functions, under the same mutex.
 */
#include "common/modemshim.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <chrono>
#include <cstdarg>
#include <dlfcn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

struct Device
{
    ModemShim::Lines lines;
    QList<ModemShim::BreakEvent> breaks;
};

// Guards devices, as the port may be driven from another thread than the one that asks for the
// record.
QMutex mutex;
QHash<QString, Device> devices;

bool isPseudoTerminal(int fd)
{
    struct stat st;
    // Unix 98 pseudo-terminal slaves have majors 136 to 143.
    return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) >= 136
           && major(st.st_rdev) <= 143;
}

// Gives the path the descriptor was opened by, such as /dev/pts/3, which is the key into devices;
// empty on failure. readlink() adds no terminating zero, hence the explicit length.
QString pathOf(int fd)
{
    char link[64];
    char target[256];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    return n > 0 ? QString::fromLocal8Bit(target, int(n)) : QString();
}

qint64 nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

using IoctlFunction = int (*)(int, unsigned long, ...);

IoctlFunction systemIoctl()
{
    // RTLD_NEXT skips the definition below; finding that one instead would recurse without end.
    static const auto real = reinterpret_cast<IoctlFunction>(dlsym(RTLD_NEXT, "ioctl"));
    return real;
}

void setLines(ModemShim::Lines &lines, int bits, int value)
{
    if (bits & TIOCM_DTR)
        lines.dtr = value;
    if (bits & TIOCM_RTS)
        lines.rts = value;
}

} // namespace

// Defined in the executable, this ioctl is the one the libraries' calls reach.
extern "C" int ioctl(int fd, unsigned long request, ...) __THROW
{
    va_list args;
    va_start(args, request);
    void *arg = va_arg(args, void *);
    va_end(args);

    const bool lineRequest =
        request == TIOCMGET || request == TIOCMSET || request == TIOCMBIS || request == TIOCMBIC;
    const bool breakRequest = request == TIOCSBRK || request == TIOCCBRK;
    if ((!lineRequest && !breakRequest) || !isPseudoTerminal(fd))
        return systemIoctl()(fd, request, arg);

    QMutexLocker locker(&mutex);
    Device &device = devices[pathOf(fd)];
    if (breakRequest) {
        device.breaks.append({request == TIOCSBRK, nowMs()});
        return systemIoctl()(fd, request, arg);
    }
    int *bits = static_cast<int *>(arg);
    switch (request) {
    // A line never set (-1) reads as off; the device's own lines always read as on.
    case TIOCMGET:
        *bits = (device.lines.dtr == 1 ? TIOCM_DTR : 0) | (device.lines.rts == 1 ? TIOCM_RTS : 0)
                | TIOCM_CTS | TIOCM_DSR | TIOCM_CAR;
        break;
    case TIOCMSET:
        // TIOCMSET states both lines at once: with only TIOCM_RTS given, dtr becomes 0 and rts 1.
        setLines(device.lines, TIOCM_DTR | TIOCM_RTS, 0);
        setLines(device.lines, *bits, 1);
        break;
    case TIOCMBIS:
        setLines(device.lines, *bits, 1);
        break;
    case TIOCMBIC:
        setLines(device.lines, *bits, 0);
        break;
    }
    return 0;
}

bool ModemShim::active()
{
    // The lookup follows the order in which libraries' calls are resolved, so it finds this
    // definition only if the executable exports it.
    return reinterpret_cast<void *>(dlsym(RTLD_DEFAULT, "ioctl"))
           == reinterpret_cast<void *>(&::ioctl);
}

ModemShim::Lines ModemShim::lines(const QString &devicePath)
{
    QMutexLocker locker(&mutex);
    // An unknown path gives -1 for both lines and adds no record.
    return devices.value(devicePath).lines;
}

QList<ModemShim::BreakEvent> ModemShim::breakEvents(const QString &devicePath)
{
    QMutexLocker locker(&mutex);
    return devices.value(devicePath).breaks;
}

// The system reuses pseudo-terminal numbers, so a later pair could otherwise inherit old records.
void ModemShim::forget(const QString &devicePath)
{
    QMutexLocker locker(&mutex);
    devices.remove(devicePath);
}
