/*
 * Runs one outgoing TCP stream as a small state machine: open() goes to Connecting, finishOpen()
 * to Open, and a close, failure or loss back to Closed. Socket signals and the timer lead into
 * virtual hooks, so a subclass can put its own negotiation between the TCP connection and
 * finishOpen(). dropSocket() is the one place that lets a socket go, and bytes rescued from it
 * wait in leftover for read().
 */
#include "net/tcpclientconnection.h"

#include "net/netreasons.h"

#include <QTcpSocket>
#include <QTimer>

TcpClientConnection::TcpClientConnection(const QString &host, quint16 port, QObject *parent)
    : NetConnection(parent), hostName(host), portNumber(port)
{
}

TcpClientConnection::~TcpClientConnection()
{
    dropSocket();
}

void TcpClientConnection::open(const NetLineSettings &settings)
{
    Q_UNUSED(settings)
    close();
    state = Connecting;
    socket = new QTcpSocket(this);
    socket->setReadBufferSize(READ_BUFFER_BYTES);
    connect(socket, &QTcpSocket::connected, this, [this] {
        stopTimer();
        // A terminal sends a few bytes at a time and waits for the answer: no Nagle delay.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
        // Still Connecting here: finishOpen() changes that, and with the connect timer stopped an
        // override may start it again for a wait of its own.
        socketConnected();
    });
    connect(socket, &QTcpSocket::readyRead, this, [this] { socketReadable(); });
    connect(socket, &QTcpSocket::bytesWritten, this,
            [this](qint64 count) { socketBytesWritten(count); });
    connect(socket, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError error) { socketError(error); });
    // A peer's close can raise errorOccurred() as well as disconnected(); the first one handled
    // drops the socket and its connections, so the loss is reported once.
    connect(socket, &QTcpSocket::disconnected, this,
            [this] { socketError(QAbstractSocket::RemoteHostClosedError); });
    startTimer(connectTimeoutMs);
    socket->connectToHost(hostName, portNumber);
}

void TcpClientConnection::close()
{
    ++generation;
    stopTimer();
    dropSocket();
    leftover.clear();
    state = Closed;
}

void TcpClientConnection::dropSocket()
{
    if (!socket)
        return;
    // Must come before abort(), whose disconnected() would otherwise run back into socketError().
    socket->disconnect(this);
    // abort() would throw away what is still queued for sending; a closing socket sends it
    // first, then goes away by itself.
    if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() > 0) {
        QTcpSocket *closing = socket;
        closing->setParent(nullptr); // outlives this connection if need be
        connect(closing, &QTcpSocket::disconnected, closing, &QObject::deleteLater);
        QTimer::singleShot(5000, closing, &QObject::deleteLater);
        closing->disconnectFromHost();
    } else {
        socket->abort();
        // Not a plain delete, because this may run inside one of the socket's own signals.
        socket->deleteLater();
    }
    socket = nullptr;
}

QByteArray TcpClientConnection::read()
{
    QByteArray out;
    // Older bytes go first, and leftover is emptied in the same step: "ab" left over and "cd" in
    // the socket give "abcd".
    out.swap(leftover);
    if (socket && socket->bytesAvailable() > 0) {
        if (out.isEmpty())
            return socket->readAll();
        out.append(socket->readAll());
    }
    return out;
}

qint64 TcpClientConnection::write(const QByteArray &data)
{
    if (state != Open || !socket)
        return -1;
    return socket->write(data);
}

qint64 TcpClientConnection::bytesToWrite() const
{
    return socket ? socket->bytesToWrite() : 0;
}

void TcpClientConnection::clear()
{
    leftover.clear();
    if (socket && socket->bytesAvailable() > 0)
        socket->readAll();
}

void TcpClientConnection::socketConnected()
{
    finishOpen();
}

void TcpClientConnection::socketReadable()
{
    if (state == Open)
        emit readyRead();
}

void TcpClientConnection::socketBytesWritten(qint64 count)
{
    emit bytesWritten(count);
}

void TcpClientConnection::keepUnread()
{
    if (socket && socket->bytesAvailable() > 0)
        leftover.append(socket->readAll());
}

void TcpClientConnection::finishOpen()
{
    stopTimer();
    state = Open;
    emit opened();
    // Bytes that came while Connecting got no readyRead(), so they are announced now; a slot on
    // opened() may have closed the connection, hence the fresh look at socket.
    if (socket && socket->bytesAvailable() > 0)
        socketReadable();
}

void TcpClientConnection::failOpen(const QString &reason)
{
    // Has to precede the copy of generation: close() raises it, say from 3 to 4, and the report
    // goes out only while it is still 4.
    close();
    // Reported from the event loop, so that open() never reports inside the call; a close() or
    // a new open() in between makes the report stale.
    const int attempt = generation;
    QMetaObject::invokeMethod(
        this,
        [this, attempt, reason] {
            if (attempt == generation)
                emit failed(reason);
        },
        Qt::QueuedConnection);
}

void TcpClientConnection::loseConnection(const QString &reason)
{
    // Bytes that came just before the end are still the peer's: they are read before the loss.
    keepUnread();
    stopTimer();
    // Follows keepUnread() because abort() discards unread input; close() would not do here, as it
    // clears leftover.
    dropSocket();
    state = Closed;
    if (!leftover.isEmpty())
        emit readyRead();
    emit lost(reason);
}

void TcpClientConnection::socketError(QAbstractSocket::SocketError error)
{
    if (!socket)
        return;
    const QString reason = netSocketErrorReason(error, hostName, socket->errorString());
    if (state == Connecting)
        failOpen(reason);
    else if (state == Open)
        loseConnection(reason);
}

void TcpClientConnection::startTimer(int ms)
{
    // Made on first use and then reused; starting it while it runs begins the wait anew.
    if (!timer) {
        timer = new QTimer(this);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this] { timerExpired(); });
    }
    timer->start(ms);
}

void TcpClientConnection::stopTimer()
{
    if (timer)
        timer->stop();
}

void TcpClientConnection::timerExpired()
{
    if (state == Connecting)
        failOpen(netConnectTimeoutReason());
}
