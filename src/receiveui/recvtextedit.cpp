#include "receiveui/recvtextedit.h"

#include "receiveui/recvblockstyles.h"

#include <QEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <climits>

RecvTextEdit::RecvTextEdit(QWidget *parent) : QPlainTextEdit(parent)
{
    // Cuts scrolled into view are placed before the view is painted.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { alignVisibleCuts(); });
}

void RecvTextEdit::markCut(QTextBlock block)
{
    block.setUserState(UNALIGNED_CUT);
}

void RecvTextEdit::markParagraphStart(QTextBlock block)
{
    block.setUserState(UNALIGNED_CUT - 1);
    // The piece after it now starts at another place of the paragraph.
    const QTextBlock next = block.next();
    if (next.isValid() && isCut(next))
        markCut(next);
}

QString RecvTextEdit::textBetween(int from, int to) const
{
    QString text;
    for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        const int start = block.position();
        if (start > from && !isCut(block))
            text += QLatin1Char('\n');
        const int begin = qMax(from, start) - start;
        const int end = qMin(to, start + block.length() - 1) - start;
        if (end > begin)
            text.append(block.text().constData() + begin, end - begin);
    }
    for (QChar &c : text) {
        if (c == QChar(QChar::LineSeparator))
            c = QLatin1Char('\n');
        else if (c == QChar(QChar::Nbsp))
            c = QLatin1Char(' ');
    }
    return text;
}

QString RecvTextEdit::shownText() const
{
    return textBetween(0, document()->characterCount() - 1);
}

QMimeData *RecvTextEdit::createMimeDataFromSelection() const
{
    const QTextCursor selection = textCursor();
    auto *data = new QMimeData;
    data->setText(textBetween(selection.selectionStart(), selection.selectionEnd()));
    return data;
}

void RecvTextEdit::alignVisibleCuts()
{
    if (aligning)
        return;
    aligning = true;
    // Only cuts below a piece whose end is in view: the first piece in view starts above the
    // view, so its own cut cannot be seen yet.
    bool again = true;
    while (again) {
        again = false;
        QPointF offset = contentOffset();
        const qreal bottom = viewport()->height();
        QTextBlock block = firstVisibleBlock();
        while (block.isValid()) {
            // Its styles first: laying it out before would have it laid out twice.
            RecvBlockStyles::apply(block);
            const QRectF rect = blockBoundingRect(block).translated(offset);
            if (rect.top() > bottom)
                break;
            if (isCut(block) && block.userState() != layoutGeneration
                && block != firstVisibleBlock() && block.previous().isValid()) {
                alignCut(block);
                // The piece above got shorter: everything below moved up.
                again = true;
                break;
            }
            offset.ry() += rect.height();
            block = block.next();
        }
    }
    aligning = false;
}

void RecvTextEdit::alignCut(const QTextBlock &cut)
{
    // The piece above ends in a line that the widget would fill further from the next piece:
    // that line moves down to begin the next piece, so every line above the cut is a full one.
    const QTextBlock above = cut.previous();
    blockBoundingRect(above); // lays it out at the current width
    const QTextLayout *layout = above.layout();
    const int lines = layout->lineCount();
    const int lastLineStart = lines > 0 ? layout->lineAt(lines - 1).textStart() : 0;
    const int aboveState = above.userState();
    const int abovePosition = above.position();
    // The styled stretches of both pieces, in the joined piece's positions.
    QVector<StyledRange> styles = RecvBlockStyles::of(above);
    for (StyledRange range : RecvBlockStyles::of(cut)) {
        range.start += above.length() - 1;
        styles.append(range);
    }

    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.setPosition(cut.position() - 1);
    cursor.deleteChar(); // joins the two pieces
    if (lastLineStart > 0) {
        cursor.setPosition(abovePosition + lastLineStart);
        cursor.insertBlock();
    }
    cursor.endEditBlock();

    QTextBlock first = document()->findBlock(abovePosition);
    first.setUserState(aboveState);
    QTextBlock placed = first;
    if (lastLineStart > 0) {
        placed = first.next();
        placed.setUserState(layoutGeneration);
    }
    if (!styles.isEmpty()) {
        QVector<StyledRange> before;
        QVector<StyledRange> after;
        for (const StyledRange &range : qAsConst(styles)) {
            const int split = lastLineStart > 0 ? lastLineStart : INT_MAX;
            if (range.start < split)
                before.append({range.start, qMin(range.length, split - range.start), range.style});
            if (range.start + range.length > split) {
                const int start = qMax(range.start, split);
                after.append({start - split, range.start + range.length - start, range.style});
            }
        }
        RecvBlockStyles::set(first, before);
        if (placed != first)
            RecvBlockStyles::set(placed, after);
    }
    const QTextBlock next = placed.next();
    if (next.isValid() && isCut(next))
        markCut(next); // it now starts at another place of the paragraph
}

QTextCharFormat RecvTextEdit::formatAt(int position) const
{
    return RecvBlockStyles::formatAt(document(), position);
}

void RecvTextEdit::paintEvent(QPaintEvent *event)
{
    applyVisibleStyles();
    QPlainTextEdit::paintEvent(event);
}

void RecvTextEdit::applyVisibleStyles()
{
    // The styles of the pieces in view reach their layouts just before they are painted.
    QPointF offset = contentOffset();
    const qreal bottom = viewport()->height();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        if (offset.y() > bottom)
            break;
        // Before its first layout where it has none yet, so it is laid out once.
        RecvBlockStyles::apply(block);
        offset.ry() += blockBoundingRect(block).height();
    }
}

void RecvTextEdit::layoutChanged()
{
    ++layoutGeneration;
    alignVisibleCuts();
}

void RecvTextEdit::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    // Also when only the scroll bar came or went: the text is as wide as the viewport.
    if (viewport()->width() != lastViewportWidth) {
        lastViewportWidth = viewport()->width();
        layoutChanged();
    }
}

void RecvTextEdit::changeEvent(QEvent *event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        layoutChanged();
}
