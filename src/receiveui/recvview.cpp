#include "receiveui/recvview.h"

#include "receiveui/recvblockstyles.h"
#include "receiveui/recvtextedit.h"

#include <QLabel>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

namespace {
const QColor receivedMarkColor(QStringLiteral("green"));
const QColor sentMarkColor(QStringLiteral("red"));
} // namespace

RecvView::RecvView(RecvTextEdit *edit, QLabel *receivedCount, QLabel *sentCount, int keepChars)
    : edit(edit), receivedCount(receivedCount), sentCount(sentCount), keepChars(keepChars),
      cursor(edit->document())
{
    // Undo history would keep every received byte ever shown; without it the document also
    // reclaims the space of text cut from the top.
    edit->setUndoRedoEnabled(false);
    // Received text is mostly plain Latin; shaping it (kerning, ligatures) is most of the cost
    // of laying it out and adds nothing. Scripts that need shaping to be legible still get it.
    // Set on the formats, not on the widget's font, which the style sheet replaces.
    plainFormat.setFontStyleStrategy(QFont::PreferNoShaping);
}

void RecvView::beginUpdate()
{
    updateLines = 0;
    // The last piece may have changed since the last update, when its cut was placed.
    const QTextBlock last = edit->document()->lastBlock();
    charsInParagraph = last.length() - 1;
    linesInParagraph = last.text().count(QChar(QChar::LineSeparator));
    updateFrom = last.position();
    cursor.beginEditBlock();
}

int RecvView::visibleLines() const
{
    return qMax(1, edit->viewport()->height() / qMax(1, edit->fontMetrics().lineSpacing()));
}

void RecvView::showCounters(quint64 receivedBytes, quint64 sentBytes)
{
    receivedCount->setText(QString::number(receivedBytes));
    sentCount->setText(QString::number(sentBytes));
}

QString RecvView::text() const
{
    return edit->shownText();
}

void RecvView::moveToEnd()
{
    // Not movePosition(End): that lays out the whole last paragraph to find its visual end.
    cursor.setPosition(edit->document()->characterCount() - 1);
}

void RecvView::startParagraph(bool lineBreak)
{
    cursor.insertBlock(QTextBlockFormat(), plainFormat);
    if (lineBreak) {
        RecvTextEdit::markParagraphStart(cursor.block());
        ++updateLines;
    } else {
        RecvTextEdit::markCut(cursor.block());
    }
    linesInParagraph = 0;
    charsInParagraph = 0;
}

void RecvView::insertContent(const QString &text, const QVector<StyledRange> &styles)
{
    // The text goes in one insertion per piece; line breaks inside a piece become line
    // separators in that insertion, so a piece's characters stand one for one with the text's.
    QString piece;
    int pieceStart = 0; // position in text of the piece's first character
    int nextStyle = 0;  // the first styled stretch that does not end before the piece
    auto flushPiece = [&] {
        if (piece.isEmpty())
            return;
        // The piece goes in plain; its styled stretches are kept beside it.
        const int pieceEnd = pieceStart + piece.size();
        // Only asked where there are styles: finding the block of a position has its cost.
        const bool styled = nextStyle < styles.size() && styles.at(nextStyle).start < pieceEnd;
        const int blockOffset = styled ? cursor.positionInBlock() : 0;
        const QTextBlock block = styled ? cursor.block() : QTextBlock();
        while (nextStyle < styles.size() && styles.at(nextStyle).start < pieceEnd) {
            const StyledRange &range = styles.at(nextStyle);
            const int from = qMax(range.start, pieceStart);
            const int to = qMin(range.start + range.length, pieceEnd);
            RecvBlockStyles::add(block, blockOffset + from - pieceStart, to - from, range.style);
            if (range.start + range.length > pieceEnd)
                break; // it goes on in the next piece
            ++nextStyle;
        }
        cursor.insertText(piece, plainFormat);
        piece.clear();
    };
    int from = 0;
    while (from < text.size()) {
        if (charsInParagraph >= PARAGRAPH_LIMIT) {
            flushPiece();
            startParagraph(false);
        }
        int end = text.indexOf(QLatin1Char('\n'), from);
        const bool lineBreak = end >= 0;
        if (!lineBreak)
            end = text.size();
        int n = qMin(end - from, PARAGRAPH_LIMIT - charsInParagraph);
        if (n < end - from && n > 0 && text.at(from + n - 1).isHighSurrogate())
            --n; // a character outside the basic plane stays in one piece
        if (n == 0 && from < end) {
            flushPiece();
            startParagraph(false);
            continue;
        }
        if (piece.isEmpty())
            pieceStart = from;
        piece.append(text.constData() + from, n);
        charsInParagraph += n;
        from += n;
        if (from < end)
            continue; // the piece filled up within this line
        if (lineBreak) {
            if (++linesInParagraph < LINES_PER_PARAGRAPH) {
                if (piece.isEmpty())
                    pieceStart = end;
                piece += QChar(QChar::LineSeparator);
                ++charsInParagraph;
                ++updateLines;
            } else {
                flushPiece();
                startParagraph(true);
            }
            from = end + 1;
        }
    }
    flushPiece();
}

void RecvView::append(const RecvRun &run)
{
    if (run.mark.isEmpty())
        appendPlain(run);
    else
        appendParagraph(run, run.received ? receivedMarkColor : sentMarkColor);
}

void RecvView::appendParagraph(const RecvRun &run, const QColor &markColor)
{
    moveToEnd();
    const int start = cursor.position();
    const bool separator = !edit->document()->isEmpty();
    QTextCharFormat markFormat = plainFormat;
    markFormat.setForeground(markColor);
    const bool markBackground = run.markStyle.has(TextStyle::HasBackground);
    if (markBackground)
        markFormat.setBackground(QColor(QRgb(0xff000000 | run.markStyle.background)));
    QString mark;
    if (separator) {
        // A frame line goes into the last paragraph as lines of text do: a paragraph each would
        // cost a stream of short frames far more time and memory than their text.
        if (linesInParagraph + 1 < LINES_PER_PARAGRAPH && charsInParagraph < PARAGRAPH_LIMIT) {
            // The line break goes in with the mark, one insertion fewer per frame; it shows no
            // colour, but would show a background.
            if (markBackground)
                cursor.insertText(QString(QChar(QChar::LineSeparator)), plainFormat);
            else
                mark = QChar(QChar::LineSeparator);
            ++linesInParagraph;
            ++charsInParagraph;
            ++updateLines;
        } else {
            startParagraph(true);
        }
    } else {
        linesInParagraph = 0;
        charsInParagraph = 0;
    }
    mark += run.mark;
    cursor.insertText(mark, markFormat);
    charsInParagraph += run.mark.size();
    insertContent(run.text, run.styles);
    recordFrame(start, separator);
}

void RecvView::appendPlain(const RecvRun &run)
{
    moveToEnd();
    const int start = cursor.position();
    bool separator = false;
    if (charsInParagraph >= PARAGRAPH_LIMIT) {
        startParagraph(false);
        separator = true;
    }
    insertContent(run.text, run.styles);
    recordFrame(start, separator);
}

void RecvView::recordFrame(int startPosition, bool leadingSeparator)
{
    const int chars = cursor.position() - startPosition;
    if (!spans.empty() && spans.back().chars < MIN_SPAN_CHARS)
        spans.back().chars += chars;
    else
        spans.push_back({chars, leadingSeparator});
    spanChars += chars;
}

int RecvView::endUpdate(bool showEnd)
{
    // Styles first: the widget lays out the last screenful as soon as the edit ends.
    RecvBlockStyles::applyAtEnd(edit->document(), updateFrom, visibleLines() + 1);
    cursor.endEditBlock();
    // Cutting the top is an edit of its own: in one edit with the appended text, the layout
    // would take the whole document as changed and forget the layout of every paragraph. It
    // waits for an eighth more than the bound, so that a stream cuts now and then, not at
    // every update.
    if (spanChars > keepChars + keepChars / 8)
        trimOldest();
    // Bringing the end into view lays out the newest paragraphs and has the area painted again.
    if (!showEnd)
        return updateLines;
    QScrollBar *bar = edit->verticalScrollBar();
    bar->setValue(bar->maximum());
    edit->alignVisibleCuts();
    bar->setValue(bar->maximum());
    return updateLines;
}

void RecvView::trimOldest()
{
    int chars = 0;
    while (spans.size() > 1 && spanChars - spans.front().chars >= keepChars) {
        chars += spans.front().chars;
        spanChars -= spans.front().chars;
        spans.pop_front();
    }
    // The next frame's paragraph break would leave an empty first line: it goes too.
    if (!spans.empty() && spans.front().leadingSeparator) {
        chars += 1;
        spans.front().chars -= 1;
        spanChars -= 1;
        spans.front().leadingSeparator = false;
    }
    const QTextBlock newFirst = edit->document()->findBlock(chars);
    const int cutFromNewFirst = chars - newFirst.position();
    cursor.beginEditBlock();
    cursor.setPosition(0);
    cursor.setPosition(chars, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.endEditBlock();
    RecvTextEdit::markParagraphStart(edit->document()->firstBlock());
    if (cutFromNewFirst > 0)
        RecvBlockStyles::dropFront(edit->document()->firstBlock(), cutFromNewFirst);
}

void RecvView::clear()
{
    spans.clear();
    spanChars = 0;
    linesInParagraph = 0;
    charsInParagraph = 0;
    edit->clear();
}
