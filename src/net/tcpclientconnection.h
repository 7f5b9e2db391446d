#pragma once

#include "net/netconnection.h"

#include <QAbstractSocket>

class QTcpSocket;
class QTimer;

/**
 * A raw TCP connection to host:port: the bytes of the stream, nothing added. Fails with a reason
 * when the host is not found, the connection is refused or not made within the connect timeout;
 * a connection that ends while open is lost (closed by the peer, or a network error).
 *
 * Lives on the thread that created it; use only there.
 */
class TcpClientConnection : public NetConnection
{
    Q_OBJECT
public:
    static constexpr int DEFAULT_CONNECT_TIMEOUT_MS = 10000;
    /**
     * What the socket takes from the system before the reader has read it. Unbounded, a reader
     * that falls behind gets the whole of the system's buffer (megabytes on loopback) in one
     * fresh block, whose pages cost more to fault in than the bytes cost to handle; bounded, the
     * rest waits in the system, and the sender is slowed by TCP itself.
     */
    static constexpr qint64 READ_BUFFER_BYTES = 64 * 1024;

    TcpClientConnection(const QString &host, quint16 port, QObject *parent = nullptr);
    ~TcpClientConnection() override;

    /** How long the host lookup and the TCP handshake may take together. */
    void setConnectTimeout(int ms) { connectTimeoutMs = ms; }

    void open(const NetLineSettings &settings) override;
    void close() override;
    bool isOpen() const override { return state == Open; }
    QByteArray read() override;
    qint64 write(const QByteArray &data) override;
    qint64 bytesToWrite() const override;
    void clear() override;

    QString host() const { return hostName; }
    quint16 port() const { return portNumber; }

protected:
    enum State {
        Closed,
        Connecting, // looking the host up, connecting, or (for subclasses) negotiating
        Open,
    };
    /** The TCP connection is up; the default opens at once. */
    virtual void socketConnected();
    /** Bytes arrived on the socket; the default lets the reader take them. */
    virtual void socketReadable();
    /** The socket handed count bytes to the network; the default reports them as data. */
    virtual void socketBytesWritten(qint64 count);
    /** Whatever is left to read when the connection ends, before lost() is reported. */
    virtual void keepUnread();

    void finishOpen();
    void failOpen(const QString &reason);
    void loseConnection(const QString &reason);
    void startTimer(int ms);
    void stopTimer();
    /** The timer started with startTimer() ran out; the default fails the open. */
    virtual void timerExpired();

    QTcpSocket *socket = nullptr;
    State state = Closed;
    QByteArray leftover; // read from a socket that is gone, not taken by read() yet

private:
    void socketError(QAbstractSocket::SocketError error);
    void dropSocket();

    QString hostName;
    quint16 portNumber = 0;
    int connectTimeoutMs = DEFAULT_CONNECT_TIMEOUT_MS;
    int generation = 0;
    QTimer *timer = nullptr;
};
