/*
 * Carries datagrams over a UDP socket behind the connection interface, finding the peer's address
 * first. open() either takes a literal address or starts a lookup guarded by a timer; both routes
 * lead to bindTo(), which creates the socket and emits opened(), or to fail(), which closes and
 * emits failed(). The generation counter, raised by every close(), lets a callback left over from
 * an earlier open() see that it is stale. write() needs a successful bind before it, while reading
 * without a socket just gives nothing.
 */
#include "net/udpconnection.h"

#include "net/netreasons.h"

#include <QHostInfo>
#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

UdpConnection::UdpConnection(const QString &host, quint16 port, quint16 localPort, QObject *parent)
    : NetConnection(parent), hostName(host), portNumber(port), localPortNumber(localPort)
{
}

UdpConnection::~UdpConnection()
{
    close();
}

void UdpConnection::open(const NetLineSettings &settings)
{
    Q_UNUSED(settings)
    close();
    // Taken after close() has raised the counter: a later open() or close() changes generation,
    // and the callbacks holding this number then do nothing.
    const int attempt = generation;
    QHostAddress literal;
    if (literal.setAddress(hostName)) {
        // Still from the event loop: open() never reports inside the call.
        QMetaObject::invokeMethod(
            this,
            [this, attempt, literal] {
                if (attempt == generation)
                    bindTo(literal);
            },
            Qt::QueuedConnection);
        return;
    }
    lookupId = QHostInfo::lookupHost(hostName, this, [this, attempt](const QHostInfo &info) {
        if (attempt != generation)
            return;
        lookupId = -1;
        lookupTimer->stop();
        // IPv4 first: a name that has both is most often a device that speaks only IPv4.
        QHostAddress chosen;
        // The first address is kept until an IPv4 one replaces it, and that one stays: IPv6 A,
        // IPv4 B, IPv4 C gives B.
        for (const QHostAddress &a : info.addresses()) {
            if (chosen.isNull()
                || (a.protocol() == QAbstractSocket::IPv4Protocol
                    && chosen.protocol() != QAbstractSocket::IPv4Protocol))
                chosen = a;
        }
        if (chosen.isNull())
            fail(netSocketErrorReason(QAbstractSocket::HostNotFoundError, hostName, QString()));
        else
            bindTo(chosen);
    });
    // Created once and reused by later open() calls, so its slot tests the lookupId member rather
    // than a captured attempt.
    if (!lookupTimer) {
        lookupTimer = new QTimer(this);
        lookupTimer->setSingleShot(true);
        connect(lookupTimer, &QTimer::timeout, this, [this] {
            if (lookupId >= 0) {
                QHostInfo::abortHostLookup(lookupId);
                lookupId = -1;
                fail(netConnectTimeoutReason());
            }
        });
    }
    lookupTimer->start(lookupTimeoutMs);
}

void UdpConnection::bindTo(const QHostAddress &remote)
{
    remoteAddress = remote;
    socket = new QUdpSocket(this);
    // The wildcard address must be of the peer's family, as an IPv4 socket cannot send to an IPv6
    // address.
    const QHostAddress local = remote.protocol() == QAbstractSocket::IPv6Protocol
                                   ? QHostAddress(QHostAddress::AnyIPv6)
                                   : QHostAddress(QHostAddress::AnyIPv4);
    if (!socket->bind(local, localPortNumber)) {
        fail(netSocketErrorReason(socket->error(), hostName, socket->errorString()));
        return;
    }
    connect(socket, &QUdpSocket::readyRead, this, &NetConnection::readyRead);
    open_ = true;
    emit opened();
    // A slot on opened() may have called close(), which clears socket, hence the new test.
    if (socket && socket->hasPendingDatagrams())
        emit readyRead();
}

void UdpConnection::fail(const QString &reason)
{
    // Closing comes first so that a slot on failed() may call open() again without the new attempt
    // being torn down here.
    close();
    emit failed(reason);
}

void UdpConnection::close()
{
    ++generation;
    if (lookupId >= 0) {
        QHostInfo::abortHostLookup(lookupId);
        lookupId = -1;
    }
    if (lookupTimer)
        lookupTimer->stop();
    if (socket) {
        socket->disconnect(this);
        socket->close();
        // Deletion waits for the event loop because close() may be running inside one of this
        // socket's own signals.
        socket->deleteLater();
        socket = nullptr;
    }
    open_ = false;
}

quint16 UdpConnection::boundPort() const
{
    return socket ? socket->localPort() : 0;
}

QList<QByteArray> UdpConnection::readFrames()
{
    QList<QByteArray> frames;
    while (socket && socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket->receiveDatagram();
        // An empty datagram is a frame of nothing: nothing to show.
        if (!datagram.data().isEmpty())
            frames.append(datagram.data());
    }
    return frames;
}

QByteArray UdpConnection::read()
{
    QByteArray all;
    for (const QByteArray &frame : readFrames())
        all.append(frame);
    return all;
}

qint64 UdpConnection::write(const QByteArray &data)
{
    if (!open_ || !socket)
        return -1;
    // 70000 bytes leave as 65507 and 4493. If the second piece fails, 65507 is returned; empty
    // data sends nothing and returns 0.
    for (int at = 0; at < data.size(); at += MAX_DATAGRAM) {
        const QByteArray piece = data.mid(at, MAX_DATAGRAM);
        if (socket->writeDatagram(piece, remoteAddress, portNumber) < 0)
            return at > 0 ? at : -1;
    }
    // A datagram leaves in the call; the count is reported from the event loop all the same, as
    // a stream's is.
    const qint64 size = data.size();
    QMetaObject::invokeMethod(
        this, [this, size] { emit bytesWritten(size); }, Qt::QueuedConnection);
    return size;
}

void UdpConnection::clear()
{
    readFrames();
}
