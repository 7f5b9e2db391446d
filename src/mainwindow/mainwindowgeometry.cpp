// The main window is laid out by hand: fixed sizes scaled once, positions recomputed on every
// resize. The port panel hangs from the bottom-left corner, the send area and its buttons from
// the bottom-right, the option rows ride above the send box and the receive area takes the rest.
// The application's look, one style sheet for the scale factor, is applied here too.

#include "mainwindow/mainwindow.h"

#include "mainwindow/mainwindowui.h"
#include "receiveui/recvtextedit.h"
#include "ui/mystylesheets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>

// Runs on the widgets setupUi created. The sizes stay fixed from here on, and resizeEvent reads
// them back through width() and height() to place neighbours, so changing one entry also shifts
// whatever is chained to that widget. The toast label is not in the table and keeps its own size.
void MainWindow::applyFixedSizes()
{
    resize(scaled(750), scaled(600));
    const struct
    {
        // Base pointers let one table hold labels, boxes and buttons; the conversion needs each
        // widget's full class, hence the Qt headers above.
        QWidget *widget;
        int w;
        int h;
    } sizes[] = {
        {ui->recvBytesCountLabel, 15, 20},
        {ui->recvCount, 80, 20},
        {ui->sendBytesCountLabel, 15, 20},
        {ui->sendCount, 80, 20},
        {ui->comPortLabel, 41, 27},
        {ui->comPortComboBox, 180, 27},
        {ui->baudrateLabel, 41, 27},
        {ui->baudrateComboBox, 103, 27},
        {ui->flowCtrLabel, 41, 27},
        {ui->flowCtrComboBox, 103, 27},
        {ui->moreComSettingBtn, 73, 27},
        {ui->openCloseComBtn, 73, 27},
        {ui->recvHexCheckBox, 81, 21},
        {ui->sendHexCheckBox, 81, 21},
        {ui->recvToFileCheckBox, 98, 21},
        {ui->sendAutoLineCheckBox, 98, 21},
        {ui->recvFilterCheckBox, 56, 21},
        {ui->autoSendCheckBox, 83, 21},
        {ui->sendAutoFreqLineEdit, 39, 20},
        {ui->sendAutoFreqUnitLabel, 21, 20},
        {ui->historySendBtn, 61, 25},
        {ui->advPushButton, 51, 21},
        {ui->recvClearBtn, 71, 26},
        {ui->moreFunctionBtn, 71, 25},
        {ui->sendBtn, 71, 27},
        {ui->recvFilterLineEdit, 82, 21},
        {ui->autoReplyCheckBox, 91, 21},
        {ui->autoSplitterFrameCheckBox, 91, 21},
    };
    // The table holds unscaled numbers, so this is the one place where they meet the scale factor.
    for (const auto &s : sizes)
        s.widget->setFixedSize(scaled(s.w), scaled(s.h));
    // Only the height is fixed here; the width depends on the window and is set on each resize.
    ui->sendPlainTextEdit->setFixedHeight(scaled(66));

    // Each raise() puts its widget on top of all siblings, so the last call wins: the receive
    // counter ends topmost, then the menu button, then the clear button.
    ui->recvClearBtn->raise();
    ui->moreFunctionBtn->raise();
    ui->recvCount->raise();
}

// Each position derives from a widget already moved in this pass, so the order of the statements
// matters: a line placed ahead of its anchor would read where that anchor stood before this
// resize. The numbers in the comments below are for scale 1 and a 750 x 600 window.
void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    const int W = event->size().width();
    const int H = event->size().height();
    auto s = [this](int v) { return scaled(v); };
    // The first column past the widget, so adding s(4) leaves a gap of exactly that size;
    // QRect::right() would be one less.
    auto rightOf = [](const QWidget *w) { return w->x() + w->width(); };
    MainWindowUi &u = *ui;

    // The 123 is the sum of what lies below: send box 66 + 1, option rows 21 + 5 and 21 + 4, and 5
    // to spare. The area ends at 477 and the upper option row starts at 482. A change to one of
    // those heights or gaps has to be carried over here.
    u.recvPlainTextEdit->setFixedSize(W, H - s(123));
    u.recvPlainTextEdit->move(0, 0);

    // Lands at 676, 569, inside the send box's rectangle; the button stays visible because setupUi
    // creates it after the box.
    u.sendBtn->move(W - u.sendBtn->width() - s(3), H - u.sendBtn->height() - s(4));
    u.historySendBtn->move(u.sendBtn->x() - u.historySendBtn->width() - s(5),
                           u.sendBtn->y() + s(2));

    // The bottom row sits at y 570 with columns at 5, 50 and 157; the two rows above it are
    // stacked upward to 540 and 510.
    u.flowCtrLabel->move(5, H - u.flowCtrLabel->height() - s(3));
    u.flowCtrComboBox->move(rightOf(u.flowCtrLabel) + s(4), H - u.flowCtrComboBox->height() - s(3));
    u.openCloseComBtn->move(rightOf(u.flowCtrComboBox) + s(4),
                            H - u.openCloseComBtn->height() - s(3));
    u.baudrateLabel->move(5, u.flowCtrLabel->y() - u.baudrateLabel->height() - s(3));
    u.baudrateComboBox->move(rightOf(u.baudrateLabel) + s(4),
                             u.flowCtrComboBox->y() - u.baudrateComboBox->height() - s(3));
    u.moreComSettingBtn->move(rightOf(u.baudrateComboBox) + s(4),
                              u.openCloseComBtn->y() - u.moreComSettingBtn->height() - s(3));
    u.comPortLabel->move(5, u.baudrateLabel->y() - u.comPortLabel->height() - s(3));
    u.comPortComboBox->move(rightOf(u.comPortLabel) + s(4),
                            u.baudrateComboBox->y() - u.comPortComboBox->height() - s(3));

    // The counters share one line at y 484: labels at 5 and 105, numbers at 21 and 121.
    u.recvBytesCountLabel->move(5, u.comPortLabel->y() - u.recvBytesCountLabel->height() - s(6));
    u.recvCount->move(rightOf(u.recvBytesCountLabel) + s(1), u.recvBytesCountLabel->y());
    u.sendBytesCountLabel->move(rightOf(u.recvCount) + s(4), u.recvCount->y());
    u.sendCount->move(rightOf(u.sendBytesCountLabel) + s(1), u.sendBytesCountLabel->y());
    // Right-aligned with the port box: 230 - 51 = 179.
    u.advPushButton->move(rightOf(u.comPortComboBox) - u.advPushButton->width(), u.sendCount->y());

    // The width comes first because the move reads it back: 750 - 230 - 5 = 515 puts the box at x
    // 235.
    u.sendPlainTextEdit->setFixedWidth(W - rightOf(u.comPortComboBox) - s(5));
    u.sendPlainTextEdit->move(W - u.sendPlainTextEdit->width(),
                              H - u.sendPlainTextEdit->height() - s(1));
    // The lower option row hangs on the send box, at y 507, and the upper one on the lower, at
    // 482.
    u.sendHexCheckBox->move(u.sendPlainTextEdit->x(),
                            u.sendPlainTextEdit->y() - u.sendHexCheckBox->height() - s(5));
    u.recvHexCheckBox->move(u.sendPlainTextEdit->x(),
                            u.sendHexCheckBox->y() - u.recvHexCheckBox->height() - s(4));
    // The lower row sets the columns (322, 426, 511, 552, 579) and most upper boxes copy their x
    // from it, which keeps the pairs aligned.
    u.sendAutoLineCheckBox->move(rightOf(u.sendHexCheckBox) + s(6), u.sendHexCheckBox->y());
    u.recvToFileCheckBox->move(u.sendAutoLineCheckBox->x(), u.recvHexCheckBox->y());
    u.autoSendCheckBox->move(rightOf(u.sendAutoLineCheckBox) + s(6), u.sendAutoLineCheckBox->y());
    u.sendAutoFreqLineEdit->move(rightOf(u.autoSendCheckBox) + s(2), u.autoSendCheckBox->y());
    u.sendAutoFreqUnitLabel->move(rightOf(u.sendAutoFreqLineEdit) + s(2),
                                  u.sendAutoLineCheckBox->y());
    u.recvFilterCheckBox->move(u.autoSendCheckBox->x(), u.recvToFileCheckBox->y());
    u.recvFilterLineEdit->move(rightOf(u.recvFilterCheckBox) + s(2), u.recvFilterCheckBox->y());
    u.autoReplyCheckBox->move(rightOf(u.sendAutoFreqUnitLabel) + s(6), u.sendAutoLineCheckBox->y());
    u.autoSplitterFrameCheckBox->move(u.autoReplyCheckBox->x(), u.recvFilterCheckBox->y());
    // Placed from the right edge, at 676, six past the end of the last option column at 670.
    u.moreFunctionBtn->move(W - u.moreFunctionBtn->width() - s(3),
                            u.sendPlainTextEdit->y() - u.moreFunctionBtn->height() - s(2));
    u.recvClearBtn->move(u.moreFunctionBtn->x(),
                         u.moreFunctionBtn->y() - u.recvClearBtn->height() - s(1));
}

// Acts on the whole application, not just this window. The font substitutions go in before the
// sheet, so the names in it already resolve when it is applied.
void MainWindow::applyStyleSheet()
{
#ifndef Q_OS_WIN
    // The sheet names the Windows fonts. Elsewhere they are missing, and the default fallback
    // can land on a font without Chinese glyphs; point them at fonts that exist here instead.
    QFont::insertSubstitutions(QStringLiteral("Microsoft Yahei"),
                               {QStringLiteral("WenQuanYi Micro Hei"),
                                QStringLiteral("Noto Sans CJK SC"),
                                QStringLiteral("Droid Sans Fallback")});
    // Substitutes are tried in the order listed, so the Latin monospace fonts come before the one
    // that also has Chinese glyphs.
    QFont::insertSubstitutions(QStringLiteral("courier new"),
                               {QStringLiteral("DejaVu Sans Mono"),
                                QStringLiteral("Liberation Mono"),
                                QStringLiteral("WenQuanYi Micro Hei Mono")});
#endif
    qApp->setStyleSheet(MyStyleSheets::buildStyleSheet(scaleFactor));
}
