#pragma once

#include <QByteArray>
#include <QString>

// The check that hexadecimal sends (the send box by hand and on the timer, the multi-send rows)
// get appended, chosen under "发送时追加校验". Stateless; safe on any thread.

/** The values are those stored as "appendCheck". */
enum class AppendCheck : int {
    None = 0,
    Sum8 = 1,        // the sum of the bytes modulo 256, one byte
    Crc16Modbus = 2, // two bytes, low byte first
};

/** The stored number read back: 0, 1 or 2; anything else is None. */
AppendCheck appendCheckFromStored(int stored);

/** The bytes to append to data, in wire order; empty for None. */
QByteArray appendedCheckBytes(const QByteArray &data, AppendCheck check);

/**
 * Appends the check of bytes to bytes, and the same check to the text shown for the send, as
 * lower-case hex pairs after one blank ("01 03" becomes "01 03 04"; blanks that end the text are
 * dropped first), so the receive area shows
 * what went out.
 */
void appendCheckToHexSend(QByteArray &bytes, QString &shownText, AppendCheck check);
