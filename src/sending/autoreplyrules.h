#pragma once

#include "config/sendrecords.h"

#include <QList>

// What the rule dialog checks before its rules may be put in force. Stateless; GUI thread in
// practice, but safe anywhere.

/** Why a rule keeps the rule dialog from closing. */
struct AutoReplyRuleProblem
{
    enum Kind { None, EmptyCondition, InvalidHexReply };
    Kind kind = None;
    int index = -1; // position in the list that was checked; -1 when kind is None
};

/**
 * The first enabled rule, in list order, that cannot be put in force: its condition is empty, or
 * it is a hex rule whose reply isHexValid rejects. Disabled rules are never looked at, since they
 * are dropped anyway.
 */
AutoReplyRuleProblem firstRuleProblem(const QList<AutoReplyCfg> &rules);

/** The enabled rules in list order, texts exactly as typed. */
QList<AutoReplyCfg> enabledRules(const QList<AutoReplyCfg> &rules);
