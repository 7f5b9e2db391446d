/*
 * Finds the reply to a frame by case-sensitive substring search and encodes it.
 */
#include "sending/autoreplymatch.h"

#include "sending/hexconvert.h"

// The enable flag is not consulted, so disabled rules in the list match too.
int findAutoReply(const QList<AutoReplyCfg> &rules, const QString &frameText)
{
    for (int i = 0; i < rules.size(); ++i) {
        if (frameText.contains(rules.at(i).includeStr, Qt::CaseSensitive))
            return i;
    }
    return -1;
}

QByteArray autoReplyBytes(const AutoReplyCfg &rule)
{
    return rule.hexSend ? hexToBytes(rule.sendStr) : rule.sendStr.toUtf8();
}
