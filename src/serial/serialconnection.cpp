#include "serial/serialconnection.h"

#include "serial/deviceholders.h"
#include "serial/linereader.h"
#include "serial/portsettings.h"

#include <QDebug>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>

#include <cerrno>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>
#endif

SerialConnection::SerialConnection(const QString &portName, const LineSettings &settings,
                                   QObject *parent)
    : Connection(parent), portName(portName), settings(settings), port(new QSerialPort(this))
{
    connect(port, &QSerialPort::readyRead, this, &Connection::readyRead);
    connect(port, &QSerialPort::bytesWritten, this, &Connection::bytesWritten);
    connect(port, &QSerialPort::errorOccurred, this, &SerialConnection::onError);
}

// The reader goes first: it must not read a descriptor that the port closes as it goes.
SerialConnection::~SerialConnection()
{
    stopReader();
}

bool SerialConnection::open()
{
    failure = OpenFailure();
    notice.clear();
    lossReported = false;
    const PortSettings parsed =
        parsePortSettings(portName, settings.baudRate, settings.dataBits, settings.stopBits,
                          settings.parity, settings.flowControl);
    if (parsed.refused != RefusedPortSetting::None) {
        qDebug("%s", refusedPortSettingMessage(parsed.refused));
        return false;
    }
    port->setPortName(parsed.portName);
    port->setBaudRate(parsed.baudRate, QSerialPort::AllDirections);
    port->setDataBits(parsed.dataBits);
    port->setStopBits(parsed.stopBits);
    port->setParity(parsed.parity);
    port->setFlowControl(parsed.flowControl);

    if (!port->open(QIODevice::ReadWrite)) {
        qDebug("Failed to open port %s, error: %s", portName.toLocal8Bit().constData(),
               port->errorString().toLocal8Bit().constData());
        failure = {port->error(), port->errorString(),
                   port->error() == QSerialPort::PermissionError && portAccessDenied(portName)};
        return false;
    }
    if (!lockPort()) {
        qDebug("Failed to open port %s, error: locked by another program",
               portName.toLocal8Bit().constData());
        port->close();
        failure = {QSerialPort::PermissionError, QString(), false};
        return false;
    }
    // Whatever the driver collected before we owned the port belongs to nobody.
    port->clear(QSerialPort::AllDirections);
    // A program that has the device open beside us takes a share of every byte that comes.
    const QString node =
        portName.startsWith(QLatin1Char('/')) ? portName : QStringLiteral("/dev/") + portName;
    notice = sharedPortNotice(otherProgramsHolding(node));
    if (!notice.isEmpty())
        qDebug("port %s is open in other programs too", qUtf8Printable(portName));
    startReader();
    return true;
}

bool SerialConnection::lockPort()
{
#ifdef Q_OS_UNIX
    // The lock terminals take on a port they use; one that cannot be taken means another program
    // reads the line. A system without such locks on this device refuses nothing.
    if (::flock(int(port->handle()), LOCK_EX | LOCK_NB) == 0)
        return true;
    return errno != EWOULDBLOCK;
#else
    return true;
#endif
}

void SerialConnection::startReader()
{
#ifdef Q_OS_UNIX
    reader = std::make_unique<LineReader>(int(port->handle()), [this] {
        QMetaObject::invokeMethod(this, &SerialConnection::onReaderArrived, Qt::QueuedConnection);
    });
    if (!reader->start()) {
        // Without its wake-up pipe the thread could not be stopped; the port reads as before.
        reader.reset();
        return;
    }
    // The port would read the same descriptor on every notification and race the reader for
    // the bytes; it turns its notifier on again only when read from, which it no longer is.
    for (QSocketNotifier *notifier : port->findChildren<QSocketNotifier *>()) {
        if (notifier->type() == QSocketNotifier::Read)
            notifier->setEnabled(false);
    }
#endif
}

void SerialConnection::stopReader()
{
#ifdef Q_OS_UNIX
    if (reader) {
        reader->stop();
        reader.reset();
    }
#endif
}

void SerialConnection::onReaderArrived()
{
#ifdef Q_OS_UNIX
    if (reader && reader->waitingBytes() > 0)
        emit readyRead();
    // Whoever handled readyRead() may have closed the port meanwhile.
    if (reader && reader->ended() && !lossReported) {
        lossReported = true;
        emit lost(reader->why());
    }
#endif
}

qint64 SerialConnection::bytesAvailable() const
{
#ifdef Q_OS_UNIX
    if (reader)
        return reader->waitingBytes();
#endif
    return port->bytesAvailable();
}

std::vector<Connection::Chunk> SerialConnection::takeChunks()
{
#ifdef Q_OS_UNIX
    if (reader)
        return reader->take();
#endif
    return {};
}

bool SerialConnection::cutFramesOnOwnThread(uint32_t intervalMs, FrameSink sink,
                                            const std::vector<Chunk> &first)
{
#ifdef Q_OS_UNIX
    if (reader) {
        reader->startCutting(intervalMs, std::move(sink), first);
        return true;
    }
#else
    Q_UNUSED(intervalMs)
    Q_UNUSED(sink)
    Q_UNUSED(first)
#endif
    return false;
}

void SerialConnection::setFrameCutInterval(uint32_t intervalMs)
{
#ifdef Q_OS_UNIX
    if (reader)
        reader->setCutInterval(intervalMs);
#else
    Q_UNUSED(intervalMs)
#endif
}

void SerialConnection::stopCuttingFrames()
{
#ifdef Q_OS_UNIX
    if (reader)
        reader->stopCutting();
#endif
}

QString SerialConnection::openFailure() const
{
    return openFailureReason(failure);
}

void SerialConnection::close()
{
#ifdef Q_OS_UNIX
    // The frame being cut when the line closes goes out like any other; only the destructor
    // drops it, when nobody may be left to take it.
    if (reader) {
        reader->stop();
        reader->flushCut();
    }
#endif
    stopReader();
    // Closing a line that is gone raises errors of its own, which must not count as a loss.
    const QSignalBlocker quiet(this);
    port->close();
}

QByteArray SerialConnection::read()
{
    // Exactly what the port holds: readAll() allocates a larger buffer, grows it for a second
    // try and shrinks it again, a copy and three allocations per notification.
    return port->read(port->bytesAvailable());
}

qint64 SerialConnection::readWaiting(char *buffer, qint64 size)
{
#ifdef Q_OS_UNIX
    // Nothing there, or the line failed: the port sees it at its next look and reports it.
    const ssize_t n = ::read(int(port->handle()), buffer, size_t(size));
    return n > 0 ? qint64(n) : 0;
#else
    Q_UNUSED(buffer)
    Q_UNUSED(size)
    return 0;
#endif
}

Connection::LineControls SerialConnection::lineControls() const
{
    LineControls controls = DataTerminalReady | Break;
    // Under hardware flow control RTS belongs to the driver, which refuses to have it set.
    if (port->flowControl() != QSerialPort::HardwareControl)
        controls |= RequestToSend;
    return controls;
}

bool SerialConnection::setDataTerminalReady(bool on)
{
    if (port->setDataTerminalReady(on))
        return true;
    // A port without modem lines (a pseudo-terminal, some adapters) refuses them; that costs
    // nothing else, so it is only logged and the port's error is cleared again.
    qDebug("DTR not set: %s", qUtf8Printable(port->errorString()));
    port->clearError();
    return false;
}

bool SerialConnection::setRequestToSend(bool on)
{
    if (port->setRequestToSend(on))
        return true;
    qDebug("RTS not set: %s", qUtf8Printable(port->errorString()));
    port->clearError();
    return false;
}

bool SerialConnection::setBreakEnabled(bool on)
{
    if (port->setBreakEnabled(on))
        return true;
    // Ending a break on a line that is going away says nothing worth logging.
    if (on)
        qDebug("break not sent: %s", qUtf8Printable(port->errorString()));
    port->clearError();
    return false;
}

void SerialConnection::onError(QSerialPort::SerialPortError error)
{
    const bool hungUp = lineHungUp();
#ifdef Q_OS_UNIX
    // The port files "try again" (another program took the bytes, or the line's buffer is full)
    // under the same error as a vanished device; it only means nothing could be done just now.
    if (!hungUp && port->errorString() == qt_error_string(EAGAIN)) {
        port->clearError();
        // After a failed read the port waits to be read before it looks again; without the
        // reader thread it would never look again.
        if (!reader)
            for (QSocketNotifier *notifier : port->findChildren<QSocketNotifier *>())
                if (notifier->type() == QSocketNotifier::Read)
                    notifier->setEnabled(true);
        return;
    }
#endif
    if (!portErrorMeansLoss(error, hungUp))
        return;
    // After a hang-up the port's error text is whatever the system said last, often unrelated.
    emit lost(hungUp ? QStringLiteral("hang-up") : port->errorString());
}

bool SerialConnection::lineHungUp() const
{
#ifdef Q_OS_UNIX
    // After a hang-up every read returns nothing and the line stays readable, so the port would
    // report the same read error again at once, for ever.
    pollfd line{int(port->handle()), POLLIN, 0};
    return ::poll(&line, 1, 0) > 0 && (line.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
#else
    return false;
#endif
}
