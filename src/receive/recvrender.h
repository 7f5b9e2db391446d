#pragma once

#include "receive/textstyle.h"

#include <QByteArray>
#include <QString>

// How a frame reads in the receive area, in the receive filter and in auto reply. Pure
// functions; any thread.

/** The bytes up to the first zero byte (or all of them), decoded as UTF-8. */
QString bytesToText(const QByteArray &data);

/**
 * The frame as the receive area shows a paragraph of it, in plain characters: bytesToText with
 * blanks as no-break spaces and CR LF pairs as line breaks ("\n"), while the other white space
 * (tabs, a lone CR or LF) collapses to one blank, as it does in markup. Markup characters are
 * data, shown as sent.
 */
QString bytesToDisplayText(const QByteArray &data);

/** Plain text with every line break (CR LF, lone CR, lone LF) as one "\n". */
QString plainLineBreaks(QString text);

/**
 * The text that the receive filter and auto reply search a frame for: its lower-case hex form
 * ("1f 0a ") when asHex, else bytesToText.
 */
QString frameMatchText(const QByteArray &data, bool asHex);

/** The receive filter: true when filterOn and filterText does not occur in frameMatchText. */
bool isFilteredOut(bool filterOn, const QString &filterText, bool asHex, const QByteArray &data);

/** Where a frame goes in the receive area. */
enum class FrameLayout : quint8 {
    Line,              // a paragraph of its own: time stamp, " 收: " or " 发: ", the data
    ReceivedParagraph, // continuous mode: "收: " starts a run of received frames
    Continuation,      // continuous mode: a received frame that continues the run
    SentParagraph,     // continuous mode: "发: " and the sent text, a paragraph of its own
};

/** One stretch of the receive area: a coloured mark that starts a paragraph, then text. */
struct RecvRun
{
    RecvRun() = default;
    // Styles come afterwards, where there are any.
    RecvRun(const QString &mark, bool received, const QString &text)
        : mark(mark), received(received), text(text)
    {
    }

    QString mark;         // empty for text that continues the last paragraph
    bool received = true; // the mark's colour: received (green) or sent (red)
    QString text;
    // Stretches of text in a style of their own (a device's colours, highlight rules), sorted
    // and disjoint; the rest is plain. The mark may get a background from a rule.
    QVector<StyledRange> styles;
    TextStyle markStyle;

    bool operator==(const RecvRun &o) const
    {
        return mark == o.mark && received == o.received && text == o.text && styles == o.styles
               && markStyle == o.markStyle;
    }
};

/**
 * What one frame shows as. Received frames are shown as hex when recvHex is on, sent frames
 * always as text; text shows bidirectional controls as marks (withVisibleBidiControls). A
 * continuation is appended as plain text (plainLineBreaks) when it arrives, and as a paragraph's
 * text (bytesToDisplayText) when the area is rebuilt (asArrived false).
 */
RecvRun frameRun(FrameLayout layout, bool received, qint64 timeMs, const QByteArray &data,
                 bool recvHex, bool asArrived);
