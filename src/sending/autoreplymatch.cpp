#include "sending/autoreplymatch.h"

#include "mainwindow/recvrender.h"
#include "sending/hexconvert.h"

int findAutoReply(const QList<AutoReplyCfg> &rules, const QByteArray &frame, bool recvHex)
{
    if (rules.isEmpty())
        return -1;
    const QString text = recvHex ? bytesToHex(frame) : bytesToText(frame);
    for (int i = 0; i < rules.size(); ++i) {
        if (text.contains(rules.at(i).includeStr, Qt::CaseSensitive))
            return i;
    }
    return -1;
}

QByteArray autoReplyBytes(const AutoReplyCfg &rule)
{
    return rule.hexSend ? hexToBytes(rule.sendStr) : rule.sendStr.toUtf8();
}
