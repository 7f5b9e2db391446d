#pragma once

#include "config/myconfigure.h"
#include "receive/recvpipeline.h"
#include "sending/appendcheck.h"
#include "config/sendrecords.h"
#include "session/session.h"
#include "transfer/zmodemcodec.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <cstdint>

class TransferProgressWindow;
struct TransferRequest;
#include <memory>

struct MainWindowUi;
class MySerialPortInfo;
class PlotForm;
class QAction;
class QProgressDialog;
class QStyledItemDelegate;
class RecvFindBar;
class RecvView;
class FeedBackForm;
class HelpForm;
class HighlightRulesForm;
class HistorySendForm;
class MoreMenuForm;
class MoreSpSettingForm;
class MultiSendForm;
class NetPortForm;
class QMenu;
class PopUpMessageBoxForm;
class ScriptForm;
class SessionScriptPort;
class SendAutoReplyForm;
class SettingForm;
class ToolBoxForm;

/** How long the window waits before each request to the backend; tests shorten them. */
struct OnlineDelays
{
    int advertMs = 1000;          // the advert, once, after the window is built
    int startStatisticMs = 30000; // the start statistic, once, after the window is built
    int clickStatisticMs = 2000;  // the click statistic, after each click on the advert
};

/**
 * The terminal's one top-level window: the port panel, the receive area, the send area, and the
 * owner of every secondary window. The connection, its worker thread and everything that sends
 * are the one Session's; the window wires its widgets to it. Widgets are placed by hand; see
 * applyFixedSizes() and resizeEvent().
 */
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr, const OnlineDelays &onlineDelays = {});
    ~MainWindow() override;

    /**
     * Makes every window built afterwards take its scale from this logical DPI instead of the
     * primary screen's (0 restores the screen's). For screenshots at other scales, and tests.
     */
    static void overrideLogicalDpi(qreal dpi);

    /** Multiplier for every pixel size of this window and of the secondary forms. */
    float scaleFactor = 1.0f;
    /** The session's port is open (as the panel shows it). */
    bool portOpen = false;

    /** Design value times scaleFactor, truncated toward zero. */
    int scaled(int designValue) const;

    /**
     * Selects the port named on the command line (as MySerialPortInfo::indexOfPort finds it) and
     * opens it as the open button does. When the list has no such port, says so in a red toast
     * and returns false.
     */
    bool openPortAtStart(const QString &portName);

    /**
     * A transient message at (x, y) in window coordinates, green on success, red otherwise.
     * Wider than width when the text needs it (TOAST_PADDING design pixels beside the text).
     */
    void showToast(const QString &text, int width, int x, int y, bool success);
    static constexpr int TOAST_PADDING = 16;
    /** A toast at the port panel's usual place, 150 x s wide or as wide as its text needs. */
    void showNotice(const QString &text, bool success);

    /** The one path to the port: shows shownText as a sent frame, writes bytes, counts them.
     *  Does nothing while the port is closed. */
    void sendAndShow(const QByteArray &bytes, const QString &shownText,
                     SendOrigin origin = SendOrigin::Typed);
    /** The terminal session the window shows. */
    Session &session() { return *terminal; }
    /** What received and sent frames go through: cache, receive file, receive area. */
    RecvPipeline &receiver() { return *recvPipeline; }
    /** Shows what waits to be shown now; the receive pipeline does so by itself when due. */
    void flushPendingFrames() { recvPipeline->flushPendingFrames(); }
    /** Every frame shown since the last clear, oldest first (bounded). */
    const FrameCache &frameCache() const { return recvPipeline->frameCache(); }

    /** The check appended to every hexadecimal send (the send box, the timer, multi-send rows). */
    AppendCheck appendCheckMode() const { return appendCheck; }

    /** The data bits, stop bits and parity that the next open uses. */
    QStringList lineSettings() const { return {dataBits, stopBits, parity}; }

signals:
    /** A new frame-split interval for the session's worker. */
    void newSplitterInterval(QString interval);

public slots:
    void comPortOpenResult(bool ok);
    void onSerialPortInfoChanged(QStringList spList);
    void onMoreSpSettingChanged(QString bitNum, QString stopBit, QString parity);
    void onNewSplitterInterval(uint32_t interval);
    void closeToast();
    /** A frame from the device, as the session hands it over through the inbox. */
    void handleNewRecvFrame(const Frame &frame);
    void on_recvAutoReplyData(QList<AutoReplyCfg> data);

    // Secondary windows, each created once and afterwards only shown.
    void on_toolBoxClick();
    void on_settingBtnClick();
    void on_feedBackClick();
    void on_helpBtnClick();
    void on_showAutoReplyDialog();
    /** The highlight rules window, created on first use. */
    void showHighlightRulesWindow();
    /** The settings window's "解析ANSI颜色", already saved: the area is rebuilt with it. */
    void applyAnsiColor(bool on);
    /** The multi-send window, created on first use and afterwards only shown. */
    void showMultiSendWindow();
    void onMultiSendClick();
    /** The plot window, created on first use; also the receive area's menu entry and Ctrl+G. */
    void showPlotWindow();
    /** The script window, created on first use; an entry of the more menu's further functions. */
    void showScriptWindow();
    void on_multiSend(QByteArray data, QString org);
    void onSendHistoryData(QString data);

    // Online services.
    void on_newVersionGet(QString newVersion);
    void onNewAdTitleAndAdress(QString title, QString address);
    void on_sendReqAdTitleAddressTimerout();
    void on_sendStartStatisticTimerTimeout();

private slots:
    void on_openCloseComBtn_clicked();

    void on_recvHexCheckBox_clicked();
    void on_autoSplitterFrameCheckBox_clicked();
    void on_recvFilterCheckBox_clicked();
    void on_recvFilterLineEdit_editingFinished();
    void on_recvFilterLineEdit_returnPressed();
    void on_recvClearBtn_clicked();
    void on_recvToFileCheckBox_clicked();

    void on_sendBtn_clicked();
    void on_autoSendCheckBox_clicked();
    void on_sendAutoFreqLineEdit_editingFinished();
    void on_sendAutoFreqLineEdit_returnPressed();
    void on_sendHexCheckBox_clicked();
    void on_sendAutoLineCheckBox_clicked();
    void on_sendPlainTextEdit_textChanged();
    void on_autoReplyCheckBox_clicked();

    void on_moreComSettingBtn_clicked();
    void on_historySendBtn_clicked();
    void on_moreFunctionBtn_clicked();
    void on_advPushButton_clicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyFixedSizes();
    void wireSession();
    void openPort();
    void setPortWidgetsEnabled(bool enabled);
    void setPortOpen(bool open);
    void updatePortSettingsPopup();
    void onPortLost();
    /** The session lost the port: the panel closes, or waits while the session reconnects. */
    void showPortGone();
    void onReconnected();
    void onWorkerStopped();
    QPoint toastAnchor() const;
    void restoreOptions();
    void recvFileWriteFailed(const QString &reason);
    void showConfigLoadNotice();

    // Network connections in the port box (netports.cpp).
    void setUpPortBox();
    /** The system's ports, then the network connections kept and those of the command line. */
    void fillPortBox();
    void selectPortEntry(const QString &entry);
    void updatePortBoxMenu();
    void showNetPortForm();
    void onNetPortChosen(const QString &scheme, const QString &host, quint16 port);
    void removeCurrentNetPort();
    /** The entry's line settings reach a line: a serial port, or a remote one. */
    static bool lineSettingsApply(const QString &entry);
    /** A remote serial port is open: its line settings change while it is. */
    bool remoteLineOpen() const;
    /** The line-settings widgets, by the panel's state and what the chosen port can take. */
    void applyPortWidgetState();
    void applyLineSettingsLive();
    bool openNetPortAtStart(const QString &url);

    // Receive area's menu, find bar and keys (recvareamenu.cpp).
    void setUpRecvArea();
    void showRecvAreaMenu(const QPoint &pos);
    void saveShownTextToFile();
    void saveRawDataToFile();
    void showSaveResult(bool ok);

    // Send area.
    void setUpSendBox();
    void showSendBoxMenu(const QPoint &pos);
    void setAppendCheck(AppendCheck check);
    QPoint sendToastPlace() const;
    void setRepeatInterval(const QString &frequencyText);
    void autoSendTick();

    // Sending a file (filesend.cpp).
    void chooseAndSendFile();
    void fileSendProgressed(qint64 sent, qint64 total, qint64 remainingMs);
    void fileSendEnded(qint64 sent, qint64 total, const QString &failure, bool cancelled);
    void endFileSendView();

    // File transfers (filetransfer.cpp).
    void createTransferAction();
    void openTransferDialog();
    void startTransfer(const TransferRequest &request);
    void watchForZmodemStart(const Frame &frame);
    QString transferFolderOrDefault() const;

    // Construction steps of the secondary windows and services (one file each).
    void applyStyleSheet();
    void createHelpWindow();
    void createHistoryPopup();
    void addToHistoryPopup(const QString &text);
    void createMessagePopup();
    void createPlotAction();
    void createScriptAction();
    /** The port, baud rate, line settings and flow control the port panel shows now. */
    PortParams panelParams() const;
    /** Shows params in the port panel and opens the port with them (a script's open). */
    void openPortFor(const PortParams &params);
    void connectOnlineServices();
    void applyHighlightRules(const QList<HighlightRuleCfg> &rules);

    MainWindowUi *ui;
    QStringList portList;
    QString currentOpenPort;
    QString dataBits = QStringLiteral("8");
    QString stopBits = QStringLiteral("1");
    QString parity = QStringLiteral("None");
    QString openingEntry;      // the port entry of the last open by the button
    QStringList netPorts;      // network connections kept in the settings, as listed
    QStringList startNetPorts; // network connections named on the command line, this run only
    bool portWidgetsOn = true; // the port panel's widgets are usable (no port open or awaited)
    QMenu *portBoxMenu = nullptr;
    QAction *removeNetPortAction = nullptr;
    NetPortForm *netPortForm = nullptr;
    QTimer toastTimer;
    QStyledItemDelegate *itemDelegate = nullptr;

    std::unique_ptr<RecvView> recvView;
    std::unique_ptr<RecvPipeline> recvPipeline;
    RecvFindBar *recvFindBar = nullptr;
    // The receive area's menu, top to bottom; nullptr stands for a separator.
    QList<QAction *> recvAreaMenuEntries;

    bool sendHex = false;
    bool autoLine = false;
    AppendCheck appendCheck = AppendCheck::None;

    QPointer<QProgressDialog> fileSendDialog;
    QString fileSendName; // what the progress dialog names
    // A file send the port's loss cut short, for the messages of the loss, until it is open again.
    QString fileCutShortNote;

    HistorySendForm *historySendForm = nullptr;
    MoreMenuForm *moreMenuForm = nullptr;
    MoreSpSettingForm *moreSpSettingForm = nullptr;
    MultiSendForm *multiSendForm = nullptr;
    ToolBoxForm *toolBoxForm = nullptr;
    SettingForm *settingForm = nullptr;
    FeedBackForm *feedBackForm = nullptr;
    HelpForm *helpForm = nullptr;
    HighlightRulesForm *highlightRulesForm = nullptr;
    SendAutoReplyForm *autoReplyForm = nullptr;
    PopUpMessageBoxForm *popUpMessage = nullptr;
    PlotForm *plotForm = nullptr;
    // After the receive pipeline: the session stops its worker before the pipeline it hands
    // frames to goes.
    std::unique_ptr<Session> terminal;
    QAction *plotAction = nullptr;
    QAction *scriptAction = nullptr;
    SessionScriptPort *scriptPort = nullptr; // the script window's way to the session
    ScriptForm *scriptForm = nullptr;
    QAction *transferAction = nullptr;
    QPointer<TransferProgressWindow> transferWindow;
    QString transferFolder;               // where this run received last
    zmodem::ZmodemStartWatch zmodemWatch; // received frames, for a device's ZMODEM start

    QString adTitle;
    QString adAddress;
    QTimer adTimer;
    const OnlineDelays onlineDelays;
};

/** The one main window, set by main() right after construction. */
extern MainWindow *globalMainWindow;
