#include "receiveui/recvblockstyles.h"

#include <QHash>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

namespace {

class BlockStyles : public QTextBlockUserData
{
public:
    QVector<StyledRange> ranges;
    bool applied = false; // the ranges are the layout's formats
};

BlockStyles *stylesOf(const QTextBlock &block)
{
    return static_cast<BlockStyles *>(block.userData());
}

} // namespace

namespace RecvBlockStyles {

QTextCharFormat formatOf(const TextStyle &style)
{
    // A log uses a few styles, again and again.
    static QHash<TextStyle, QTextCharFormat> formats;
    auto it = formats.constFind(style);
    if (it != formats.constEnd())
        return *it;
    if (formats.size() >= 4096)
        formats.clear(); // a device that sends every colour there is
    QTextCharFormat format;
    if (style.has(TextStyle::HasForeground))
        format.setForeground(QColor(QRgb(0xff000000 | style.foreground)));
    if (style.has(TextStyle::HasBackground))
        format.setBackground(QColor(QRgb(0xff000000 | style.background)));
    if (style.has(TextStyle::Bold))
        format.setFontWeight(QFont::Bold);
    if (style.has(TextStyle::Italic))
        format.setFontItalic(true);
    if (style.has(TextStyle::Underline))
        format.setFontUnderline(true);
    if (style.has(TextStyle::StrikeOut))
        format.setFontStrikeOut(true);
    formats.insert(style, format);
    return format;
}

void add(QTextBlock block, int from, int length, const TextStyle &style)
{
    if (length <= 0)
        return;
    BlockStyles *styles = stylesOf(block);
    if (!styles) {
        styles = new BlockStyles;
        block.setUserData(styles);
    }
    if (!styles->ranges.isEmpty()) {
        StyledRange &last = styles->ranges.last();
        if (last.style == style && last.start + last.length == from) {
            last.length += length;
            styles->applied = false;
            return;
        }
    }
    styles->ranges.append({from, length, style});
    styles->applied = false;
}

QVector<StyledRange> of(const QTextBlock &block)
{
    const BlockStyles *styles = stylesOf(block);
    return styles ? styles->ranges : QVector<StyledRange>();
}

void set(QTextBlock block, const QVector<StyledRange> &ranges)
{
    if (ranges.isEmpty() && !stylesOf(block)) {
        if (block.layout() && !block.layout()->formats().isEmpty())
            block.layout()->clearFormats();
        return;
    }
    auto *styles = new BlockStyles;
    styles->ranges = ranges;
    block.setUserData(styles); // deletes the old ones
    if (block.layout())
        block.layout()->clearFormats();
}

void dropFront(QTextBlock block, int n)
{
    QVector<StyledRange> kept;
    for (StyledRange range : of(block)) {
        const int end = range.start + range.length - n;
        range.start = qMax(0, range.start - n);
        range.length = end - range.start;
        if (range.length > 0)
            kept.append(range);
    }
    set(block, kept);
}

namespace {

bool applyStyles(QTextBlock block, bool layoutAgain)
{
    BlockStyles *styles = stylesOf(block);
    if (!styles || styles->applied)
        return false;
    styles->applied = true;
    QVector<QTextLayout::FormatRange> formats;
    formats.reserve(styles->ranges.size());
    const int length = block.length();
    for (const StyledRange &range : qAsConst(styles->ranges)) {
        if (range.start >= length)
            break;
        formats.append(
            {range.start, qMin(range.length, length - range.start), formatOf(range.style)});
    }
    block.layout()->setFormats(formats);
    // A piece already laid out is laid out again with them (a bold stretch is wider) before it
    // is painted; one not laid out yet gets them when it is, at no extra cost.
    if (layoutAgain && block.layout()->lineCount() > 0) {
        const_cast<QTextDocument *>(block.document())
            ->markContentsDirty(block.position(), block.length());
    }
    return true;
}

} // namespace

bool apply(QTextBlock block)
{
    return applyStyles(block, true);
}

void applyAtEnd(const QTextDocument *document, int changedFrom, int count)
{
    // Marking a piece dirty inside the edit would have the layout take the edit's changes so
    // far at once, and measure the end before its last pieces have their styles.
    QTextBlock block = document->lastBlock();
    for (int i = 0; i < count && block.isValid(); ++i, block = block.previous())
        applyStyles(block, block.position() + block.length() <= changedFrom);
}

QTextCharFormat formatAt(const QTextDocument *document, int position)
{
    QTextCursor cursor(const_cast<QTextDocument *>(document));
    cursor.setPosition(position + 1);
    QTextCharFormat format = cursor.charFormat();
    const QTextBlock block = document->findBlock(position);
    const int inBlock = position - block.position();
    for (const StyledRange &range : of(block)) {
        if (inBlock >= range.start && inBlock < range.start + range.length)
            format.merge(formatOf(range.style));
    }
    return format;
}

} // namespace RecvBlockStyles
