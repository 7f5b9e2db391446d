#pragma once

#include <QColor>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>

#include <deque>

class RecvTextEdit;

/**
 * Appends frames to the receive area and keeps it bounded. Text goes in through a cursor with
 * character formats rather than through markup, and every append between beginBatch() and
 * endBatch() is one edit, so a batch costs one layout pass and one scroll.
 *
 * The text widget lays out a whole paragraph to show any line of it, and every paragraph costs
 * memory and time to insert. So line breaks in the text ("\n") become line separators inside a
 * paragraph, a new paragraph starts every LINES_PER_PARAGRAPH lines, and a longer stretch without
 * a line break is held in pieces of about PARAGRAPH_LIMIT characters that the widget shows and
 * copies as one paragraph (RecvTextEdit). Only the lines near the view are ever laid out.
 *
 * The area keeps at least the newest keepChars characters, and whole frames: once it holds an
 * eighth more, the oldest frames are cut from the top, so memory and the cost of each update stay
 * the same however long a capture runs. GUI thread.
 */
class RecvView
{
public:
    static constexpr int LINES_PER_PARAGRAPH = 16;
    static constexpr int PARAGRAPH_LIMIT = 4096;

    RecvView(RecvTextEdit *edit, int keepChars);

    void beginBatch();
    /** A new paragraph: a coloured mark, then the content in the normal colour. */
    void appendParagraph(const QString &mark, const QColor &markColor, const QString &content);
    /** Text that continues the last paragraph. */
    void appendPlain(const QString &text);
    /** Cuts the oldest frames beyond the bound and scrolls to the end. */
    void endBatch();

    void clear();
    /** Lines the current or last batch started: paragraphs and line breaks, not wrapping. */
    int linesInBatch() const { return batchLines; }
    /** Lines of text the area shows at once. */
    int visibleLines() const;
    int keptChars() const { return keepChars; }
    /** Everything shown, as the reader sees it: the frames' text with their marks. */
    QString text() const;

private:
    // Frames in the order shown, grouped into spans of at least MIN_SPAN_CHARS characters so
    // that a stream of single bytes does not cost a record each.
    static constexpr int MIN_SPAN_CHARS = 256;
    struct Span
    {
        int chars;             // characters its frames added, a leading separator included
        bool leadingSeparator; // its first frame began by starting a new paragraph
    };
    void moveToEnd();
    void startParagraph(bool lineBreak);
    void insertContent(const QString &text, const QTextCharFormat &format);
    void recordFrame(int startPosition, bool leadingSeparator);
    void trimOldest();

    RecvTextEdit *edit;
    int keepChars;
    std::deque<Span> spans;
    qint64 spanChars = 0;
    QTextCursor cursor;
    QTextCharFormat plainFormat;
    // The last paragraph piece: its lines and characters so far.
    int linesInParagraph = 0;
    int charsInParagraph = 0;
    int batchLines = 0;
};
