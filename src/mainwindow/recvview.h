#pragma once

#include <QColor>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>

#include <deque>

class QPlainTextEdit;

/**
 * Appends frames to the receive area and keeps it bounded. Text goes in through a cursor with
 * character formats rather than through markup, and every append between beginBatch() and
 * endBatch() is one edit, so a batch costs one layout pass and one scroll.
 *
 * The area holds at most maxFrames frames and, beyond the newest frame, at most maxChars
 * characters: older frames are cut from the top, so memory and the cost of each edit stay the
 * same however long a capture runs. A paragraph that grows past PARAGRAPH_LIMIT characters is
 * continued in a new one, because appending to a paragraph lays the whole paragraph out again.
 * GUI thread.
 */
class RecvView
{
public:
    static constexpr int PARAGRAPH_LIMIT = 8192;

    RecvView(QPlainTextEdit *edit, int maxFrames, int maxChars);

    void beginBatch();
    /** A new paragraph: a coloured mark, then the content in the normal colour. */
    void appendParagraph(const QString &mark, const QColor &markColor, const QString &content);
    /** Text that continues the last paragraph; line breaks in it start new paragraphs. */
    void appendPlain(const QString &text);
    /** Cuts the oldest frames beyond the bounds and scrolls to the end. */
    void endBatch();

    void clear();
    int frameCount() const { return int(spans.size()); }
    int maxFrames() const { return frameLimit; }
    int maxChars() const { return charLimit; }

private:
    struct Span
    {
        int chars;             // characters the frame added, its leading separator included
        bool leadingSeparator; // the frame began by starting a new paragraph
    };
    void moveToEnd();
    void recordFrame(int startPosition, bool leadingSeparator);
    void trimOldest();

    QPlainTextEdit *edit;
    int frameLimit;
    int charLimit;
    std::deque<Span> spans;
    qint64 spanChars = 0;
    QTextCursor cursor;
    QTextCharFormat plainFormat;
};
