/*
 * Turns protocols and results into names and texts, and a protocol into an engine that the caller
 * still has to start. One table holds both names of a protocol, so the lookups in either direction
 * agree; an unknown value gives an empty string or false. transferSummary() takes the reason for a
 * failure from transferErrorText() and adds a clause only for what the result reports. The two
 * factories split the protocols between the ZMODEM classes and the X/YMODEM ones.
 */
#include "transfer/transferkinds.h"

#include "transfer/xymodem.h"
#include "transfer/zmodem.h"

#include <QCoreApplication>
#include <QDir>

namespace {

struct Named
{
    TransferProtocol protocol;
    const char *name;
    const char *title;
};

// A new protocol needs a row here, or its name and title come out empty and it cannot be parsed.
const Named protocols[] = {
    {TransferProtocol::Xmodem, "xmodem", "XMODEM"},
    {TransferProtocol::Xmodem1k, "xmodem-1k", "XMODEM-1K"},
    {TransferProtocol::Ymodem, "ymodem", "YMODEM"},
    {TransferProtocol::Zmodem, "zmodem", "ZMODEM"},
};

} // namespace

QString transferProtocolName(TransferProtocol protocol)
{
    for (const Named &p : protocols) {
        if (p.protocol == protocol)
            return QString::fromLatin1(p.name);
    }
    return QString();
}

// The match is exact, including case: "XMODEM" is refused, and *protocol is then left untouched.
bool parseTransferProtocol(const QString &name, TransferProtocol *protocol)
{
    for (const Named &p : protocols) {
        if (name == QLatin1String(p.name)) {
            *protocol = p.protocol;
            return true;
        }
    }
    return false;
}

QString transferProtocolTitle(TransferProtocol protocol)
{
    for (const Named &p : protocols) {
        if (p.protocol == protocol)
            return QString::fromLatin1(p.title);
    }
    return QString();
}

QString transferErrorText(TransferError error)
{
    // There is no default case, so a compiler can warn when a new TransferError has no text.
    switch (error) {
    case TransferError::None:
        break;
    case TransferError::Cancelled:
        return TransferText::tr("已取消");
    case TransferError::RemoteCancelled:
        return TransferText::tr("对方取消了传输");
    case TransferError::Timeout:
        return TransferText::tr("对方无响应");
    case TransferError::TooManyRetries:
        return TransferText::tr("重试次数过多");
    case TransferError::ProtocolError:
        return TransferText::tr("对方不合协议");
    case TransferError::FileError:
        return TransferText::tr("文件无法读写");
    }
    return QString();
}

QString transferSummary(const TransferResult &result, qint64 elapsedMs)
{
    // 12345 ms reads "12.3".
    const QString seconds = QString::number(elapsedMs / 1000.0, 'f', 1);
    // Each arg() fills the lowest-numbered marker left, so the calls must stay in the order of the
    // numbers.
    QString line =
        result.ok()
            ? TransferText::tr("文件传输完成：%1 字节，用时 %2 秒").arg(result.bytes).arg(seconds)
            : TransferText::tr("文件传输失败：%1，%2 字节，用时 %3 秒")
                  .arg(transferErrorText(result.error))
                  .arg(result.bytes)
                  .arg(seconds);
    if (result.retries > 0)
        line += TransferText::tr("，重试 %1 次").arg(result.retries);
    if (!result.partialFile.isEmpty())
        line += TransferText::tr("，未收完的部分在 %1")
                    .arg(QDir::toNativeSeparators(result.partialFile));
    if (result.paddingKept)
        line += TransferText::tr("，XMODEM 文件末尾保留了发送方的填充");
    return line;
}

std::unique_ptr<TransferEngine> makeTransferSender(TransferProtocol protocol,
                                                   const QStringList &files)
{
    if (protocol == TransferProtocol::Zmodem)
        return std::make_unique<ZmodemSender>(files);
    // XMODEM, XMODEM-1K and YMODEM share one class, which picks block size and batch behaviour
    // from the protocol.
    return std::make_unique<XymodemSender>(protocol, files);
}

std::unique_ptr<TransferEngine> makeTransferReceiver(TransferProtocol protocol,
                                                     const QString &folder)
{
    if (protocol == TransferProtocol::Zmodem)
        return std::make_unique<ZmodemReceiver>(folder);
    return std::make_unique<XymodemReceiver>(protocol, folder);
}
