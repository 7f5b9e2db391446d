#pragma once

#include <QString>
#include <QtGlobal>

/**
 * Where a network connection goes, and its name in the port list: rfc2217://host:port,
 * tcp://host:port, tcp-server://address:port or udp://host:port (an IPv6 literal in brackets).
 * A UDP connection receives on a port of its own, by default one the system picks; a chosen one
 * is written udp://host:port?local=N.
 */
struct NetEndpoint
{
    enum Kind {
        Rfc2217,
        TcpClient,
        TcpServer,
        Udp,
    };
    Kind kind = TcpClient;
    QString host; // a name, an IPv4 literal or an IPv6 literal without brackets
    quint16 port = 0;
    quint16 localPort = 0; // UDP only; 0: any free one

    bool operator==(const NetEndpoint &o) const
    {
        return kind == o.kind && host == o.host && port == o.port && localPort == o.localPort;
    }
};

/** True when text names a network connection by one of the schemes, well formed or not. */
bool isNetUrl(const QString &text);
/**
 * Reads one of the forms above (scheme in any case, spaces around ignored). A server with no
 * address listens on 127.0.0.1. False, leaving *endpoint alone, when the text is not one.
 */
bool parseNetUrl(const QString &text, NetEndpoint *endpoint);
/** The form parseNetUrl() reads back to the same endpoint. */
QString netUrl(const NetEndpoint &endpoint);

class NetConnection;
class QObject;
/** A closed connection of the endpoint's kind. */
NetConnection *createNetConnection(const NetEndpoint &endpoint, QObject *parent = nullptr);
