/*
 * Turns a screen scale factor into one Qt style sheet string. The sizes are worked out first, then
 * the templates take their numbers, and the finished blocks are joined at the end. Rules pick
 * widgets by class or by object name, so a special look depends on the form setting exactly the
 * name used here. No state is kept between calls.
 */
#include "ui/mystylesheets.h"

#include "ui/scalefactor.h"

// The twelve templates are filled one QString::arg call per placeholder, in placeholder order:
// each call replaces the lowest-numbered placeholder still in the text. Template 8 uses %12 as
// its only placeholder, so its single call fills %12 whole ("31px", not "312px").

QString MyStyleSheets::buildStyleSheet(float scale)
{
    // Some blocks add to or subtract from this after scaling, so their offsets stay whole screen
    // pixels: at 1.5, 13 gives 19 (19.5 truncated) and check-box text is 20, not the 21 that
    // scaling 14 would give.
    const int baseFont = scaledPixels(13, scale);
    const int radioIndicator = scaledPixels(23, scale);
    const int checkIndicator = scaledPixels(24, scale); // also the combo-box arrow
    const int comboItemHeight = scaledPixels(28, scale);
    const int historyItemHeight = scaledPixels(31, scale);

    // The star rules reach every widget but weigh least, so class and name rules override them.
    // The leading dot limits the white background to plain QWidget objects; subclasses need a rule
    // of their own.
    const QString general =
        QStringLiteral("*{ font-family: \"Microsoft Yahei\"}*{ font-size: %1px }"
                       "*{ font-weight: 400 }.QWidget {background-color: white}"
                       "QPushButton{font-size: %2px}")
            .arg(baseFont)
            .arg(baseFont);

    // The hover rules name the checked state as well as the pointer and follow the plain ones, so
    // they win while the mouse is over the button.
    const QString radioButtons =
        QStringLiteral(
            "QRadioButton {spacing: 3px;}QRadioButton::indicator {width: %1px;height: %2px; }"
            "QRadioButton::indicator::unchecked {image: url(:/radio_button_unchecked.svg);}"
            "QRadioButton::indicator:unchecked:hover {"
            "image: url(:/radio_button_unchecked_hover.svg);}QRadioButton::indicator::checked {"
            "image: url(:/radio_button_checked.svg); }QRadioButton::indicator:checked:hover {"
            "image: url(:/radio_button_checked_hover.svg);}")
            .arg(radioIndicator)
            .arg(radioIndicator);

    // Filled in the order text size, indicator width, indicator height: 14, 24 and 24 pixels at
    // scale 1.0.
    const QString checkBoxes =
        QStringLiteral(
            "QCheckBox {font-size: %1px; spacing: 1px;color:#313131}QCheckBox::indicator {"
            " width: %2px;height: %3px;} QCheckBox::indicator:checked {"
            "image: url(:/checkbox_checked.svg);}QCheckBox::indicator:checked:hover {"
            "image: url(:/checkbox_checked_hover.svg);}QCheckBox::indicator:unchecked {"
            "image: url(:/checkbox_unchecked.svg);}QCheckBox::indicator:unchecked:hover {"
            "image: url(:/checkbox_unchecked_hover.svg); }")
            .arg(baseFont + 1)
            .arg(checkIndicator)
            .arg(checkIndicator);

    // No placeholders here: the borders keep their pixel widths at every scale. The two auto-reply
    // fields are matched by name, which outweighs the class rules, so on focus they keep their
    // grey frame instead of getting the pink underline.
    const QString lineEdits = QStringLiteral(
        "QLineEdit {border-top: 0px;border-bottom: 1px solid #e1e1e1;border-right: 0px;"
        " border-left: 0px;selection-background-color: #e91e63;}QLineEdit::focus{"
        "border-top: 0px;border-bottom:1px solid #e91e63;border-right: 0px; border-left: 0px;"
        "selection-background-color: #e91e63;}QLineEdit#autoReplyRecvLineEdit,"
        "QLineEdit#autoReplySendLineEdit {background-color:#e1e1e1 ;border: 1px solid #cccccc;"
        "selection-background-color: #e91e63;}QLineEdit#autoReplyRecvLineEdit::focus,"
        "QLineEdit#autoReplySendLineEdit::focus{background-color:white;"
        "border: 1px solid #cccccc;selection-background-color: #e91e63;}");

    // The focus rule leaves out the font size because rules merge property by property, so the
    // size from the plain rule still holds.
    const QString plainTextEdits =
        QStringLiteral(
            "QPlainTextEdit {font-family: \"courier new\";font-size: %1px;"
            " border-top: 1px solid #e1e1e1;border-bottom: 1px solid #e1e1e1;border-right: 0px;"
            " border-left: 0px;selection-background-color: #e91e63;}QPlainTextEdit::focus {"
            "font-family: \"courier new\"; border-top: 1px solid #e1e1e1;"
            "border-bottom: 2px solid #e91e63;border-right: 0px; border-left: 0px;"
            "selection-background-color: #e91e63;}")
            .arg(baseFont + 1);

    // Order matters among rules of equal weight, where the last one wins. Pressed follows hover
    // because a pressed button is usually hovered too, and the green advPushButton rules must stay
    // behind the transparent group that also names that button. The one placeholder is that
    // button's font size, 12 at scale 1.0. No rule covers the disabled state, so a button that
    // must look unavailable brings its own, as sendBreakBtn does.
    const QString pushButtons =
        QStringLiteral(
            "QPushButton {color:#313131;background-color: #d6d7d7;border-width: 0px;"
            " border-style: outset;}QPushButton:hover { color:#313131;background-color: #c8c9c9;"
            "border-width: 0px;border-style: outset;}QPushButton:pressed { color:#313131;"
            "background-color: #b1b1b1;border-width: 0px;border-style: outset;}"
            "QPushButton#openCloseComBtn,QPushButton#recvClearBtn,QPushButton#sendBtn{color:white;"
            "background-color:#e91e63;border-width: 0px; border-style: outset;}"
            "QPushButton#openCloseComBtn:hover,QPushButton#recvClearBtn:hover,"
            "QPushButton#sendBtn:hover{ color:white;background-color: #d81b60;border-width: 0px;"
            "border-style: outset;}QPushButton#openCloseComBtn:pressed,"
            "QPushButton#recvClearBtn:pressed,QPushButton#sendBtn:pressed{ color:white;"
            "background-color: #c2185b;border-width: 0px;border-style: outset;}"
            "QPushButton#historySendBtn,QPushButton#recvFilterBtn,QPushButton#sendMultiBtn,"
            "QPushButton#advPushButton{color:#313131;background-color:transparent;"
            "border-width: 0px; border-style: outset;}QPushButton#historySendBtn:hover,"
            "QPushButton#recvFilterBtn:hover,QPushButton#sendMultiBtn:hover,"
            "QPushButton#advPushButton:hover{ color:white;background-color: #d6d7d7;"
            "border-width: 0px;border-style: outset;}QPushButton#historySendBtn:pressed,"
            "QPushButton#sendMultiBtn:pressed,QPushButton#recvSearchBtn:pressed,"
            "QPushButton#advPushButton:pressed{ color:white;background-color: #c8c9c9;"
            "border-width: 0px;border-style: outset;}QPushButton#advPushButton{font-size: %1px;"
            "color:white;background-color:#43a047;border-width: 0px;border-radius: 10px;"
            " border-style: outset;}QPushButton#advPushButton:hover{ color:white;"
            "background-color: #388e3c;border-width: 0px;border-radius: 10px;border-style: outset;}"
            "QPushButton#advPushButton:pressed{ color:white;background-color: #2e7d32;"
            "border-width: 0px;border-radius: 10px;border-style: outset;}")
            .arg(baseFont - 1);

    // The row height and the pink selection apply to drop-down items only where the box has a
    // QStyledItemDelegate, which is why the forms install one.
    const QString comboBoxes =
        QStringLiteral(
            "QComboBox {padding-left: 10px; border: 1px solid #d1d1d1;background: white;}"
            "QComboBox:hover{background: #e1e1e1}QComboBox::drop-down {subcontrol-origin: padding;"
            " subcontrol-position: top right;width: 25px;border-left-width: 0px;}"
            "QComboBox::down-arrow {width:%1px;height:%2px;"
            "image: url(:/ic_arrow_drop_down_36px.svg);}QComboBox QAbstractItemView {padding:0;"
            " border: 0px;outline:0px;}QComboBox QAbstractItemView::item { height:%3px;}"
            "QComboBox QAbstractItemView::item:selected{background-color: #e91e63;}"
            "QComboBox QAbstractItemView::item:hover {background-color: #e91e63;border:0px}")
            .arg(checkIndicator)
            .arg(checkIndicator)
            .arg(comboItemHeight);

    // Only the history rows have a scaled height. The multi-send list stays white when selected or
    // hovered, so its selection does not show as a coloured row.
    const QString listViews =
        QStringLiteral(
            "QListView#historyListView{background-color: white;border:1px solid #b1b1b1}"
            "QListView#historyListView::item{height:%12px}"
            "QListView#historyListView::item:selected {color:white;background-color: #e91e63;}"
            "QListView#historyListView::item:hover {color:white; background-color: #e91e63;}"
            "QListView#historyListView::item:pressed {color:white;background-color: #e91e63;}"
            "QListView#multiSendListWidget {}QListView#multiSendListWidget::item:selected {"
            "color:white;background-color: white;border-width:0px}"
            "QListView#multiSendListWidget::item:hover {color:white; background-color: white;"
            "border-width:0px}")
            .arg(historyItemHeight);

    const QString toolTips = QStringLiteral("QToolTip {border:0px}");

    // The framed forms are matched by the object name set in their constructors, the two
    // auto-reply forms by class name. Renaming either side alone silently loses the look.
    const QString formBackgrounds =
        QStringLiteral("QWidget#MoreSpSettingForm,QWidget#MoreMenuForm,QWidget#AboutForm,"
                       "QWidget#PopUpMessageBoxForm,QWidget#SettingForm, QWidget#HistorySendForm{"
                       "background-color: white;border:1px solid #e1e1e1}SendAutoReplyForm{"
                       "background-color:#e1e1e1;}SendAutoReplyItemForm{background-color:white;"
                       "border:0px solid #e91e63;}");

    const QString scrollAreas =
        QStringLiteral("QScrollArea {background-color:white;border:1px solid #e1e1e1;}");

    // The messageLabel rule gives only a background; PopUpMessageBoxForm sets the text colour on
    // the label itself, and the two combine.
    const QString labels =
        QStringLiteral(
            "QLabel#aboutTitleLabel{font-size: %1px }QLabel#messageLabel{background-color: white}"
            "QLabel#errorLabel, QLabel#splitterNoticeLabel{color: red}")
            .arg(baseFont + 2);

    // Each block is filled before the join because the numbering restarts at %1 in each; joined
    // first, one call would replace the %1 of several blocks.
    return general + radioButtons + checkBoxes + lineEdits + plainTextEdits + pushButtons
           + comboBoxes + listViews + toolTips + formBackgrounds + scrollAreas + labels;
}
