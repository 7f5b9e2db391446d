#include "mainwindow/recvview.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

RecvView::RecvView(QPlainTextEdit *edit, int maxFrames, int maxChars)
    : edit(edit), frameLimit(maxFrames), charLimit(maxChars), cursor(edit->document())
{
    // Undo history would keep every received byte ever shown; without it the document also
    // reclaims the space of text cut from the top.
    edit->setUndoRedoEnabled(false);
    // Received text is mostly plain Latin; shaping it (kerning, ligatures) is most of the cost
    // of laying it out and adds nothing. Scripts that need shaping to be legible still get it.
    // Set on the formats, not on the widget's font, which the style sheet replaces.
    plainFormat.setFontStyleStrategy(QFont::PreferNoShaping);
}

void RecvView::beginBatch()
{
    batchLines = 0;
    cursor.beginEditBlock();
}

int RecvView::visibleLines() const
{
    return qMax(1, edit->viewport()->height() / qMax(1, edit->fontMetrics().lineSpacing()));
}

void RecvView::moveToEnd()
{
    // Not movePosition(End): that lays out the whole last paragraph to find its visual end.
    cursor.setPosition(edit->document()->characterCount() - 1);
}

void RecvView::startParagraph()
{
    cursor.insertBlock();
    ++batchLines;
    linesInParagraph = 0;
    charsInParagraph = 0;
}

void RecvView::insertContent(const QString &text, const QTextCharFormat &format)
{
    // The text goes in one insertion per paragraph; line breaks inside a paragraph become line
    // separators in that insertion.
    QString piece;
    auto flushPiece = [&] {
        if (!piece.isEmpty())
            cursor.insertText(piece, format);
        piece.clear();
    };
    int from = 0;
    while (from < text.size()) {
        if (charsInParagraph >= PARAGRAPH_LIMIT) {
            flushPiece();
            startParagraph();
        }
        int end = text.indexOf(QLatin1Char('\n'), from);
        const bool lineBreak = end >= 0;
        if (!lineBreak)
            end = text.size();
        int n = qMin(end - from, PARAGRAPH_LIMIT - charsInParagraph);
        if (n < end - from) {
            // The paragraph fills up inside this line: break it after a blank close by, so that
            // a hex byte or a word is not cut in two, or else where this text began.
            int blank = from + n - 1;
            while (blank >= from && blank >= from + n - 64 && text.at(blank) != QLatin1Char(' ')
                   && text.at(blank) != QChar(QChar::Nbsp))
                --blank;
            if (blank >= from && blank >= from + n - 64)
                n = blank + 1 - from;
            else if (charsInParagraph > 0)
                n = 0;
            if (n == 0) {
                flushPiece();
                startParagraph();
                continue;
            }
        }
        piece.append(text.constData() + from, n);
        charsInParagraph += n;
        from += n;
        if (from < end)
            continue; // the paragraph filled up within this line
        if (lineBreak) {
            if (++linesInParagraph < LINES_PER_PARAGRAPH) {
                piece += QChar(QChar::LineSeparator);
                ++charsInParagraph;
                ++batchLines;
            } else {
                flushPiece();
                startParagraph();
            }
            from = end + 1;
        }
    }
    flushPiece();
}

void RecvView::appendParagraph(const QString &mark, const QColor &markColor,
                               const QString &content)
{
    moveToEnd();
    const int start = cursor.position();
    const bool separator = !edit->document()->isEmpty();
    if (separator) {
        startParagraph();
    } else {
        linesInParagraph = 0;
        charsInParagraph = 0;
    }
    QTextCharFormat markFormat = plainFormat;
    markFormat.setForeground(markColor);
    cursor.insertText(mark, markFormat);
    charsInParagraph += mark.size();
    insertContent(content, plainFormat);
    recordFrame(start, separator);
}

void RecvView::appendPlain(const QString &text)
{
    moveToEnd();
    const int start = cursor.position();
    bool separator = false;
    if (charsInParagraph >= PARAGRAPH_LIMIT) {
        startParagraph();
        separator = true;
    }
    insertContent(text, plainFormat);
    recordFrame(start, separator);
}

void RecvView::recordFrame(int startPosition, bool leadingSeparator)
{
    const int chars = cursor.position() - startPosition;
    spans.push_back({chars, leadingSeparator});
    spanChars += chars;
}

void RecvView::endBatch()
{
    cursor.endEditBlock();
    // Cutting the top is an edit of its own: in one edit with the appended text, the layout
    // would take the whole document as changed and forget the layout of every paragraph.
    if (int(spans.size()) > frameLimit || spanChars > charLimit)
        trimOldest();
    QScrollBar *bar = edit->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void RecvView::trimOldest()
{
    // Characters are cut a little below their bound, so that a stream cuts now and then, not
    // at every update.
    const qint64 charTarget = spanChars > charLimit ? charLimit - charLimit / 8 : charLimit;
    int chars = 0;
    while (spans.size() > 1 && (int(spans.size()) > frameLimit || spanChars > charTarget)) {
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
    cursor.beginEditBlock();
    cursor.setPosition(0);
    cursor.setPosition(chars, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.endEditBlock();
}

void RecvView::clear()
{
    spans.clear();
    spanChars = 0;
    linesInParagraph = 0;
    charsInParagraph = 0;
    edit->clear();
}
