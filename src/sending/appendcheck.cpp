#include "sending/appendcheck.h"

#include "sending/hexconvert.h"
#include "tools/checksum.h"
#include "tools/crc.h"

QByteArray appendedCheckBytes(const QByteArray &data, AppendCheck check)
{
    switch (check) {
    case AppendCheck::Sum8:
        return QByteArray(1, char(checksumOf(data, ChecksumMode::Sum) & 0xFFu));
    case AppendCheck::Crc16Modbus:
        return modbusCrcBytes(data);
    case AppendCheck::None:
        break;
    }
    return QByteArray();
}

void appendCheckToHexSend(QByteArray &bytes, QString &shownText, AppendCheck check)
{
    const QByteArray extra = appendedCheckBytes(bytes, check);
    if (extra.isEmpty())
        return;
    bytes += extra;
    // A typed text may end in blanks or a line break; the check follows the last pair directly.
    while (!shownText.isEmpty() && shownText.back().isSpace())
        shownText.chop(1);
    shownText += QLatin1Char(' ') + bytesToHex(extra).trimmed();
}
