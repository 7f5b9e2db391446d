#pragma once

#include <QByteArray>
#include <QString>

// Conversions between bytes and the hexadecimal text users type ("1F 0A 23") and see
// ("1f 0a 23 "). Stateless; safe on any thread.

/** Two lower-case digits and one blank per byte: 0x1F 0x0A give "1f 0a ". */
QString bytesToHex(const QByteArray &data);

/**
 * Reads the spaced form: the simplified text is taken in groups of three characters; a group of
 * one or two hex digits (and a blank) gives that byte, any other group 0x00. Callers check the
 * text with isHexValid first.
 */
QByteArray hexToBytes(const QString &text);

/**
 * True for the spaced form: the simplified text split at its blanks gives pieces of exactly two
 * hex digits, nothing else (no sign, no prefix). The empty text and a single hex digit are valid
 * too; blanks alone are not.
 */
bool isHexValid(const QString &text);

/** True when every character is a hexadecimal digit (the empty text included). */
bool isCompactHex(const QString &text);

/** "1F0A23" -> "1F 0A 23"; an odd last digit gets a leading zero: "1F0A2" -> "1F 0A 02". */
QString spaceHexPairs(const QString &text);
