#pragma once

#include "config/sendrecords.h"

#include <QByteArray>
#include <QList>
#include <QString>

/**
 * The rule that answers a received frame: the first rule, in list order, whose condition occurs
 * in frameText, the frame as the receive area reads it (its lower-case hex form "1f 0a " in hex
 * mode, else its UTF-8 text up to the first zero byte). Returns its index, or -1. An empty
 * condition matches every frame.
 */
int findAutoReply(const QList<AutoReplyCfg> &rules, const QString &frameText);

/** The bytes a rule sends: its reply read as hex when hexSend, else as UTF-8 text. */
QByteArray autoReplyBytes(const AutoReplyCfg &rule);
