#pragma once

#include "receive/textstyle.h"

#include <QString>
#include <QVector>

/** Where the style of a parsed text changes: from position on (in the text without sequences). */
struct StyleChange
{
    int position = 0;
    TextStyle style;
};

/**
 * Takes the escape sequences out of a device's text and follows the colours and attributes they
 * set (SGR: the 8 + 8 colours, 256 colours, true colour, bold, italic, underline, strike-out,
 * inverse and their resets). Every other sequence, CSI, OSC, DCS and the short ESC ones, is
 * removed without effect: the receive area is a log, not a terminal, so cursor moves and mode
 * switches mean nothing in it.
 *
 * The text comes in pieces (frames, reads) that may cut a sequence anywhere; the parser keeps the
 * unfinished sequence and the current style between pieces, so the pieces read as one text.
 * A sequence that breaks off (a line end or another control inside it, or longer than any real
 * one gets) is given back as the text it was, so garbage never swallows the lines that follow.
 *
 * The styles it reports are readable on the receive area's white background (TextStyle::readable).
 * Pure logic; any thread, one text at a time.
 */
class AnsiParser
{
public:
    /** Longest control sequence (CSI) and string sequence (OSC, DCS...) taken as one. */
    static constexpr int MAX_CONTROL_SEQUENCE = 256;
    static constexpr int MAX_STRING_SEQUENCE = 4096;

    /**
     * Parses text that continues what came before and takes its sequences out, in place (the
     * text of a sequence begun before comes first when the sequence breaks off); appends to
     * changes where the style changes (positions in the new text).
     */
    void feed(QString &text, QVector<StyleChange> &changes);

    /** No unfinished sequence and the plain style: a text without ESC stays as it is. */
    bool isPlain() const { return state == Ground && current.isPlain(); }
    /** No unfinished sequence: a text without ESC is all in style(). */
    bool isBetweenSequences() const { return state == Ground; }
    /** The style of the text that follows. */
    TextStyle style() const { return current; }
    /** Back to the start: plain style, nothing held. */
    void reset();

private:
    enum State { Ground, Escape, EscapeIntermediate, Control, String, StringEscape };
    enum class ColorKind : quint8 { Default, Indexed, Rgb };
    struct Color
    {
        ColorKind kind = ColorKind::Default;
        quint32 value = 0; // palette index or 0xRRGGBB
    };
    struct Attributes
    {
        Color foreground;
        Color background;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool strikeOut = false;
        bool inverse = false;
    };
    static constexpr int MAX_PARAMETERS = 32;

    void applySgr();
    int extendedColor(int i, Color &color) const;
    void setStyle(int position, QVector<StyleChange> &changes);
    static quint32 rgbOf(const Color &color, bool background);
    TextStyle readableCached(const TextStyle &style);

    State state = Ground;
    QString held; // the unfinished sequence at the end of the last text, as it came
    bool isOsc = false;
    // The control sequence's parameters: values, and whether each follows a ':' (a sub-parameter).
    quint32 parameters[MAX_PARAMETERS] = {};
    bool subParameter[MAX_PARAMETERS] = {};
    int parameterCount = 0;
    bool parametersValid = true; // no private marker, no intermediate byte: SGR can apply
    Attributes attributes;
    TextStyle current;
    struct CacheEntry
    {
        bool valid = false;
        quint64 key = 0;
        TextStyle style;
        TextStyle readable;
    };
    CacheEntry readableCache[64];
};
