#include "mainwindow/mainwindow.h"

#include "base/globals.h"
#include "serial/myserialportinfo.h"
#include "base/verboselog.h"
#include "config/myconfigure.h"
#include "mainwindow/mainwindowui.h"
#include "receiveui/recvtextedit.h"
#include "receiveui/recvview.h"
#include "scriptui/scriptform.h"
#include "sessionscript/sessionscriptport.h"
#include "ui/scalefactor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>

MainWindow *globalMainWindow = nullptr;

namespace {
qreal logicalDpiOverride = 0;
}

void MainWindow::overrideLogicalDpi(qreal dpi)
{
    logicalDpiOverride = dpi;
}

MainWindow::MainWindow(QWidget *parent, const OnlineDelays &onlineDelays)
    : QMainWindow(parent), ui(new MainWindowUi), onlineDelays(onlineDelays)
{
    ui->setupUi(this);
    setWindowTitle(tr("Zintar串口调试助手 V") + programVersion);

    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal dpi = logicalDpiOverride > 0 ? logicalDpiOverride
                                             : (screen ? screen->logicalDotsPerInch() : 96.0);
    verboseDebug() << "screen dp " << dpi;
    scaleFactor = scaleFactorForDpi(dpi);
    applyFixedSizes();
    applyStyleSheet();

    createHelpWindow();
    itemDelegate = new QStyledItemDelegate(this);

    portList = globalPortInfo->refreshPortList();

    ui->recvPlainTextEdit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    ui->recvPlainTextEdit->setWordWrapMode(QTextOption::WrapAnywhere);
    // The area shows what came and went; typing into it would only blur that.
    ui->recvPlainTextEdit->setReadOnly(true);
    recvView = std::make_unique<RecvView>(ui->recvPlainTextEdit, ui->recvCount, ui->sendCount,
                                          RecvPipeline::DISPLAY_CHAR_BOUND);
    recvPipeline = std::make_unique<RecvPipeline>(recvView.get());
    terminal = std::make_unique<Session>(globalConfigure);
    terminal->setReceiver(recvPipeline.get());

    setUpPortBox();
    const PortParams saved = globalConfigure->spConfig();
    if (!saved.comPort.isEmpty()) {
        // Every entry containing the saved name is selected in turn, so the last one wins.
        for (int i = 0; i < ui->comPortComboBox->count(); ++i) {
            if (ui->comPortComboBox->itemText(i).contains(saved.comPort))
                ui->comPortComboBox->setCurrentIndex(i);
        }
    }
    ui->baudrateComboBox->addItems(
        {"2400", "4800", "9600", "19200", "38400", "115200", "460800", "921600"});
    ui->baudrateComboBox->setCurrentText(saved.baudrate);
    // The line settings start from the stored ones when the extra-settings pop-up can show them,
    // so the pop-up (which shows these) and the next open always agree.
    if (QStringList{"5", "6", "7", "8"}.contains(saved.dataBitCount))
        dataBits = saved.dataBitCount;
    if (QStringList{"1", "1.5", "2"}.contains(saved.stopBitCount))
        stopBits = saved.stopBitCount;
    if (QStringList{"None", "Even", "Odd", "Space", "Mark"}.contains(saved.parity))
        parity = saved.parity;
    ui->flowCtrComboBox->addItems({"None", "Software", "Hardware"});
    ui->flowCtrComboBox->setCurrentText(saved.hwFlowCtr);
    for (QComboBox *box : {ui->comPortComboBox, ui->baudrateComboBox, ui->flowCtrComboBox})
        box->setItemDelegate(itemDelegate);

    ui->sendAutoFreqLineEdit->setToolTip(tr("可以输入 0.1, 1, 10 等数值"));
    ui->toastLabel->hide();

    createHistoryPopup();
    restoreOptions();
    createPlotAction();
    createScriptAction();
    createTransferAction();
    setUpRecvArea();
    setUpSendBox();

    ui->advPushButton->setText(tr("休息"));

    toastTimer.setSingleShot(true);
    connect(&toastTimer, &QTimer::timeout, this, &MainWindow::closeToast);
    connect(globalPortInfo, &MySerialPortInfo::serialPortInfoChanged, this,
            &MainWindow::onSerialPortInfoChanged);
    wireSession();
    connectOnlineServices();

    createMessagePopup();

    // Once the window is on screen and laid out, where the toast has its place.
    QTimer::singleShot(0, this, &MainWindow::showConfigLoadNotice);
}

void MainWindow::restoreOptions()
{
    const MyConfigure &saved = *globalConfigure;
    recvPipeline->restoreOptions(saved.recvHex, saved.autoSplitFrame, saved.filterStr);
    recvPipeline->setAnsiColors(saved.ansiColor);
    recvPipeline->setHighlightRules(saved.highlightRules);
    ui->recvHexCheckBox->setChecked(saved.recvHex);
    sendHex = saved.sendHex;
    ui->sendHexCheckBox->setChecked(sendHex);
    autoLine = saved.autoLine;
    ui->sendAutoLineCheckBox->setChecked(autoLine);
    ui->autoSplitterFrameCheckBox->setChecked(saved.autoSplitFrame);
    verboseDebug() << "init isAutoSplitterFrame" << (saved.autoSplitFrame ? "true" : "false");
    ui->recvFilterLineEdit->setText(saved.filterStr);
    terminal->setRepeatInterval(saved.autoSendInterval);
    ui->sendAutoFreqLineEdit->setText(QString::number(1000 / terminal->repeatInterval(), 'g', 6));
    terminal->setAutoReplyRules(saved.autoReply);
    terminal->setReplyMatchesHex(saved.recvHex);
    appendCheck = saved.appendCheck;
    if (!saved.history.isEmpty())
        ui->sendPlainTextEdit->setPlainText(saved.history.first());
}

MainWindow::~MainWindow()
{
    // A running script reaches the session through its port: it ends before the session goes.
    delete scriptForm;
    delete scriptPort;
    // The session's worker closes its port as the session goes, before the receive pipeline.
    terminal.reset();
    delete ui;
}

int MainWindow::scaled(int designValue) const
{
    return scaledPixels(designValue, scaleFactor);
}

void MainWindow::showToast(const QString &text, int width, int x, int y, bool success)
{
    toastTimer.stop();
    QLabel *toast = ui->toastLabel;
    toast->setText(text);
    toast->setStyleSheet(QStringLiteral("QLabel { background-color : white; color :")
                         + (success ? QStringLiteral("#2e7d32;") : QStringLiteral("#d32f2f;"))
                         + QStringLiteral("border:1px solid #e1e1e1 }"));
    // A text longer than the width asked for (a failure reason, a long device path) widens the
    // toast instead of being cut off, as far as the window allows; the toast then moves left
    // to stay inside it.
    toast->ensurePolished();
    const int fitting = toast->fontMetrics().horizontalAdvance(text) + scaled(TOAST_PADDING);
    if (fitting > width) {
        width = qMin(fitting, this->width());
        x = qBound(0, x, this->width() - width);
    }
    toast->setFixedWidth(width);
    toast->move(x, y);
    toast->show();
    // One timer for all toasts: a new toast gets its full two seconds instead of being cut
    // short by the hide that an earlier toast scheduled.
    toastTimer.start(2000);
}

void MainWindow::showNotice(const QString &text, bool success)
{
    // showToast widens the label to its text and keeps it inside the window.
    const QPoint anchor = toastAnchor();
    showToast(text, scaled(150), anchor.x(), anchor.y(), success);
}

void MainWindow::closeToast()
{
    ui->toastLabel->hide();
}

QPoint MainWindow::toastAnchor() const
{
    return {ui->recvBytesCountLabel->x() + scaled(20), ui->recvBytesCountLabel->y() - scaled(50)};
}
