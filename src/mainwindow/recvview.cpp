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
}

void RecvView::beginBatch()
{
    cursor.beginEditBlock();
}

void RecvView::appendParagraph(const QString &mark, const QColor &markColor,
                               const QString &content)
{
    moveToEnd();
    const int start = cursor.position();
    const bool separator = !edit->document()->isEmpty();
    if (separator)
        cursor.insertBlock();
    QTextCharFormat markFormat;
    markFormat.setForeground(markColor);
    cursor.insertText(mark, markFormat);
    cursor.insertText(content, plainFormat);
    recordFrame(start, separator);
}

void RecvView::appendPlain(const QString &text)
{
    moveToEnd();
    const int start = cursor.position();
    bool separator = false;
    if (cursor.block().length() > PARAGRAPH_LIMIT) {
        cursor.insertBlock();
        separator = true;
    }
    cursor.insertText(text, plainFormat);
    recordFrame(start, separator);
}

void RecvView::moveToEnd()
{
    // Not movePosition(End): that lays out the whole last paragraph to find its visual end.
    cursor.setPosition(edit->document()->characterCount() - 1);
}

void RecvView::recordFrame(int startPosition, bool leadingSeparator)
{
    const int chars = cursor.position() - startPosition;
    spans.push_back({chars, leadingSeparator});
    spanChars += chars;
}

void RecvView::endBatch()
{
    if (int(spans.size()) > frameLimit || spanChars > charLimit)
        trimOldest();
    cursor.endEditBlock();
    QScrollBar *bar = edit->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void RecvView::trimOldest()
{
    int chars = 0;
    while (spans.size() > 1 && (int(spans.size()) > frameLimit || spanChars > charLimit)) {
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
    cursor.setPosition(0);
    cursor.setPosition(chars, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

void RecvView::clear()
{
    spans.clear();
    spanChars = 0;
    edit->clear();
}
