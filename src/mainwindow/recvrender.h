#pragma once

#include "serial/timestamp.h"

#include <QByteArray>
#include <QString>

// How a frame reads in the receive area and in the receive file. Pure functions; GUI thread.

/** The bytes up to the first zero byte (or all of them), decoded as UTF-8. */
QString bytesToText(const QByteArray &data);

/**
 * The frame as rich text for the receive area: bytesToText, with markup characters escaped (a
 * device that sends "<" or "&" must not lose characters or restyle the view), then blanks as
 * "&nbsp;" and CR LF pairs as "<br>".
 */
QString bytesToHtml(const QByteArray &data);

/**
 * What bytesToHtml shows, as plain characters: blanks become no-break spaces, CR LF pairs become
 * line breaks ("\n"), and the other white space (tabs, lone CR or LF) collapses to one blank, as
 * markup white space does. The receive area inserts this directly instead of parsing markup,
 * which keeps it fast; each line break starts a paragraph of its own there, so only the lines in
 * view are ever laid out.
 */
QString bytesToDisplayText(const QByteArray &data);

/** Plain text with every line break (CR LF, lone CR, lone LF) as one "\n". */
QString plainLineBreaks(QString text);

/** The receive filter: true when filterOn and filterText does not occur in the rendering. */
bool isFilteredOut(bool filterOn, const QString &filterText, bool asHex, const QByteArray &data);
