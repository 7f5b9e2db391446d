#include "net/netportconnection.h"

#include "net/netreasons.h"
#include "serial/spwork.h"

#include <QEventLoop>
#include <QTimer>

NetPortConnection::NetPortConnection(const NetEndpoint &endpoint, NetConnection *connection,
                                     const LineSettings &settings, QObject *parent)
    : Connection(parent), endpoint(endpoint), net(connection), settings(settings),
      serverKind(endpoint.kind == NetEndpoint::TcpServer)
{
    net->setParent(this);
    connect(net, &NetConnection::readyRead, this, &Connection::readyRead);
    connect(net, &NetConnection::bytesWritten, this, &Connection::bytesWritten);
    connect(net, &NetConnection::notice, this, &Connection::notice);
    connect(net, &NetConnection::writableChanged, this, &Connection::writableChanged);
    connect(net, &NetConnection::lost, this, &NetPortConnection::onLost);
}

NetPortConnection::NetPortConnection(const NetEndpoint &endpoint, const LineSettings &settings,
                                     QObject *parent)
    : NetPortConnection(endpoint, createNetConnection(endpoint), settings, parent)
{
}

Connection *NetPortConnection::forPortName(const QString &portName, const LineSettings &settings,
                                           QObject *parent)
{
    NetEndpoint endpoint;
    if (!parseNetUrl(portName, &endpoint))
        return nullptr;
    return new NetPortConnection(endpoint, settings, parent);
}

bool NetPortConnection::open()
{
    failure.clear();
    unread.clear();
    enum { Waiting, Opened, Failed } outcome = Waiting;
    QEventLoop loop;
    const auto onOpened = connect(net, &NetConnection::opened, &loop, [&] {
        outcome = Opened;
        loop.quit();
    });
    const auto onFailed = connect(net, &NetConnection::failed, &loop, [&](const QString &why) {
        outcome = Failed;
        failure = why;
        loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(OPEN_LIMIT_MS);
    net->open(netSettings());
    // Ends with the answer, at the limit, or when the worker's thread is told to quit (the
    // session stopped this worker): that quits every event loop of the thread, this one too.
    loop.exec();
    disconnect(onOpened);
    disconnect(onFailed);
    if (outcome == Opened) {
        // Bytes that came with the answer were announced before the worker listened.
        QTimer::singleShot(0, this, [this] {
            if (isOpen() && bytesAvailable() > 0)
                emit readyRead();
        });
        return true;
    }
    if (outcome == Waiting && limit.remainingTime() == 0)
        failure = netConnectTimeoutReason();
    net->close();
    return false;
}

void NetPortConnection::close()
{
    unread.clear();
    net->close();
}

qint64 NetPortConnection::bytesAvailable() const
{
    // A network connection tells only by handing the bytes over; they wait here for read().
    if (!keepsMessages())
        unread += net->read();
    return unread.size();
}

QByteArray NetPortConnection::read()
{
    QByteArray bytes = unread + net->read();
    unread.clear();
    return bytes;
}

QList<QByteArray> NetPortConnection::readMessages()
{
    if (!keepsMessages())
        return Connection::readMessages();
    return net->readFrames();
}

qint64 NetPortConnection::write(const QByteArray &data)
{
    return net->write(data);
}

int NetPortConnection::lineRate() const
{
    return hasLineSettings() ? settings.baudRate.toInt() : 0;
}

Connection::LineControls NetPortConnection::lineControls() const
{
    LineControls controls;
    if (net->supports(NetConnection::Dtr))
        controls |= DataTerminalReady;
    if (net->supports(NetConnection::Rts))
        controls |= RequestToSend;
    if (net->supports(NetConnection::Break))
        controls |= Break;
    return controls;
}

bool NetPortConnection::setDataTerminalReady(bool on)
{
    if (!net->supports(NetConnection::Dtr))
        return false;
    net->setDtr(on);
    return true;
}

bool NetPortConnection::setRequestToSend(bool on)
{
    if (!net->supports(NetConnection::Rts))
        return false;
    net->setRts(on);
    return true;
}

bool NetPortConnection::setBreakEnabled(bool on)
{
    if (!net->supports(NetConnection::Break))
        return false;
    // The far side is told the whole break at once, as long as the worker holds it; the end the
    // worker asks for then is already on its way.
    if (on)
        net->sendBreak(SpWork::BREAK_MS);
    return true;
}

bool NetPortConnection::setLineSettings(const LineSettings &changed)
{
    if (!hasLineSettings())
        return false;
    settings = changed;
    net->setLineSettings(netSettings());
    return true;
}

void NetPortConnection::purge()
{
    unread.clear();
    if (net->supports(NetConnection::Purge))
        net->clear();
}

NetLineSettings NetPortConnection::netSettings() const
{
    NetLineSettings line;
    line.portName = target();
    line.baudRate = settings.baudRate;
    line.dataBits = settings.dataBits;
    line.stopBits = settings.stopBits;
    line.parity = settings.parity;
    line.flowControl = settings.flowControl;
    return line;
}

void NetPortConnection::onLost(const QString &why)
{
    // A server's client that went leaves the server listening for the next one: nothing to
    // reopen, only something to tell.
    if (serverKind) {
        emit notice(why);
        return;
    }
    emit lost(why);
}
