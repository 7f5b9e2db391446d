/*
 * Listens on one address and passes the bytes of a single client through as the connection's data.
 * open() reports its result from the event loop, and acceptPending() then adopts the first client
 * and turns others away while it stays. When that client ends, clientGone() saves its unread bytes
 * in leftover and leaves the server listening, whereas close() ends both without reporting a loss.
 */
#include "net/tcpserverconnection.h"

#include "net/netreasons.h"
#include "net/tcpclientconnection.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

QString peerName(const QTcpSocket *socket)
{
    const QHostAddress address = socket->peerAddress();
    // An IPv4 client of a dual-stack server shows as ::ffff:a.b.c.d.
    bool v4 = false;
    const quint32 ip4 = address.toIPv4Address(&v4);
    const QString host = v4 ? QHostAddress(ip4).toString()
                            : QLatin1Char('[') + address.toString() + QLatin1Char(']');
    return host + QLatin1Char(':') + QString::number(socket->peerPort());
}

} // namespace

TcpServerConnection::TcpServerConnection(const QString &address, quint16 port, QObject *parent)
    : NetConnection(parent), addressText(address.trimmed()), portNumber(port)
{
}

TcpServerConnection::~TcpServerConnection()
{
    close();
}

void TcpServerConnection::reportLater(bool failure, const QString &reason)
{
    // The number of the open() that asked; a close() or another open() before the event loop gets
    // here raises generation and silences the report.
    const int attempt = generation;
    QMetaObject::invokeMethod(
        this,
        [this, attempt, failure, reason] {
            if (attempt != generation)
                return;
            if (failure)
                emit failed(reason);
            else
                emit opened();
        },
        Qt::QueuedConnection);
}

void TcpServerConnection::open(const NetLineSettings &settings)
{
    Q_UNUSED(settings)
    close();
    QHostAddress address;
    if (addressText.isEmpty())
        address = QHostAddress::LocalHost;
    else if (addressText.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        address = QHostAddress::LocalHost;
    else if (!address.setAddress(addressText)) {
        reportLater(true, netBadAddressReason(addressText));
        return;
    }
    server = new QTcpServer(this);
    // One client is served; a second waits in no queue but is taken and turned away at once.
    server->setMaxPendingConnections(8);
    connect(server, &QTcpServer::newConnection, this, [this] { acceptPending(); });
    if (!server->listen(address, portNumber)) {
        // The error text belongs to the server, so it is fetched before the delete.
        const QString reason =
            netSocketErrorReason(server->serverError(), addressText, server->errorString());
        delete server;
        server = nullptr;
        reportLater(true, reason);
        return;
    }
    reportLater(false, QString());
}

void TcpServerConnection::close()
{
    ++generation;
    // Comes before the server goes: a pending connection's socket is a child of its QTcpServer and
    // would be deleted along with it.
    dropClient();
    leftover.clear();
    if (server) {
        server->close();
        server->deleteLater();
        server = nullptr;
    }
}

quint16 TcpServerConnection::serverPort() const
{
    return server ? server->serverPort() : portNumber;
}

void TcpServerConnection::acceptPending()
{
    // Slots on the signals below may call close(), so server is tested again on each round.
    while (server && server->hasPendingConnections()) {
        QTcpSocket *socket = server->nextPendingConnection();
        if (client) {
            const QString peer = peerName(socket);
            // Detached from the server so that a close() in the meantime does not cut the polite
            // disconnect short; the disconnected signal or the five-second timer deletes it
            // instead.
            socket->setParent(nullptr);
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QTimer::singleShot(5000, socket, &QObject::deleteLater);
            socket->disconnectFromHost();
            emit notice(netClientRefusedNotice(peer));
            continue;
        }
        client = socket;
        // Kept as text because clientGone() needs the name when the socket may no longer know its
        // peer.
        clientPeer = peerName(socket);
        // Bounded for the same reason as a client's (see TcpClientConnection).
        client->setReadBufferSize(TcpClientConnection::READ_BUFFER_BYTES);
        client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        client->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
        connect(client, &QTcpSocket::readyRead, this, [this] { emit readyRead(); });
        connect(client, &QTcpSocket::bytesWritten, this, &NetConnection::bytesWritten);
        connect(client, &QTcpSocket::disconnected, this, [this] { clientGone(); });
        connect(client, &QTcpSocket::errorOccurred, this, [this] { clientGone(); });
        emit clientConnected(clientPeer);
        emit notice(netClientConnectedNotice(clientPeer));
        emit writableChanged(true);
        // Data may have arrived before readyRead was connected above and would otherwise go
        // unannounced; client is tested because a slot may have closed the connection.
        if (client && client->bytesAvailable() > 0)
            emit readyRead();
    }
}

void TcpServerConnection::clientGone()
{
    // Both errorOccurred and disconnected lead here, and the second finds no client.
    if (!client)
        return;
    if (client->bytesAvailable() > 0)
        leftover.append(client->readAll());
    // Copied first, as dropClient() clears clientPeer.
    const QString peer = clientPeer;
    dropClient();
    if (!leftover.isEmpty())
        emit readyRead();
    emit writableChanged(false);
    emit lost(netClientGoneReason(peer));
}

void TcpServerConnection::dropClient()
{
    if (!client)
        return;
    // Keeps abort() from calling clientGone() through the disconnected signal.
    client->disconnect(this);
    client->abort();
    client->deleteLater();
    client = nullptr;
    clientPeer.clear();
}

QByteArray TcpServerConnection::read()
{
    QByteArray out;
    // Bytes of a client that has gone come out ahead of those of the present one.
    out.swap(leftover);
    if (client && client->bytesAvailable() > 0) {
        if (out.isEmpty())
            return client->readAll();
        out.append(client->readAll());
    }
    return out;
}

qint64 TcpServerConnection::write(const QByteArray &data)
{
    if (!client)
        return -1;
    return client->write(data);
}

qint64 TcpServerConnection::bytesToWrite() const
{
    return client ? client->bytesToWrite() : 0;
}

void TcpServerConnection::clear()
{
    leftover.clear();
    if (client && client->bytesAvailable() > 0)
        client->readAll();
}
