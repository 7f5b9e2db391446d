#pragma once

#include "net/netconnection.h"

#include <QHostAddress>

class QUdpSocket;
class QTimer;

/**
 * UDP to host:port, receiving on a local port (0: one the system picks). Each write() goes out
 * as one datagram (cut at the largest a datagram can carry), and readFrames() gives each datagram
 * received as it came, from whichever sender. There is no connection to lose: only the host
 * lookup and the binding of the local port can fail.
 *
 * Lives on the thread that created it; use only there.
 */
class UdpConnection : public NetConnection
{
    Q_OBJECT
public:
    static constexpr int MAX_DATAGRAM = 65507; // IPv4's limit, which holds for IPv6 too

    UdpConnection(const QString &host, quint16 port, quint16 localPort = 0,
                  QObject *parent = nullptr);
    ~UdpConnection() override;

    void setLookupTimeout(int ms) { lookupTimeoutMs = ms; }

    void open(const NetLineSettings &settings) override;
    void close() override;
    bool isOpen() const override { return open_; }
    QByteArray read() override;
    QList<QByteArray> readFrames() override;
    qint64 write(const QByteArray &data) override;
    qint64 bytesToWrite() const override { return 0; }
    void clear() override;
    bool supports(Feature feature) const override { return feature == Datagrams; }

    /** The port datagrams are received on, once open. */
    quint16 boundPort() const;

private:
    void bindTo(const QHostAddress &remote);
    void fail(const QString &reason);

    QString hostName;
    quint16 portNumber = 0;
    quint16 localPortNumber = 0;
    int lookupTimeoutMs = 10000;
    QHostAddress remoteAddress;
    QUdpSocket *socket = nullptr;
    QTimer *lookupTimer = nullptr;
    int lookupId = -1;
    bool open_ = false;
    int generation = 0;
};
