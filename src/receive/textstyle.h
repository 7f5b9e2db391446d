#pragma once

#include <QHashFunctions>
#include <QVector>
#include <QtGlobal>

/**
 * How a stretch of the receive area's text looks beyond the plain text: colours as 0xRRGGBB and
 * a few font attributes. A style without flags is the plain text. Plain value; any thread.
 */
struct TextStyle
{
    enum Flag : quint8 {
        HasForeground = 1,
        HasBackground = 2,
        Bold = 4,
        Italic = 8,
        Underline = 16,
        StrikeOut = 32,
    };
    quint32 foreground = 0; // only with HasForeground
    quint32 background = 0; // only with HasBackground
    quint8 flags = 0;

    bool isPlain() const { return flags == 0; }
    bool has(Flag flag) const { return (flags & flag) != 0; }
    bool operator==(const TextStyle &o) const
    {
        return flags == o.flags && (!has(HasForeground) || foreground == o.foreground)
               && (!has(HasBackground) || background == o.background);
    }
    bool operator!=(const TextStyle &o) const { return !(*this == o); }

    /** The colour as the area shows it: on its background, or on the area's white. */
    TextStyle readable() const;
};

// The seed's and the hash's type are uint in Qt 5, size_t in Qt 6: those of qHash(quint64).
using TextStyleHash = decltype(qHash(quint64()));
inline TextStyleHash qHash(const TextStyle &style, TextStyleHash seed = 0)
{
    const quint32 fg = style.has(TextStyle::HasForeground) ? style.foreground : 0;
    const quint32 bg = style.has(TextStyle::HasBackground) ? style.background : 0;
    return ::qHash((quint64(fg) << 32 | bg) ^ (quint64(style.flags) << 56), seed);
}

/** A stretch of a text, [start, start + length), in a style. */
struct StyledRange
{
    int start = 0;
    int length = 0;
    TextStyle style;

    bool operator==(const StyledRange &o) const
    {
        return start == o.start && length == o.length && style == o.style;
    }
};

/** The receive area's own colours: text and background. */
constexpr quint32 AREA_TEXT_COLOR = 0x000000;
constexpr quint32 AREA_BACKGROUND_COLOR = 0xffffff;

/** Contrast ratio of two colours (1 to 21), as the accessibility guidelines define it. */
double contrastRatio(quint32 rgb1, quint32 rgb2);
/**
 * foreground, darkened or lightened as little as needed to reach MIN_CONTRAST on background;
 * black or white when no shade of it does.
 */
quint32 readableOn(quint32 foreground, quint32 background);
constexpr double MIN_CONTRAST = 4.5;
