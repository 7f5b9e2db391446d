/*
 * Searches the area's text and shows the result as a selection and coloured highlights. Two kinds
 * of position are in play: the document's, which count the hidden breaks between paragraph pieces,
 * and the reader's, which do not. Matches are held in reader positions and pass through positions
 * before a cursor uses them, so positions must describe the breaks as they stand. Opening, typing
 * and the case box search from the top of the view and jump to the match. Changed text is searched
 * again after a delay without moving the view.
 */
#include "receiveui/recvfindbar.h"

#include "receiveui/recvtextedit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStyleOption>
#include <QTextBlock>

namespace {

const QColor MATCH_COLOR(0xff, 0xeb, 0x3b);
const QColor CURRENT_MATCH_COLOR(0xff, 0x98, 0x00);

// The object name is what the style sheet selectors and connectSlotsByName() find the widget by,
// so a changed name silently disconnects its slot.
template<typename W>
W *make(QWidget *parent, const char *name)
{
    auto *widget = new W(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

RecvFindBar::RecvFindBar(RecvTextEdit *edit, float scale) : QWidget(edit), edit(edit), scale(scale)
{
    setObjectName(QStringLiteral("recvFindBar"));
    findLineEdit = make<QLineEdit>(this, "findLineEdit");
    findLineEdit->setPlaceholderText(tr("查找"));
    findLineEdit->setToolTip(tr("查找（Ctrl+F）：回车下一个，Shift+回车上一个"));
    findCountLabel = make<QLabel>(this, "findCountLabel");
    findCountLabel->setAlignment(Qt::AlignCenter);
    findPrevBtn = make<QPushButton>(this, "findPrevBtn");
    findPrevBtn->setText(tr("上一个"));
    findPrevBtn->setToolTip(tr("上一个（Shift+Enter）"));
    findNextBtn = make<QPushButton>(this, "findNextBtn");
    findNextBtn->setText(tr("下一个"));
    findNextBtn->setToolTip(tr("下一个（Enter）"));
    findCaseCheckBox = make<QCheckBox>(this, "findCaseCheckBox");
    findCaseCheckBox->setText(tr("区分大小写"));
    findCloseBtn = make<QPushButton>(this, "findCloseBtn");
    findCloseBtn->setText(QStringLiteral("×"));
    findCloseBtn->setToolTip(tr("关闭（Esc）"));

    // The buttons and the box only act on a click: the keyboard stays in the text.
    for (QWidget *widget :
         std::initializer_list<QWidget *>{findPrevBtn, findNextBtn, findCaseCheckBox, findCloseBtn})
        widget->setFocusPolicy(Qt::NoFocus);
    // A fixed width keeps the row from shifting as the count grows; at scale 1.5 the 64 become 96.
    findCountLabel->setFixedWidth(scaled(64));
    findPrevBtn->setFixedSize(scaled(52), scaled(24));
    findNextBtn->setFixedSize(scaled(52), scaled(24));
    findCloseBtn->setFixedSize(scaled(24), scaled(24));
    findLineEdit->setFixedHeight(scaled(24));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(scaled(6), scaled(3), scaled(4), scaled(3));
    row->setSpacing(scaled(4));
    for (QWidget *widget :
         std::initializer_list<QWidget *>{findLineEdit, findCountLabel, findPrevBtn, findNextBtn,
                                          findCaseCheckBox, findCloseBtn})
        row->addWidget(widget);
    row->setStretchFactor(findLineEdit, 1);
    setFixedSize(scaled(440), scaled(32));
    setStyleSheet(QStringLiteral("#recvFindBar{background-color:white;border:1px solid #bdbdbd;}"
                                 "QLineEdit#findLineEdit{border:1px solid #e1e1e1;}"));

    // The shortcut acts only while the focus is in the bar or its children; Esc pressed in the
    // text area does not close it.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &RecvFindBar::closeBar);

    researchTimer.setSingleShot(true);
    researchTimer.setInterval(RESEARCH_DELAY_MS);
    connect(&researchTimer, &QTimer::timeout, this, &RecvFindBar::researchKeepingCurrent);
    // A running timer is not started again, so a steady stream is searched at intervals instead of
    // putting the search off for as long as text keeps coming.
    connect(edit->document(), &QTextDocument::contentsChanged, this, [this] {
        if (isVisible() && !findLineEdit->text().isEmpty() && !researchTimer.isActive())
            researchTimer.start();
    });
    // Highlights cover only what was in view when they were made, so each scroll has to make them
    // anew.
    connect(edit->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (isVisible())
            highlight();
    });
    edit->installEventFilter(this);
    findLineEdit->installEventFilter(this);

    // Needs the children created and named by now: it ties each on_name_signal slot to the child
    // of that name.
    QMetaObject::connectSlotsByName(this);
    findCountLabel->setText(textFinder.countText());
    hide();
}

// The search runs even if the text to find is unchanged, since changes of the area are not
// followed while the bar is hidden.
void RecvFindBar::openBar()
{
    placeOverArea();
    show();
    raise();
    findLineEdit->setFocus(Qt::ShortcutFocusReason);
    findLineEdit->selectAll();
    searchFromViewTop();
}

// The timer stops first: a search still pending would put the highlights back after the bar is
// gone.
void RecvFindBar::closeBar()
{
    researchTimer.stop();
    hide();
    edit->setExtraSelections({});
    edit->setFocus(Qt::ShortcutFocusReason);
}

// Enter, on the main keys or the keypad, is consumed here and never reaches the line edit; other
// events go on as usual.
bool RecvFindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edit && event->type() == QEvent::Resize) {
        placeOverArea();
        if (isVisible())
            highlight();
    } else if (watched == findLineEdit && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            step(!(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void RecvFindBar::paintEvent(QPaintEvent *)
{
    // A plain QWidget subclass draws no style-sheet background or border unless asked to.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void RecvFindBar::on_findLineEdit_textEdited(const QString &)
{
    searchFromViewTop();
}

void RecvFindBar::on_findPrevBtn_clicked()
{
    step(false);
}

void RecvFindBar::on_findNextBtn_clicked()
{
    step(true);
}

void RecvFindBar::on_findCaseCheckBox_clicked()
{
    searchFromViewTop();
}

void RecvFindBar::on_findCloseBtn_clicked()
{
    closeBar();
}

// A hidden break is the separator just before a cut piece. With "abc" followed by the cut piece
// "def", the second block starts at 4, so 3 is recorded. Walking the blocks in order leaves the
// list ascending.
ReaderPositions RecvFindBar::readerPositions() const
{
    QVector<int> hidden;
    for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next()) {
        if (RecvTextEdit::isCut(block))
            hidden.append(block.position() - 1);
    }
    return ReaderPositions(std::move(hidden));
}

// Takes from as a document position. The breaks are read afresh before the text and from are
// converted, so that both count alike. Stopping the timer drops a pending search that this one
// makes needless.
void RecvFindBar::search(int from)
{
    researchTimer.stop();
    // The document's own plain text is far quicker to get than the shown text put together
    // piece by piece, and differs from it only in the hidden breaks.
    positions = readerPositions();
    textFinder.search(positions.readerText(edit->document()->toPlainText()), findLineEdit->text(),
                      findCaseCheckBox->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive,
                      positions.toReader(from));
    findCountLabel->setText(textFinder.countText());
    const bool none = textFinder.current() < 0 && !findLineEdit->text().isEmpty();
    findCountLabel->setStyleSheet(none ? QStringLiteral("color:#d32f2f;") : QString());
}

void RecvFindBar::searchFromViewTop()
{
    search(edit->cursorForPosition(QPoint(0, 0)).position());
    showCurrent();
}

// The anchor has moved with the text, so searching from it finds the same match again while that
// still fits. Without an anchor the top of the view serves as the start.
void RecvFindBar::researchKeepingCurrent()
{
    search(currentAnchor.isNull() ? edit->cursorForPosition(QPoint(0, 0)).position()
                                  : currentAnchor.position());
    // The view is left where it is: new text must not pull it away from what is being read.
    if (textFinder.current() < 0)
        currentAnchor = QTextCursor();
    highlight();
}

// Moves among the matches already found, without searching again.
void RecvFindBar::step(bool forward)
{
    if (forward)
        textFinder.next();
    else
        textFinder.previous();
    findCountLabel->setText(textFinder.countText());
    showCurrent();
}

void RecvFindBar::showCurrent()
{
    const int current = textFinder.current();
    if (current < 0) {
        currentAnchor = QTextCursor();
        highlight();
        return;
    }
    // A match may run across a hidden break: with one at 3, reader range 2 to 4 has to select 2 to
    // 5 in the document.
    const TextMatch range = positions.toDocument(textFinder.matches()[current]);
    QTextCursor selection(edit->document());
    selection.setPosition(range.start);
    selection.setPosition(range.end, QTextCursor::KeepAnchor);
    // Anchored before the view moves: bringing a piece of a long paragraph into view may move
    // the break beside it, and the cursors move with the text.
    currentAnchor = QTextCursor(edit->document());
    currentAnchor.setPosition(range.start);
    edit->setTextCursor(selection);
    edit->centerCursor();
    // Needed even after scrolling has highlighted: if the view did not move, no scroll signal
    // came, yet the current match changed.
    highlight();
}

void RecvFindBar::highlight()
{
    QList<QTextEdit::ExtraSelection> selections;
    if (textFinder.matches().isEmpty()) {
        edit->setExtraSelections(selections);
        return;
    }
    // Only the matches in view: a highlight for each of a hundred thousand matches would make
    // every paint of the area slow. Bringing text into view may have moved hidden breaks.
    positions = readerPositions();
    const QRect view = edit->viewport()->rect();
    const int top = edit->cursorForPosition(view.topLeft()).position();
    const QTextBlock last =
        edit->document()->findBlock(edit->cursorForPosition(view.bottomRight()).position());
    // Reaches to the end of the last block in view, so matches in its part below the view are
    // included.
    const int bottom = last.position() + last.length();
    const auto [first, end] =
        textFinder.matchesBetween(positions.toReader(top), positions.toReader(bottom));
    // Here i counts through all matches, which lets it be compared with the current one. With
    // first at 500 and end at 5000, the limit of 2000 stops after match 2499.
    for (int i = first; i < end && i - first < MAX_HIGHLIGHTS; ++i) {
        const TextMatch range = positions.toDocument(textFinder.matches()[i]);
        QTextEdit::ExtraSelection selection;
        selection.cursor = QTextCursor(edit->document());
        selection.cursor.setPosition(range.start);
        selection.cursor.setPosition(range.end, QTextCursor::KeepAnchor);
        selection.format.setBackground(i == textFinder.current() ? CURRENT_MATCH_COLOR
                                                                 : MATCH_COLOR);
        selections.append(selection);
    }
    edit->setExtraSelections(selections);
}

void RecvFindBar::placeOverArea()
{
    // Over the top right of the text, left of the scroll bar, so neither is covered more than
    // the bar itself needs.
    const QRect text = edit->viewport()->geometry();
    // With the text's right edge at 799 and scale 1, the bar starts at 799 - 440 - 6 = 353. In an
    // area narrower than the bar it starts at 0, keeping the text field in view.
    move(qMax(0, text.right() - width() - scaled(6)), text.top() + scaled(4));
}
