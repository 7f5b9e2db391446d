#pragma once

#include "receive/recvdisplay.h"

#include <QColor>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>

#include <deque>

class QLabel;
class RecvTextEdit;

/**
 * The receive area and its byte counters, as the receive pipeline shows through them: appends
 * runs of text to the area and keeps it bounded. Text goes in through a cursor with
 * character formats rather than through markup, and every append between beginUpdate() and
 * endUpdate() is one edit, so an update costs one layout pass and one scroll.
 *
 * The text widget lays out a whole paragraph to show any line of it, and every paragraph costs
 * memory and time to insert. So line breaks in the text ("\n") become line separators inside a
 * paragraph (as do the frames of the line-per-frame view), a new paragraph starts every
 * LINES_PER_PARAGRAPH lines, and a longer stretch without a line break is held in pieces of about
 * PARAGRAPH_LIMIT characters that the widget shows and copies as one paragraph (RecvTextEdit).
 * Only the lines near the view are ever laid out.
 *
 * The area keeps at least the newest keepChars characters, and whole frames: once it holds an
 * eighth more, the oldest frames are cut from the top, so memory and the cost of each update stay
 * the same however long a capture runs. GUI thread.
 */
class RecvView : public RecvDisplay
{
public:
    static constexpr int LINES_PER_PARAGRAPH = 64;
    static constexpr int PARAGRAPH_LIMIT = 4096;

    RecvView(RecvTextEdit *edit, QLabel *receivedCount, QLabel *sentCount, int keepChars);

    void beginUpdate() override;
    void append(const RecvRun &run) override;
    /** Cuts the oldest frames beyond the bound; when showEnd, scrolls to the end. */
    int endUpdate(bool showEnd) override;
    void clear() override;
    int visibleLines() const override;
    void showCounters(quint64 receivedBytes, quint64 sentBytes) override;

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
    /** A new paragraph: a coloured mark, then the content in the normal colour. */
    void appendParagraph(const RecvRun &run, const QColor &markColor);
    /** Text that continues the last paragraph. */
    void appendPlain(const RecvRun &run);
    void moveToEnd();
    void startParagraph(bool lineBreak);
    /** The text, in the plain format but for its styled stretches. */
    void insertContent(const QString &text, const QVector<StyledRange> &styles);
    void recordFrame(int startPosition, bool leadingSeparator);
    void trimOldest();

    RecvTextEdit *edit;
    QLabel *receivedCount;
    QLabel *sentCount;
    int keepChars;
    std::deque<Span> spans;
    qint64 spanChars = 0;
    QTextCursor cursor;
    QTextCharFormat plainFormat;
    // The last paragraph piece: its lines and characters so far.
    int linesInParagraph = 0;
    int charsInParagraph = 0;
    int updateLines = 0;
    int updateFrom = 0; // where the update's changes begin
};
