/*
 * Gives the user-facing sentence for each way a network connection fails, ends or has something to
 * report. These are free functions without a class's tr(), so they name the translation context
 * "NetConnection" themselves, and the text is looked up at each call. netSocketErrorReason() maps
 * socket errors onto these sentences and falls back on the system's own text.
 */
#include "net/netreasons.h"

#include <QCoreApplication>

QString netSocketErrorReason(QAbstractSocket::SocketError error, const QString &host,
                             const QString &systemText)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QCoreApplication::translate("NetConnection", "连接被拒绝");
    case QAbstractSocket::RemoteHostClosedError:
        return netPeerClosedReason();
    // The only case that uses host; the others describe the connection or the local side.
    case QAbstractSocket::HostNotFoundError:
        return QCoreApplication::translate("NetConnection", "找不到主机“%1”").arg(host);
    case QAbstractSocket::SocketTimeoutError:
        // The same sentence NetPortConnection::open() gives when its own limit runs out, so a
        // timeout reads alike whoever noticed it.
        return netConnectTimeoutReason();
    case QAbstractSocket::AddressInUseError:
        return QCoreApplication::translate("NetConnection", "地址已被占用");
    case QAbstractSocket::SocketAddressNotAvailableError:
        return QCoreApplication::translate("NetConnection", "本机没有这个地址");
    case QAbstractSocket::SocketAccessError:
        return QCoreApplication::translate("NetConnection", "权限不足");
    case QAbstractSocket::NetworkError:
        // This error covers many causes, so the system's text is kept in parentheses to tell them
        // apart.
        return QCoreApplication::translate("NetConnection", "网络出错（%1）").arg(systemText);
    default:
        // Errors without a sentence of their own pass through in the system's wording,
        // untranslated here.
        return systemText;
    }
}

QString netConnectTimeoutReason()
{
    return QCoreApplication::translate("NetConnection", "连接超时");
}

QString netNoAnswerReason()
{
    return QCoreApplication::translate("NetConnection", "服务器没有应答");
}

QString netPeerClosedReason()
{
    return QCoreApplication::translate("NetConnection", "连接被对方关闭");
}

QString netBadAddressReason(const QString &address)
{
    return QCoreApplication::translate("NetConnection", "无效的地址“%1”").arg(address);
}

QString netComPortRefusedNotice()
{
    return QCoreApplication::translate(
        "NetConnection", "服务器不支持远程串口（RFC 2217），串口参数不会生效，按普通数据流继续");
}

QString netClientRefusedNotice(const QString &peer)
{
    return QCoreApplication::translate("NetConnection",
                                       "已拒绝 %1 的连接：同一时间只接受一个客户端")
        .arg(peer);
}

QString netClientConnectedNotice(const QString &peer)
{
    return QCoreApplication::translate("NetConnection", "客户端 %1 已连接").arg(peer);
}

QString netClientGoneReason(const QString &peer)
{
    return QCoreApplication::translate("NetConnection", "客户端 %1 已断开").arg(peer);
}
