#pragma once

#include "sending/sendrecords.h"

#include <QByteArray>
#include <QList>

/**
 * The rule that answers a received frame: the first rule, in list order, whose condition occurs
 * in the frame's text (its lower-case hex form "1f 0a " when recvHex, else its UTF-8 text up to
 * the first zero byte). Returns its index, or -1. An empty condition matches every frame.
 */
int findAutoReply(const QList<AutoReplyCfg> &rules, const QByteArray &frame, bool recvHex);

/** The bytes a rule sends: its reply read as hex when hexSend, else as UTF-8 text. */
QByteArray autoReplyBytes(const AutoReplyCfg &rule);
