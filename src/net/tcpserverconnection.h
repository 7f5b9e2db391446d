#pragma once

#include "net/netconnection.h"

#include <QHostAddress>

class QTcpServer;
class QTcpSocket;

/**
 * A TCP server with one client at a time: open() listens on address:port (opened() once it
 * does), the client that connects carries the bytes. Another client while one is connected is
 * turned away and reported through notice(); a client that goes is lost(), and the server goes on
 * listening for the next one. Without a client, write() sends nothing and returns -1, and
 * canWrite() is false.
 *
 * Lives on the thread that created it; use only there.
 */
class TcpServerConnection : public NetConnection
{
    Q_OBJECT
public:
    /** address: an IP literal, "localhost", or empty for 127.0.0.1. */
    TcpServerConnection(const QString &address, quint16 port, QObject *parent = nullptr);
    ~TcpServerConnection() override;

    void open(const NetLineSettings &settings) override;
    void close() override;
    bool isOpen() const override { return server != nullptr; }
    QByteArray read() override;
    qint64 write(const QByteArray &data) override;
    bool canWrite() const override { return client != nullptr; }
    qint64 bytesToWrite() const override;
    void clear() override;

    bool hasClient() const { return client != nullptr; }
    /** "address:port" of the client, empty without one. */
    QString clientName() const { return clientPeer; }
    /** The port listened on (the one asked for, or the system's pick for 0). */
    quint16 serverPort() const;

signals:
    void clientConnected(const QString &peer);

private:
    void acceptPending();
    void clientGone();
    void dropClient();
    void reportLater(bool failure, const QString &reason);

    QString addressText;
    quint16 portNumber = 0;
    QTcpServer *server = nullptr;
    QTcpSocket *client = nullptr;
    QString clientPeer;
    QByteArray leftover;
    int generation = 0;
};
