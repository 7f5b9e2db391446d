#pragma once

#include <QMainWindow>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <cstdint>

struct MainWindowUi;
class MyConfigure;
class MySerialPortInfo;
class QStyledItemDelegate;

/**
 * The terminal's one top-level window: the port panel and its worker thread, the receive area,
 * the send area, and the owner of every secondary window. Widgets are placed by hand; see
 * applyFixedSizes() and resizeEvent().
 */
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    /**
     * Makes every window built afterwards take its scale from this logical DPI instead of the
     * primary screen's (0 restores the screen's). For screenshots at other scales, and tests.
     */
    static void overrideLogicalDpi(qreal dpi);

    /** Multiplier for every pixel size of this window and of the secondary forms. */
    float scaleFactor = 1.0f;
    /** The port of the current worker is open. */
    bool portOpen = false;

    /** Design value times scaleFactor, truncated toward zero. */
    int scaled(int designValue) const;

    /** A transient message at (x, y) in window coordinates, green on success, red otherwise. */
    void showToast(const QString &text, int width, int x, int y, bool success);

signals:
    void spStart(QString comPort = QString(), QString baudrate = QString(),
                 QString dataBits = QString(), QString stopBits = QString(),
                 QString parity = QString(), QString hwFlowCtr = QString());
    void spClose();
    void spWrite(QByteArray data);
    void newSplitterInterval(QString interval);

public slots:
    void comPortOpenResult(bool ok);
    void onSerialPortInfoChanged(QStringList spList);
    void onMoreSpSettingChanged(QString bitNum, QString stopBit, QString parity);
    void onNewSplitterInterval(uint32_t interval);
    void closeToast();
    void handleNewRecvFrame(QString timeStamp, QByteArray data);

private slots:
    void on_openCloseComBtn_clicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyFixedSizes();
    void openPort();
    void stopWorker();
    void setPortWidgetsEnabled(bool enabled);
    QPoint toastAnchor() const;

    MainWindowUi *ui;
    QStringList portList;
    QString currentOpenPort;
    QString dataBits = QStringLiteral("8");
    QString stopBits = QStringLiteral("1");
    QString parity = QStringLiteral("None");
    QThread workerThread;
    // Identifies the worker whose open result is awaited, so that a result queued by a worker
    // that was stopped meanwhile cannot flip the panel to "open".
    quint64 workerGeneration = 0;
    QTimer toastTimer;
    QStyledItemDelegate *itemDelegate = nullptr;
};

/** The one main window, set by main() right after construction. */
extern MainWindow *globalMainWindow;
