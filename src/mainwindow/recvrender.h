#pragma once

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
 * What bytesToHtml shows, as the characters a text document holds once that markup is read:
 * blanks become no-break spaces, CR LF pairs become line separators (U+2028), and the other
 * white space (tabs, lone CR or LF) collapses to one blank, as markup white space does. The
 * receive area inserts this directly instead of parsing markup, which keeps it fast.
 */
QString bytesToDisplayText(const QByteArray &data);

/** The receive filter: true when filterOn and filterText does not occur in the rendering. */
bool isFilteredOut(bool filterOn, const QString &filterText, bool asHex, const QByteArray &data);

/** "hh:mm:ss.zzz" to milliseconds since midnight; -1 when the text is not in that form. */
int timeStampToMsecs(const QString &timeStamp);
/** Milliseconds since midnight to "hh:mm:ss.zzz". */
QString msecsToTimeStamp(int msecs);
