#include "receive/ansiparser.h"

#include <cstring>

namespace {

constexpr char16_t ESC = 0x1b;
constexpr char16_t BEL = 0x07;
constexpr char16_t CAN = 0x18;
constexpr char16_t SUB = 0x1a;
constexpr char16_t STRING_TERMINATOR = 0x9c;
constexpr quint32 MAX_PARAMETER_VALUE = 65535;

// The sixteen colours as text on the white area: the usual hues, dark enough to read. "White"
// and "bright white", meant to stand out on a dark screen, become greys that stand out on white.
constexpr quint32 FOREGROUND_PALETTE[16] = {
    0x000000, 0xb30000, 0x007a00, 0x8a6a00, 0x0033cc, 0x9c009c, 0x007b80, 0x6e6e6e,
    0x5c5c5c, 0xd70000, 0x008700, 0x9a7000, 0x1a5cff, 0xc000c0, 0x00808c, 0x3a3a3a,
};
// As backgrounds they keep their full strength; the text on them is made readable.
constexpr quint32 BACKGROUND_PALETTE[16] = {
    0x000000, 0xcd0000, 0x00cd00, 0xcdcd00, 0x0000ee, 0xcd00cd, 0x00cdcd, 0xe5e5e5,
    0x7f7f7f, 0xff0000, 0x00ff00, 0xffff00, 0x5c5cff, 0xff00ff, 0x00ffff, 0xffffff,
};

quint32 paletteColor(quint32 index, bool background)
{
    if (index < 16)
        return background ? BACKGROUND_PALETTE[index] : FOREGROUND_PALETTE[index];
    if (index < 232) {
        // The 6 x 6 x 6 cube.
        static constexpr quint32 levels[6] = {0, 95, 135, 175, 215, 255};
        const quint32 n = index - 16;
        return levels[n / 36] << 16 | levels[n / 6 % 6] << 8 | levels[n % 6];
    }
    const quint32 grey = 8 + (qMin<quint32>(index, 255) - 232) * 10;
    return grey << 16 | grey << 8 | grey;
}

} // namespace

void AnsiParser::reset()
{
    state = Ground;
    held.clear();
    attributes = Attributes();
    current = TextStyle();
}

void AnsiParser::feed(QString &text, QVector<StyleChange> &changes)
{
    // The text shrinks as its sequences go: what is kept moves down over them. A sequence costs
    // no copy of its own, and the text none up to its first sequence.
    int read = 0;
    int sequenceStart = 0; // where the sequence being read began; not in Ground
    if (state != Ground) {
        read = int(held.size());
        text.prepend(held);
        held.clear();
    }
    if (text.isEmpty())
        return;
    QChar *const data = text.data();
    const int size = int(text.size());
    int write = 0;
    // The sequence read so far is given back as the text it was; CAN and SUB cancel a sequence
    // on purpose: it goes, and they with it.
    auto abandon = [&](char16_t aborting) {
        state = Ground;
        if (aborting == CAN || aborting == SUB)
            return;
        const int n = read - sequenceStart;
        if (write != sequenceStart)
            std::memmove(data + write, data + sequenceStart, size_t(n) * sizeof(QChar));
        write += n;
    };
    while (read < size) {
        if (state == Ground) {
            const int escape = text.indexOf(QChar(ESC), read);
            const int n = (escape < 0 ? size : escape) - read;
            if (write != read && n > 0)
                std::memmove(data + write, data + read, size_t(n) * sizeof(QChar));
            write += n;
            read += n;
            if (read == size)
                break;
            state = Escape;
            sequenceStart = read++;
            continue;
        }
        const char16_t c = data[read].unicode();
        const int limit =
            state == String || state == StringEscape ? MAX_STRING_SEQUENCE : MAX_CONTROL_SEQUENCE;
        if (read - sequenceStart >= limit) {
            abandon(c);
            continue; // the character is read again, as text
        }
        switch (state) {
        case Ground:
            break;
        case Escape:
        case EscapeIntermediate:
            if (state == Escape && c == u'[') {
                state = Control;
                parameters[0] = 0;
                subParameter[0] = false;
                parameterCount = 1;
                parametersValid = true;
            } else if (state == Escape && c == u']') {
                state = String;
                isOsc = true;
            } else if (state == Escape && (c == u'P' || c == u'X' || c == u'^' || c == u'_')) {
                state = String;
                isOsc = false;
            } else if (c >= 0x20 && c <= 0x2f) {
                state = EscapeIntermediate;
            } else if (c >= 0x30 && c <= 0x7e) {
                state = Ground; // a complete short sequence: nothing to show
            } else {
                abandon(c);
                if (c == CAN || c == SUB)
                    ++read;
                continue;
            }
            ++read;
            continue;
        case Control:
            if (c >= u'0' && c <= u'9') {
                quint32 &value = parameters[parameterCount - 1];
                value = qMin(value * 10 + (c - u'0'), MAX_PARAMETER_VALUE);
            } else if (c == u';' || c == u':') {
                if (parameterCount < MAX_PARAMETERS) {
                    parameters[parameterCount] = 0;
                    subParameter[parameterCount] = c == u':';
                    ++parameterCount;
                }
            } else if (c >= 0x3c && c <= 0x3f) {
                parametersValid = false; // a private marker: not SGR
            } else if (c >= 0x20 && c <= 0x2f) {
                parametersValid = false; // an intermediate byte: not SGR
            } else if (c >= 0x40 && c <= 0x7e) {
                state = Ground;
                ++read;
                if (c == u'm' && parametersValid) {
                    applySgr();
                    setStyle(write, changes);
                }
                continue;
            } else {
                abandon(c);
                if (c == CAN || c == SUB)
                    ++read;
                continue;
            }
            ++read;
            continue;
        case String:
            if ((c == BEL && isOsc) || c == STRING_TERMINATOR) {
                state = Ground;
            } else if (c == ESC) {
                state = StringEscape;
            } else if (c == u'\r' || c == u'\n' || c == CAN || c == SUB) {
                abandon(c);
                if (c == CAN || c == SUB)
                    ++read;
                continue;
            }
            ++read;
            continue;
        case StringEscape:
            if (c == u'\\') {
                state = Ground;
                ++read;
                continue;
            }
            // The string ended there; its ESC begins the next sequence and c is read again.
            state = Escape;
            sequenceStart = read - 1;
            continue;
        }
    }
    if (state != Ground)
        held = QString(data + sequenceStart, read - sequenceStart);
    text.truncate(write);
}

int AnsiParser::extendedColor(int i, Color &color) const
{
    if (i + 1 < parameterCount && subParameter[i + 1]) {
        // 38:5:n, 38:2:r:g:b or 38:2:colour-space:r:g:b
        int last = i + 1;
        while (last + 1 < parameterCount && subParameter[last + 1])
            ++last;
        const int count = last - i;
        const quint32 *sub = parameters + i + 1;
        if (sub[0] == 5 && count >= 2) {
            color = {ColorKind::Indexed, qMin<quint32>(sub[1], 255)};
        } else if (sub[0] == 2 && count >= 4) {
            const quint32 *rgb = sub + (count >= 5 ? 2 : 1);
            color = {ColorKind::Rgb, qMin<quint32>(rgb[0], 255) << 16
                                         | qMin<quint32>(rgb[1], 255) << 8
                                         | qMin<quint32>(rgb[2], 255)};
        }
        return last;
    }
    // 38;5;n or 38;2;r;g;b; anything else leaves the rest of the sequence unread.
    if (i + 2 < parameterCount && parameters[i + 1] == 5) {
        color = {ColorKind::Indexed, qMin<quint32>(parameters[i + 2], 255)};
        return i + 2;
    }
    if (i + 4 < parameterCount && parameters[i + 1] == 2) {
        color = {ColorKind::Rgb, qMin<quint32>(parameters[i + 2], 255) << 16
                                     | qMin<quint32>(parameters[i + 3], 255) << 8
                                     | qMin<quint32>(parameters[i + 4], 255)};
        return i + 4;
    }
    return parameterCount - 1;
}

void AnsiParser::applySgr()
{
    Attributes &a = attributes;
    for (int i = 0; i < parameterCount; ++i) {
        const quint32 code = parameters[i];
        int last = i;
        while (last + 1 < parameterCount && subParameter[last + 1])
            ++last; // sub-parameters belong to this code
        switch (code) {
        case 0:
            a = Attributes();
            break;
        case 1:
            a.bold = true;
            break;
        case 3:
            a.italic = true;
            break;
        case 4:
            // 4:0 is "no underline"; the other underline styles all underline.
            a.underline = last == i || parameters[i + 1] != 0;
            break;
        case 7:
            a.inverse = true;
            break;
        case 9:
            a.strikeOut = true;
            break;
        case 21:
            a.underline = true;
            break;
        case 22:
            a.bold = false;
            break;
        case 23:
            a.italic = false;
            break;
        case 24:
            a.underline = false;
            break;
        case 27:
            a.inverse = false;
            break;
        case 29:
            a.strikeOut = false;
            break;
        case 38:
            last = extendedColor(i, a.foreground);
            break;
        case 39:
            a.foreground = Color();
            break;
        case 48:
            last = extendedColor(i, a.background);
            break;
        case 49:
            a.background = Color();
            break;
        case 58: {
            Color ignored; // the underline's colour: the underline takes the text's
            last = extendedColor(i, ignored);
            break;
        }
        default:
            if (code >= 30 && code <= 37)
                a.foreground = {ColorKind::Indexed, code - 30};
            else if (code >= 40 && code <= 47)
                a.background = {ColorKind::Indexed, code - 40};
            else if (code >= 90 && code <= 97)
                a.foreground = {ColorKind::Indexed, code - 90 + 8};
            else if (code >= 100 && code <= 107)
                a.background = {ColorKind::Indexed, code - 100 + 8};
            break; // dim, blink, conceal and the like show as plain text
        }
        i = last;
    }
}

quint32 AnsiParser::rgbOf(const Color &color, bool background)
{
    return color.kind == ColorKind::Indexed ? paletteColor(color.value, background) : color.value;
}

void AnsiParser::setStyle(int position, QVector<StyleChange> &changes)
{
    const Attributes &a = attributes;
    TextStyle style;
    bool hasFg = a.foreground.kind != ColorKind::Default;
    bool hasBg = a.background.kind != ColorKind::Default;
    quint32 fg = hasFg ? rgbOf(a.foreground, false) : 0;
    quint32 bg = hasBg ? rgbOf(a.background, true) : 0;
    if (a.inverse) {
        const quint32 newFg = hasBg ? bg : AREA_BACKGROUND_COLOR;
        // An indexed foreground colour becomes a background at full strength.
        const quint32 newBg = !hasFg ? AREA_TEXT_COLOR
                              : a.foreground.kind == ColorKind::Indexed
                                  ? paletteColor(a.foreground.value, true)
                                  : fg;
        fg = newFg;
        bg = newBg;
        hasFg = hasBg = true;
    }
    style.foreground = fg;
    style.background = bg;
    style.flags = quint8(
        (hasFg ? TextStyle::HasForeground : 0) | (hasBg ? TextStyle::HasBackground : 0)
        | (a.bold ? TextStyle::Bold : 0) | (a.italic ? TextStyle::Italic : 0)
        | (a.underline ? TextStyle::Underline : 0) | (a.strikeOut ? TextStyle::StrikeOut : 0));
    style = readableCached(style);
    if (style == current)
        return;
    current = style;
    if (!changes.isEmpty() && changes.constLast().position == position)
        changes.last().style = style;
    else
        changes.append({position, style});
}

TextStyle AnsiParser::readableCached(const TextStyle &style)
{
    // Making a colour readable takes a few powers per channel; a log repeats its few styles.
    const quint64 key =
        quint64(style.foreground) << 32 ^ quint64(style.background) << 8 ^ style.flags;
    CacheEntry &entry = readableCache[(key * 0x9e3779b97f4a7c15ull) >> 58];
    if (!entry.valid || entry.key != key || entry.style != style) {
        entry.valid = true;
        entry.key = key;
        entry.style = style;
        entry.readable = style.readable();
    }
    return entry.readable;
}
