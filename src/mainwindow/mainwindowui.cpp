/*
 * Creates the main window's controls as one flat set of siblings on a central widget and leaves
 * the pointers in the struct for the window's other code. The rectangles given here are only a
 * starting point: applyFixedSizes replaces most sizes and resizeEvent nearly all positions. Object
 * names are set during creation, because the last step finds slots through them.
 */
#include "mainwindow/mainwindowui.h"

#include "receiveui/recvtextedit.h"
#include "ui/widgetfactory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>

// Expects a live window and is meant to run once, before anything reads the pointers. The struct
// does not own the widgets; Qt's parent chain deletes them with the window. Texts in tr() are
// looked up under the MainWindowUi context, since this struct is no QObject.
void MainWindowUi::setupUi(QMainWindow *window)
{
    window->setObjectName(QStringLiteral("MainWindow"));
    window->resize(750, 600);
    centralwidget = new QWidget(window);
    centralwidget->setObjectName(QStringLiteral("centralwidget"));
    QWidget *c = centralwidget;

    // Creation order is stacking order: the last six widgets float above the rest, so the toast
    // covers the receive area and the buttons are never hidden behind it.
    recvPlainTextEdit = make<RecvTextEdit>(c, "recvPlainTextEdit", 0, 0, 801, 423);
    recvPlainTextEdit->setFrameShape(QFrame::NoFrame);
    recvPlainTextEdit->setFrameShadow(QFrame::Plain);
    recvBytesCountLabel =
        makeText<QLabel>(c, "recvBytesCountLabel", QStringLiteral("R:"), 10, 440, 21, 16);
    // These rectangles may overlap: this one spans 30 to 131, across the "S:" label at 100. The
    // later layout separates them.
    recvCount = makeText<QLabel>(c, "recvCount", QStringLiteral("0"), 30, 435, 101, 16);
    sendBytesCountLabel =
        makeText<QLabel>(c, "sendBytesCountLabel", QStringLiteral("S:"), 100, 440, 21, 16);
    sendCount = makeText<QLabel>(c, "sendCount", QStringLiteral("0"), 130, 435, 81, 16);
    comPortLabel = makeText<QLabel>(c, "comPortLabel", tr("串口号"), 5, 483, 41, 20);
    comPortComboBox = make<QComboBox>(c, "comPortComboBox", 50, 480, 181, 31);
    comPortComboBox->setFrame(false);
    baudrateLabel = makeText<QLabel>(c, "baudrateLabel", tr("波特率"), 5, 525, 41, 16);
    baudrateComboBox = make<QComboBox>(c, "baudrateComboBox", 50, 520, 101, 31);
    // A rate missing from the list can be typed, so readers should take currentText() rather than
    // the index.
    baudrateComboBox->setEditable(true);
    // The inner spaces widen two characters towards the three of the labels above; they are part
    // of the translation key.
    flowCtrLabel = makeText<QLabel>(c, "flowCtrLabel", tr("流   控"), 5, 565, 41, 16);
    flowCtrComboBox = make<QComboBox>(c, "flowCtrComboBox", 50, 560, 101, 31);
    moreComSettingBtn =
        makeText<QPushButton>(c, "moreComSettingBtn", tr("更多设置"), 160, 520, 73, 31);
    moreComSettingBtn->setCheckable(false);
    openCloseComBtn = makeText<QPushButton>(c, "openCloseComBtn", tr("打开串口"), 160, 560, 73, 31);
    sendPlainTextEdit = make<QPlainTextEdit>(c, "sendPlainTextEdit", 238, 486, 561, 112);
    sendPlainTextEdit->setFrameShape(QFrame::NoFrame);
    recvHexCheckBox = makeText<QCheckBox>(c, "recvHexCheckBox", tr("Hex显示"), 240, 430, 81, 21);
    sendHexCheckBox = makeText<QCheckBox>(c, "sendHexCheckBox", tr("Hex发送"), 240, 460, 81, 21);
    recvToFileCheckBox =
        makeText<QCheckBox>(c, "recvToFileCheckBox", tr("接收到文件"), 310, 430, 91, 21);
    sendAutoLineCheckBox =
        makeText<QCheckBox>(c, "sendAutoLineCheckBox", tr("自动加换行"), 310, 460, 101, 21);
    recvFilterCheckBox = makeText<QCheckBox>(c, "recvFilterCheckBox", tr("过滤"), 410, 430, 51, 25);
    autoSendCheckBox = makeText<QCheckBox>(c, "autoSendCheckBox", tr("定时发送"), 410, 460, 81, 21);
    sendAutoFreqLineEdit = make<QLineEdit>(c, "sendAutoFreqLineEdit", 480, 460, 41, 20);
    sendAutoFreqLineEdit->setAlignment(Qt::AlignCenter);
    // A placeholder is only drawn: text() stays empty until something is entered, so code reading
    // the rate must handle an empty string.
    sendAutoFreqLineEdit->setPlaceholderText(QStringLiteral("1"));
    sendAutoFreqUnitLabel =
        makeText<QLabel>(c, "sendAutoFreqUnitLabel", QStringLiteral("Hz"), 530, 460, 21, 16);
    historySendBtn = makeText<QPushButton>(c, "historySendBtn", tr("历史发送"), 650, 570, 61, 25);
    // The caption lasts until an advert arrives; onNewAdTitleAndAdress then replaces it with the
    // advert's title.
    advPushButton = makeText<QPushButton>(c, "advPushButton", tr("休息"), 160, 440, 51, 21);
    advPushButton->setToolTip(tr("自动换行只对Hex模式有效，时间戳对所有模式有效"));
    recvFilterLineEdit = make<QLineEdit>(c, "recvFilterLineEdit", 460, 430, 81, 21);
    recvFilterLineEdit->setAlignment(Qt::AlignCenter);

    // Neither applyFixedSizes nor resizeEvent touches this label, so it keeps this rectangle until
    // the code that shows it sets another.
    toastLabel = make<QLabel>(c, "toastLabel", 270, 350, 54, 35);
    toastLabel->setAlignment(Qt::AlignCenter);
    moreFunctionBtn = makeText<QPushButton>(c, "moreFunctionBtn", tr("菜单"), 726, 460, 71, 25);
    sendBtn = makeText<QPushButton>(c, "sendBtn", tr("发送"), 726, 564, 71, 31);
    recvClearBtn = makeText<QPushButton>(c, "recvClearBtn", tr("清除接收"), 726, 431, 71, 27);
    autoReplyCheckBox =
        makeText<QCheckBox>(c, "autoReplyCheckBox", tr("自动回复"), 570, 460, 81, 21);
    autoSplitterFrameCheckBox =
        makeText<QCheckBox>(c, "autoSplitterFrameCheckBox", tr("自动分帧"), 570, 430, 91, 21);

    // The window takes ownership of the central widget and resizes it with itself.
    window->setCentralWidget(centralwidget);
    // Has to come last: it searches only children that exist now and matches slots such as
    // on_sendBtn_clicked by object name. A renamed widget still compiles but loses its slot.
    QMetaObject::connectSlotsByName(window);
}
