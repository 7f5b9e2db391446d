#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QTextBlock>

class QMimeData;

/**
 * The receive area's text widget. Long paragraphs are held in pieces of limited size, since the
 * widget lays out a whole paragraph to show any line of it and again after every change to it.
 * The pieces are invisible: a piece that continues a paragraph is marked as such (markCut()),
 * what is copied joins it to the one before without a line break, and the cut between two pieces
 * is moved to where the paragraph wraps anyway before it is seen, so the text wraps exactly as one
 * paragraph at the current width.
 */
class RecvTextEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit RecvTextEdit(QWidget *parent = nullptr);

    /** Marks block as the continuation of the paragraph of the block before it. */
    static void markCut(QTextBlock block);
    /** Makes block, whose text changed at its start, the start of a paragraph (after a cut at
     *  the top). */
    static void markParagraphStart(QTextBlock block);
    /** Whether block continues the paragraph of the block before it. */
    static bool isCut(const QTextBlock &block) { return block.userState() >= UNALIGNED_CUT; }

    /**
     * The text from position from to position to as the reader sees it: a paragraph cut into
     * pieces reads as one, line separators as "\n" and no-break spaces as blanks.
     */
    QString textBetween(int from, int to) const;
    /** All of the text, as textBetween() reads it. */
    QString shownText() const;

    /** Moves the cuts in view to where their paragraph wraps at the current width. */
    void alignVisibleCuts();
    /** The format of the character at position as it shows, its styled stretch's included. */
    QTextCharFormat formatAt(int position) const;

protected:
    QMimeData *createMimeDataFromSelection() const override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // A block's user state: below UNALIGNED_CUT it starts a line of its own; UNALIGNED_CUT marks a
    // cut that has not been placed for the current width; a larger value is the layout generation
    // for which the cut was placed at a wrap.
    static constexpr int UNALIGNED_CUT = 0;

    void alignCut(const QTextBlock &cut);
    void layoutChanged();
    void applyVisibleStyles();

    int layoutGeneration = UNALIGNED_CUT + 1;
    int lastViewportWidth = -1;
    bool aligning = false;
};
