// zintar-devsim: a simulated serial device on a pseudo-terminal, so the terminal can be tried
// without hardware. It prints the port's path, sends a text reading and a short binary sensor
// packet every period, and answers what it receives: known commands get a reply, anything else
// is echoed back.

#include <QCoreApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

char linkToRemove[PATH_MAX] = {};

// Killed by the run script: remove the link (unlink is safe in a signal handler) and leave.
extern "C" void onTerminate(int)
{
    if (linkToRemove[0])
        ::unlink(linkToRemove);
    ::_exit(0);
}

struct Device
{
    int master = -1;
    int slave = -1;
    quint32 counter = 0;
    QByteArray pending; // bytes received and not yet answered
};

void writeAll(int fd, const QByteArray &data)
{
    qint64 done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // nobody reads and the line is full: drop, as a real device would
        done += n;
    }
}

QByteArray textReading(quint32 counter)
{
    const double temperature = 22.0 + 3.0 * std::sin(counter / 10.0);
    const double humidity = 45.0 + 5.0 * std::cos(counter / 15.0);
    return QStringLiteral("#%1 temp=%2C hum=%3%\r\n")
        .arg(counter, 6, 10, QLatin1Char('0'))
        .arg(temperature, 0, 'f', 2)
        .arg(humidity, 0, 'f', 1)
        .toLatin1();
}

// AA 55, length, sensor id, counter (2 bytes, big endian), raw value (2 bytes), sum of the bytes
// after the header.
QByteArray sensorPacket(quint32 counter)
{
    const quint16 raw = quint16(2048 + 400 * std::sin(counter / 7.0));
    QByteArray body;
    body.append(char(0x01));
    body.append(char((counter >> 8) & 0xff));
    body.append(char(counter & 0xff));
    body.append(char(raw >> 8));
    body.append(char(raw & 0xff));
    quint8 sum = quint8(body.size());
    for (char c : body)
        sum = quint8(sum + quint8(c));
    QByteArray packet("\xaa\x55", 2);
    packet.append(char(body.size()));
    packet.append(body);
    packet.append(char(sum));
    return packet;
}

QByteArray answer(const QByteArray &received, quint32 counter)
{
    const QByteArray command = received.trimmed().toUpper();
    if (command == "PING")
        return "PONG\r\n";
    if (command == "VER?")
        return "ZINTAR-DEVSIM 1.0\r\n";
    if (command == "COUNT?")
        return "COUNT " + QByteArray::number(counter) + "\r\n";
    if (command == "HELP")
        return "commands: PING, VER?, COUNT?, HELP; anything else is echoed\r\n";
    return received;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zintar-devsim"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Simulated serial device on a pseudo-terminal."));
    parser.addHelpOption();
    QCommandLineOption periodOption({"p", "period"}, "Milliseconds between readings (0: none).",
                                    "ms", "500");
    QCommandLineOption linkOption({"l", "link"}, "Also make a symbolic link to the port here.",
                                  "path");
    parser.addOption(periodOption);
    parser.addOption(linkOption);
    parser.process(app);

    Device dev;
    char name[256] = {};
    if (openpty(&dev.master, &dev.slave, name, nullptr, nullptr) != 0) {
        std::perror("openpty");
        return 1;
    }
    termios tio{};
    tcgetattr(dev.slave, &tio);
    cfmakeraw(&tio);
    tcsetattr(dev.slave, TCSANOW, &tio);
    // Our own slave descriptor stays open so the line survives the terminal closing and
    // reopening the port; writes never block the simulator.
    fcntl(dev.master, F_SETFL, fcntl(dev.master, F_GETFL) | O_NONBLOCK);

    const QString link = parser.value(linkOption);
    if (!link.isEmpty()) {
        QFile::remove(link);
        if (QFile::link(QString::fromLocal8Bit(name), link))
            qstrncpy(linkToRemove, QFile::encodeName(link).constData(), sizeof linkToRemove);
        else
            std::fprintf(stderr, "cannot create link %s\n", qPrintable(link));
    }
    std::signal(SIGTERM, onTerminate);
    std::signal(SIGINT, onTerminate);
    std::printf("%s\n", name);
    std::fflush(stdout);

    QTimer readingTimer;
    // The binary packet follows the text reading after a pause, so the two arrive as frames of
    // their own: one reads as text, the other is best viewed in hex.
    QObject::connect(&readingTimer, &QTimer::timeout, &app, [&dev, &readingTimer, &app] {
        ++dev.counter;
        writeAll(dev.master, textReading(dev.counter));
        QTimer::singleShot(readingTimer.interval() / 2, &app,
                           [&dev] { writeAll(dev.master, sensorPacket(dev.counter)); });
    });
    const int period = parser.value(periodOption).toInt();
    if (period > 0)
        readingTimer.start(period);

    // A command is what arrived before the line went quiet for 30 ms.
    QTimer quietTimer;
    quietTimer.setSingleShot(true);
    QObject::connect(&quietTimer, &QTimer::timeout, &app, [&dev] {
        writeAll(dev.master, answer(dev.pending, dev.counter));
        dev.pending.clear();
    });
    QSocketNotifier readable(dev.master, QSocketNotifier::Read);
    QObject::connect(&readable, &QSocketNotifier::activated, &app, [&dev, &quietTimer] {
        char buf[4096];
        const ssize_t n = ::read(dev.master, buf, sizeof buf);
        if (n > 0) {
            dev.pending.append(buf, int(n));
            quietTimer.start(30);
        }
    });

    const int rc = app.exec();
    if (!link.isEmpty())
        QFile::remove(link);
    return rc;
}
