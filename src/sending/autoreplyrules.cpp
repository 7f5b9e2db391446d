/*
 * Checks the rules being edited and filters out the disabled ones, leaving the list passed in
 * unchanged.
 */
#include "sending/autoreplyrules.h"

#include "sending/hexconvert.h"

AutoReplyRuleProblem firstRuleProblem(const QList<AutoReplyCfg> &rules)
{
    for (int i = 0; i < rules.size(); ++i) {
        const AutoReplyCfg &rule = rules.at(i);
        if (!rule.enable)
            continue;
        if (rule.includeStr.isEmpty())
            return {AutoReplyRuleProblem::EmptyCondition, i};
        // An empty hex reply passes, as isHexValid accepts empty text. The index counts disabled
        // rules too: a bad rule after two disabled ones gives 2.
        if (rule.hexSend && !isHexValid(rule.sendStr))
            return {AutoReplyRuleProblem::InvalidHexReply, i};
    }
    return {};
}

QList<AutoReplyCfg> enabledRules(const QList<AutoReplyCfg> &rules)
{
    QList<AutoReplyCfg> out;
    for (const AutoReplyCfg &rule : rules) {
        if (rule.enable)
            out.append(rule);
    }
    return out;
}
