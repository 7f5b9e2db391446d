#pragma once

#include <QAbstractSocket>
#include <QString>

// The sentences a network connection gives the user when it fails, is lost or has something to
// say. Each is whole, without the connection's name: the window puts that in front.

/** Why a socket error ended (or prevented) a connection to host; systemText is the socket's. */
QString netSocketErrorReason(QAbstractSocket::SocketError error, const QString &host,
                             const QString &systemText);
/** The connection was not made within the connect timeout. */
QString netConnectTimeoutReason();
/** A remote serial port server took the connection but never answered the negotiation. */
QString netNoAnswerReason();
QString netPeerClosedReason();
/** An address the user typed for a server or a local port is not one. */
QString netBadAddressReason(const QString &address);
/** The server turned the remote serial port option down: the bytes still flow, settings don't. */
QString netComPortRefusedNotice();
/** A server that has its client turned another one away. */
QString netClientRefusedNotice(const QString &peer);
QString netClientConnectedNotice(const QString &peer);
QString netClientGoneReason(const QString &peer);
