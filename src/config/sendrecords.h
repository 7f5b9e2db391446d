#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

/** One auto-reply rule: when a received frame contains includeStr, send sendStr. */
struct AutoReplyCfg
{
    bool enable = false;  // switched on in the rule dialog
    QString includeStr;   // text a received frame must contain
    QString sendStr;      // the reply exactly as typed
    bool hexSend = false; // sendStr is hexadecimal text, converted to bytes before sending

    bool operator==(const AutoReplyCfg &o) const
    {
        return enable == o.enable && includeStr == o.includeStr && sendStr == o.sendStr
               && hexSend == o.hexSend;
    }
    bool operator!=(const AutoReplyCfg &o) const { return !(*this == o); }
};

/** One stored multi-send row. */
struct MultiSendCfg
{
    QString str;      // the row's text as typed
    bool hex = false; // the text is hexadecimal text

    bool operator==(const MultiSendCfg &o) const { return str == o.str && hex == o.hex; }
    bool operator!=(const MultiSendCfg &o) const { return !(*this == o); }
};

/** The check appended to hexadecimal sends; the values are those stored as "appendCheck". */
enum class AppendCheck : int {
    None = 0,
    Sum8 = 1,        // the sum of the bytes modulo 256, one byte
    Crc16Modbus = 2, // two bytes, low byte first
};

/** The stored number read back: 0, 1 or 2; anything else is None. */
inline AppendCheck appendCheckFromStored(int stored)
{
    switch (stored) {
    case int(AppendCheck::Sum8):
        return AppendCheck::Sum8;
    case int(AppendCheck::Crc16Modbus):
        return AppendCheck::Crc16Modbus;
    default:
        return AppendCheck::None;
    }
}

Q_DECLARE_METATYPE(AutoReplyCfg)
Q_DECLARE_METATYPE(QList<AutoReplyCfg>)
Q_DECLARE_METATYPE(MultiSendCfg)
