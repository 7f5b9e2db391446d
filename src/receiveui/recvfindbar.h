#pragma once

#include "receive/textfinder.h"

#include <QTextCursor>
#include <QTimer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RecvTextEdit;

/**
 * The receive area's find bar: a small bar over the area's top right with the text to find,
 * previous and next, the number of the current match of all ("n/m") and whether case counts.
 * Enter goes to the next match, Shift+Enter to the one before, Esc closes. The matches in view
 * are highlighted, the current one in a colour of its own, and the view scrolls to it. While the
 * bar is open, new text in the area is searched again a moment later, the current match kept.
 * The search itself is TextFinder's. GUI thread.
 */
class RecvFindBar : public QWidget
{
    Q_OBJECT
public:
    /** Time new text has to settle before it is searched again, in milliseconds. */
    static constexpr int RESEARCH_DELAY_MS = 300;
    /** Highlights drawn at most, from the top of the view. */
    static constexpr int MAX_HIGHLIGHTS = 2000;

    /** Floats over edit, which it belongs to; scale multiplies every design size. */
    RecvFindBar(RecvTextEdit *edit, float scale);

    /** Shows the bar with its text selected for typing over, and searches from the view's top. */
    void openBar();
    /** Hides the bar and its highlights; the keyboard goes back to the area. */
    void closeBar();

    /** The search as it stands: the matches and the current one. */
    const TextFinder &finder() const { return textFinder; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private slots:
    void on_findLineEdit_textEdited(const QString &text);
    void on_findPrevBtn_clicked();
    void on_findNextBtn_clicked();
    void on_findCaseCheckBox_clicked();
    void on_findCloseBtn_clicked();

private:
    int scaled(int designValue) const { return int(float(designValue) * scale); }
    /** The document's hidden breaks as they are now. */
    ReaderPositions readerPositions() const;
    /** Searches again; the current match is the first at or after document position from. */
    void search(int from);
    void searchFromViewTop();
    void researchKeepingCurrent();
    void step(bool forward);
    /** Selects the current match and scrolls the view to it. */
    void showCurrent();
    void highlight();
    void placeOverArea();

    RecvTextEdit *edit;
    float scale;
    QLineEdit *findLineEdit = nullptr;
    QPushButton *findPrevBtn = nullptr;
    QPushButton *findNextBtn = nullptr;
    QLabel *findCountLabel = nullptr;
    QCheckBox *findCaseCheckBox = nullptr;
    QPushButton *findCloseBtn = nullptr;

    TextFinder textFinder;
    ReaderPositions positions; // as they were at the last search
    // Where the current match starts; it moves with the text when the area changes.
    QTextCursor currentAnchor;
    QTimer researchTimer;
};
