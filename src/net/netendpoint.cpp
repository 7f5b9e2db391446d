/*
 * Translates between the text form of a network port and NetEndpoint, and makes the matching
 * connection. One scheme table serves isNetUrl(), parseNetUrl() and netUrl(), so recognising,
 * reading and writing cannot drift apart. parseNetUrl() works from the outside in: scheme, then
 * the UDP option, then the port after the last colon, and what remains is the host.
 * createNetConnection() then picks the class by kind.
 */
#include "net/netendpoint.h"

#include "net/rfc2217connection.h"
#include "net/tcpclientconnection.h"
#include "net/tcpserverconnection.h"
#include "net/udpconnection.h"

#include <QHostAddress>

namespace {

struct Scheme
{
    const char *name;
    NetEndpoint::Kind kind;
};
const Scheme SCHEMES[] = {
    {"rfc2217://", NetEndpoint::Rfc2217},
    {"tcp://", NetEndpoint::TcpClient},
    {"tcp-server://", NetEndpoint::TcpServer},
    {"udp://", NetEndpoint::Udp},
};

// Accepts 1 to 65535 and writes *port only on success. Five digits at most keep the number far
// from overflowing: "65536" fails on the range, "000080" on its length.
bool parsePort(const QString &text, quint16 *port)
{
    // Digits only: toUInt() would also take "+80" or " 80".
    if (text.isEmpty() || text.size() > 5)
        return false;
    for (QChar c : text) {
        if (!c.isDigit() || c.unicode() > 127)
            return false;
    }
    const uint value = text.toUInt();
    if (value == 0 || value > 65535)
        return false;
    *port = quint16(value);
    return true;
}

// ASCII letters, digits, '-', '.' and '_' only, which lets IPv4 literals through as well; a colon,
// slash or space is refused.
bool validHostName(const QString &host)
{
    if (host.isEmpty())
        return false;
    for (QChar c : host) {
        const ushort u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
                        || u == '-' || u == '.' || u == '_';
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

bool isNetUrl(const QString &text)
{
    const QString t = text.trimmed();
    for (const Scheme &s : SCHEMES) {
        if (t.startsWith(QLatin1String(s.name), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool parseNetUrl(const QString &text, NetEndpoint *endpoint)
{
    const QString t = text.trimmed();
    // Everything is gathered in a local endpoint and copied at the end, so a failure halfway
    // leaves the caller's untouched.
    NetEndpoint e;
    QString rest;
    bool known = false;
    for (const Scheme &s : SCHEMES) {
        const QLatin1String name(s.name);
        if (t.startsWith(name, Qt::CaseInsensitive)) {
            e.kind = s.kind;
            rest = t.mid(name.size());
            known = true;
            break;
        }
    }
    if (!known)
        return false;

    if (e.kind == NetEndpoint::Udp) {
        const int query = rest.indexOf(QLatin1Char('?'));
        if (query >= 0) {
            const QString option = rest.mid(query + 1);
            if (!option.startsWith(QLatin1String("local="))
                || !parsePort(option.mid(6), &e.localPort))
                return false;
            rest.truncate(query);
        }
    }

    // The last colon, because an IPv6 literal has its own: "[::1]:80" splits into "[::1]" and
    // "80".
    const int colon = rest.lastIndexOf(QLatin1Char(':'));
    if (colon < 0 || !parsePort(rest.mid(colon + 1), &e.port))
        return false;
    QString host = rest.left(colon);
    if (host.startsWith(QLatin1Char('['))) {
        if (!host.endsWith(QLatin1Char(']')))
            return false;
        // The host is kept without brackets; netUrl() puts them back when it finds a colon in it.
        host = host.mid(1, host.size() - 2);
        QHostAddress address;
        if (!address.setAddress(host) || address.protocol() != QAbstractSocket::IPv6Protocol)
            return false;
    } else if (host.isEmpty() && e.kind == NetEndpoint::TcpServer) {
        host = QStringLiteral("127.0.0.1");
    } else if (!validHostName(host)) {
        // Also refuses an IPv6 literal without brackets: its colons would hide the port.
        return false;
    }
    e.host = host;
    *endpoint = e;
    return true;
}

QString netUrl(const NetEndpoint &endpoint)
{
    QString scheme;
    for (const Scheme &s : SCHEMES) {
        if (s.kind == endpoint.kind)
            scheme = QLatin1String(s.name);
    }
    const QString host = endpoint.host.contains(QLatin1Char(':'))
                             ? QLatin1Char('[') + endpoint.host + QLatin1Char(']')
                             : endpoint.host;
    QString url = scheme + host + QLatin1Char(':') + QString::number(endpoint.port);
    // A local port of 0 is left out, as parsePort() would refuse "?local=0"; reading the shorter
    // form gives 0 again.
    if (endpoint.kind == NetEndpoint::Udp && endpoint.localPort != 0)
        url += QStringLiteral("?local=") + QString::number(endpoint.localPort);
    return url;
}

NetConnection *createNetConnection(const NetEndpoint &endpoint, QObject *parent)
{
    switch (endpoint.kind) {
    case NetEndpoint::Rfc2217:
        return new Rfc2217Connection(endpoint.host, endpoint.port, parent);
    case NetEndpoint::TcpClient:
        return new TcpClientConnection(endpoint.host, endpoint.port, parent);
    case NetEndpoint::TcpServer:
        return new TcpServerConnection(endpoint.host, endpoint.port, parent);
    case NetEndpoint::Udp:
        return new UdpConnection(endpoint.host, endpoint.port, endpoint.localPort, parent);
    }
    // Reached only with a kind outside the enum; every named kind returns above.
    return nullptr;
}
