#pragma once

#include "net/netconnection.h"
#include "net/netendpoint.h"
#include "serial/connection.h"

#include <QList>

/**
 * A network connection as a port of the terminal session: the worker opens, reads, writes and
 * closes it exactly as a serial port.
 *
 * The worker's open() is synchronous while a network connection reports its open later; open()
 * therefore waits for that answer in an event loop of its own, on the worker's thread, bounded by
 * OPEN_LIMIT_MS (the connection's own timeouts normally answer well before). The window's thread
 * never waits on it, and stopping the worker's thread ends the wait at once.
 *
 * A connection that keeps datagrams hands each one over whole (readMessages()), so that one
 * datagram is one frame. A TCP server's client that goes is no lost device: the server listens on
 * and the next client carries on; the user hears of both through notice().
 */
class NetPortConnection : public Connection
{
    Q_OBJECT
public:
    /** The longest open() waits, above the connect and answer timeouts of the connections. */
    static constexpr int OPEN_LIMIT_MS = 20000;

    /** Takes connection (closed), which then belongs to this. */
    NetPortConnection(const NetEndpoint &endpoint, NetConnection *connection,
                      const LineSettings &settings, QObject *parent = nullptr);
    /** A connection of the endpoint's kind. */
    NetPortConnection(const NetEndpoint &endpoint, const LineSettings &settings,
                      QObject *parent = nullptr);

    QString target() const override { return netUrl(endpoint); }
    bool open() override;
    QString openFailure() const override { return failure; }
    bool isOpen() const override { return net->isOpen(); }
    void close() override;

    qint64 bytesAvailable() const override;
    QByteArray read() override;
    bool keepsMessages() const override { return net->supports(NetConnection::Datagrams); }
    QList<QByteArray> readMessages() override;
    bool canWrite() const override { return net->canWrite(); }
    qint64 write(const QByteArray &data) override;
    qint64 bytesToWrite() const override { return net->bytesToWrite(); }
    int lineRate() const override;

    LineControls lineControls() const override;
    bool setDataTerminalReady(bool on) override;
    bool setRequestToSend(bool on) override;
    bool setBreakEnabled(bool on) override;
    bool hasLineSettings() const override { return net->supports(NetConnection::LineSettings); }
    bool setLineSettings(const LineSettings &settings) override;
    void purge() override;

    NetConnection *netConnection() const { return net; }

    /**
     * The connection a port name in one of the network forms (netendpoint.h) stands for; null
     * for any other name (a serial port's). The worker's connection maker.
     */
    static Connection *forPortName(const QString &portName, const LineSettings &settings,
                                   QObject *parent);

private:
    NetLineSettings netSettings() const;
    void onLost(const QString &why);

    NetEndpoint endpoint;
    NetConnection *net;
    LineSettings settings;
    QString failure;
    mutable QByteArray unread; // taken from net by bytesAvailable(), not read yet
    bool serverKind;
};
