#pragma once

#include "receive/ansiparser.h"
#include "receive/highlightrules.h"
#include "receive/recvrender.h"

#include <QByteArray>

/**
 * Gives the text runs of the receive area their styles: the colours and attributes a device sets
 * with escape sequences in what it sends (when that option is on; off, the sequences are shown as
 * the bytes they are), and the user's highlight rules. Received frames shown as text go through
 * one parser in the order shown, so a sequence or a colour runs on from one frame into the next;
 * frames shown as hex and sent frames leave it alone.
 *
 * A frame without ESC, with no sequence pending and no colour in force, costs one memchr: the
 * run stays as frameRun() made it. Pure logic; GUI thread.
 */
class RecvStyler
{
public:
    void setAnsiColors(bool on);
    bool ansiColors() const { return ansiOn; }
    void setHighlightRules(const QList<HighlightRuleCfg> &list) { rules.setRules(list); }
    /** The area was emptied: what follows starts with no colour and no pending sequence. */
    void reset() { parser.reset(); }

    /** Styles run, which frameRun() made of the frame's data with the same arguments. */
    void style(RecvRun &run, FrameLayout layout, bool received, const QByteArray &data,
               bool recvHex, bool asArrived);
    /** frameRun(), styled: a frame with sequences is rendered once, without them. */
    RecvRun styledRun(FrameLayout layout, bool received, qint64 timeMs, const QByteArray &data,
                      bool recvHex, bool asArrived);

private:
    bool parses(bool received, const QByteArray &data, bool recvHex) const;
    void parse(RecvRun &run, FrameLayout layout, const QByteArray &data, bool asArrived);

    AnsiParser parser;
    HighlightRules rules;
    bool ansiOn = true;
};

/**
 * The text of a run as frameRun() renders it (plainLineBreaks when plainBreaks, else the
 * display text), made from text without sequences, with the positions of changes moved along.
 */
QString renderStyledText(QString text, QVector<StyleChange> &changes, bool plainBreaks);
