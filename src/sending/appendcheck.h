#pragma once

#include "config/sendrecords.h"

#include <QByteArray>
#include <QString>

// The check that hexadecimal sends (the send box by hand and on the timer, the multi-send rows)
// get appended, chosen under "发送时追加校验" (AppendCheck, stored with the settings). Stateless;
// safe on any thread.

/** The bytes to append to data, in wire order; empty for None. */
QByteArray appendedCheckBytes(const QByteArray &data, AppendCheck check);

/**
 * Appends the check of bytes to bytes, and the same check to the text shown for the send, as
 * lower-case hex pairs after one blank ("01 03" becomes "01 03 04"; blanks that end the text are
 * dropped first), so the receive area shows
 * what went out.
 */
void appendCheckToHexSend(QByteArray &bytes, QString &shownText, AppendCheck check);
