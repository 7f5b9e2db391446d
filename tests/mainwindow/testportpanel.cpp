#include "common/connectwarnings.h"
#include "common/ptypair.h"
#include "mainwindow/mainwindowfixture.h"
#include "ui/dialogseam.h"

#include <QtTest>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSerialPort>

#include <memory>

namespace {

// A device on a pseudo-terminal reached through a fixed link, as socat's link= gives one: when
// its program ends, the device hangs up and the link goes; a new one is a new pseudo-terminal
// behind the same path.
class LinkedDevice
{
public:
    explicit LinkedDevice(const QString &linkPath) : link(linkPath) {}
    ~LinkedDevice() { unplug(); }

    bool plugIn()
    {
        pty = std::make_unique<PtyPair>();
        return pty->isValid() && QFile::link(pty->slavePath(), link);
    }
    void unplug()
    {
        if (pty)
            pty->hangUp();
        QFile::remove(link);
    }
    PtyPair &device() { return *pty; }
    /** What the system's port list shows of it. */
    QList<PortEntry> listed() const
    {
        if (!QFileInfo::exists(link))
            return {};
        return {{link, QStringLiteral("虚拟串口")}};
    }

private:
    QString link;
    std::unique_ptr<PtyPair> pty;
};

// The extra settings button is not among them: its pop-up also holds the modem lines and the
// break, which work on an open port, and rests its line settings itself meanwhile.
const char *const PORT_WIDGETS[] = {"comPortComboBox", "baudrateComboBox", "flowCtrComboBox"};

} // namespace

#include <sys/stat.h>

class TestPortPanel : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void noConnectByNameWarnings();
    void openAndClose();
    void openFailureSaysWhy_data();
    void openFailureSaysWhy();
    void emptyListSaysNoPort();
    void unpluggingTheOpenPortClosesIt();
    void staleOpenResultOfAStoppedWorkerIsIgnored();
    void lostPortIsReportedAndClosedWhenReconnectIsOff();
    void lostPortReconnectsWithTheSameSettings();
    void portBackBeforeARescanSawItGoIsReopened();
    void removalSeenBeforeTheWorkerWaitsToo();
    void clickWhileWaitingStopsReconnecting();
    void sameEntriesInAnotherOrderChangeNothing();
    void savedPortIsSelectedAtStart();
    void unusableSettingsFileIsToldAtStart_data();
    void unusableSettingsFileIsToldAtStart();

private:
    static bool isErrorToast(const QLabel *toast)
    {
        return toast->styleSheet().contains(QLatin1String("#d32f2f;"));
    }
    static bool portWidgetsEnabled(const MainWindowFixture &f, bool enabled)
    {
        for (const char *name : PORT_WIDGETS) {
            if (f.widget<QWidget>(name)->isEnabled() != enabled)
                return false;
        }
        return f.widget<QWidget>("moreComSettingBtn")->isEnabled();
    }
    /** The rescan the port list's timer makes every second. */
    static void rescan(MainWindowFixture &f, const LinkedDevice &device)
    {
        f.ports = device.listed();
        f.portInfo->rescanIfChanged();
    }
    static QString shownText(MainWindowFixture &f)
    {
        f.window->flushPendingFrames();
        return f.widget<QPlainTextEdit>("recvPlainTextEdit")->toPlainText();
    }
    /** Opens the listed port with the button and waits for it. */
    static bool openByButton(MainWindowFixture &f)
    {
        QTest::mouseClick(f.widget<QPushButton>("openCloseComBtn"), Qt::LeftButton);
        return QTest::qWaitFor([&] { return f.window->portOpen; }, 5000);
    }
    /** The device sends, waits until the program has read every byte, and then goes away. */
    static bool sendThenHangUp(LinkedDevice &device, const QByteArray &data)
    {
        if (!device.device().write(data))
            return false;
        // The system hands written bytes to the program's side a moment later, and drops what
        // the program has not read when the device goes.
        QTest::qWait(20);
        const bool read =
            QTest::qWaitFor([&] { return device.device().unreadByProgram() == 0; }, 5000);
        device.unplug();
        return read;
    }

    std::unique_ptr<QTemporaryDir> linkDir;
    QString linkPath;
};

void TestPortPanel::init()
{
    // The link lives in a directory of its own: a "-" in the path would cut the port name.
    linkDir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/zintarXXXXXX"));
    QVERIFY(linkDir->isValid());
    linkPath = linkDir->filePath(QStringLiteral("vserialA"));
    QVERIFY(!linkPath.contains('-'));
}

void TestPortPanel::noConnectByNameWarnings()
{
    MainWindowFixture f;
    ConnectWarnings watch;
    f.createWindow();
    const QStringList warnings = watch.stop();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
}

void TestPortPanel::openAndClose()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    MainWindowFixture f({{pty.slavePath(), QStringLiteral("virtual")}});
    MainWindow *w = f.createWindow();
    auto *button = f.widget<QPushButton>("openCloseComBtn");
    auto *toast = f.widget<QLabel>("toastLabel");
    auto *portBox = f.widget<QComboBox>("comPortComboBox");
    QCOMPARE(portBox->currentText(), pty.slavePath() + "-virtual");
    // A typed rate that is not in the list goes to the worker unchanged.
    f.widget<QComboBox>("baudrateComboBox")->setCurrentText(QStringLiteral("12345"));

    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(w->portOpen, 5000);
    QCOMPARE(toast->text(), pty.slavePath() + QStringLiteral("打开成功"));
    QVERIFY(toast->isVisible());
    QVERIFY(!isErrorToast(toast));
    QCOMPARE(button->text(), QStringLiteral("关闭串口"));
    QVERIFY(portWidgetsEnabled(f, false));
    // The worker stored what it opened with before opening.
    const PortParams stored = f.config->spConfig();
    QCOMPARE(stored.comPort, pty.slavePath());
    QCOMPARE(stored.baudrate, QStringLiteral("12345"));
    QCOMPARE(stored.dataBitCount, QStringLiteral("8"));

    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!w->portOpen);
    QCOMPARE(toast->text(), QStringLiteral("串口已关闭"));
    QCOMPARE(button->text(), QStringLiteral("打开串口"));
    QVERIFY(portWidgetsEnabled(f, true));
    // The toast goes away by itself.
    QTRY_VERIFY_WITH_TIMEOUT(!toast->isVisible(), 5000);
}

void TestPortPanel::openFailureSaysWhy_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("heldElsewhere");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no such port") << false << false << "串口不存在";
    QTest::newRow("held by another program") << true << true << "串口被其他程序占用";
}

void TestPortPanel::openFailureSaysWhy()
{
    QFETCH(bool, exists);
    QFETCH(bool, heldElsewhere);
    QFETCH(QString, reason);
    PtyPair pty;
    QVERIFY(pty.isValid());
    const QString port = exists ? pty.slavePath() : linkPath; // nothing behind the link path
    QSerialPort holder(port);
    if (heldElsewhere)
        QVERIFY(holder.open(QIODevice::ReadWrite));
    MainWindowFixture f({{port, QString()}});
    MainWindow *w = f.createWindow();
    auto *toast = f.widget<QLabel>("toastLabel");
    QTest::mouseClick(f.widget<QPushButton>("openCloseComBtn"), Qt::LeftButton);
    const QString text = port + QStringLiteral("打开失败：") + reason;
    QTRY_COMPARE_WITH_TIMEOUT(toast->text(), text, 5000);
    QVERIFY(isErrorToast(toast));
    // The toast grows to fit the reason instead of cutting it off.
    QVERIFY(toast->width() > w->scaled(150));
    QVERIFY2(toast->width() >= toast->fontMetrics().horizontalAdvance(text),
             qPrintable(QString::number(toast->width())));
    QVERIFY(!w->portOpen);
    QCOMPARE(f.widget<QPushButton>("openCloseComBtn")->text(), QStringLiteral("打开串口"));
    QVERIFY(portWidgetsEnabled(f, true));
}

void TestPortPanel::emptyListSaysNoPort()
{
    MainWindowFixture f;
    MainWindow *w = f.createWindow();
    auto *toast = f.widget<QLabel>("toastLabel");
    QTest::mouseClick(f.widget<QPushButton>("openCloseComBtn"), Qt::LeftButton);
    QCOMPARE(toast->text(), QStringLiteral("当前没有串口"));
    QVERIFY(isErrorToast(toast));
    QCOMPARE(toast->width(), w->scaled(150));
    QVERIFY(!w->portOpen);
}

void TestPortPanel::unpluggingTheOpenPortClosesIt()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    const PortEntry other{QStringLiteral("ttyOTHER"), QStringLiteral("USB-SERIAL CH340")};
    MainWindowFixture f({{pty.slavePath(), QString()}, other});
    f.config->setAutoReconnect(false);
    MainWindow *w = f.createWindow();
    auto *portBox = f.widget<QComboBox>("comPortComboBox");
    portBox->setCurrentText(pty.slavePath() + "-");
    QTest::mouseClick(f.widget<QPushButton>("openCloseComBtn"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(w->portOpen, 5000);

    const PortEntry added{QStringLiteral("ttyNEW"), QStringLiteral("adapter")};
    f.plug({other, added});
    auto *toast = f.widget<QLabel>("toastLabel");
    const QString text = pty.slavePath() + QStringLiteral(" 已被移除  新添加ttyNEW ");
    QCOMPARE(toast->text(), text);
    QVERIFY(isErrorToast(toast));
    // 200 wide, or as wide as the text needs.
    QVERIFY(toast->width() >= w->scaled(200));
    QVERIFY(toast->width() >= toast->fontMetrics().horizontalAdvance(text));
    QVERIFY(!w->portOpen);
    QCOMPARE(f.widget<QPushButton>("openCloseComBtn")->text(), QStringLiteral("打开串口"));
    QVERIFY(portBox->isEnabled());
    QCOMPARE(portBox->count(), 2);
    QCOMPARE(portBox->currentIndex(), 0);
}

void TestPortPanel::staleOpenResultOfAStoppedWorkerIsIgnored()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    MainWindowFixture f({{pty.slavePath(), QString()}});
    f.config->setAutoReconnect(false);
    MainWindow *w = f.createWindow();
    auto *button = f.widget<QPushButton>("openCloseComBtn");
    QVERIFY(openByButton(f));
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!w->portOpen);

    // Open again, and without letting this thread see the result, wait until the worker holds
    // the port: it sets exclusive use inside its open, so its result is on the way by then.
    QTest::mouseClick(button, Qt::LeftButton);
    int exclusive = 0;
    for (int i = 0; i < 500 && !exclusive; ++i) {
        QThread::msleep(10);
        QCOMPARE(::ioctl(pty.slaveFd(), TIOCGEXCL, &exclusive), 0);
    }
    QVERIFY(exclusive);
    // The port is removed meanwhile: its worker is stopped while its result still waits here.
    f.plug({});
    QTest::qWait(200);
    QVERIFY(!w->portOpen);
    QCOMPARE(button->text(), QStringLiteral("打开串口"));
    QVERIFY(portWidgetsEnabled(f, true));
}

void TestPortPanel::lostPortIsReportedAndClosedWhenReconnectIsOff()
{
    LinkedDevice device(linkPath);
    QVERIFY(device.plugIn());
    MainWindowFixture f(device.listed());
    f.config->setAutoReconnect(false);
    MainWindow *w = f.createWindow();
    const QString capture = f.dir.filePath(QStringLiteral("capture.txt"));
    DialogSeam::answerNextSaveFileName(capture);
    auto *toFile = f.widget<QCheckBox>("recvToFileCheckBox");
    toFile->click();
    QVERIFY(toFile->isChecked());
    QVERIFY(openByButton(f));

    // Timed sending runs until the loss.
    auto *freq = f.widget<QLineEdit>("sendAutoFreqLineEdit");
    freq->setFocus();
    freq->clear();
    QTest::keyClicks(freq, "50");
    QTest::keyClick(freq, Qt::Key_Return);
    f.widget<QPlainTextEdit>("sendPlainTextEdit")->setPlainText(QStringLiteral("tick"));
    auto *timed = f.widget<QCheckBox>("autoSendCheckBox");
    timed->click();
    QVERIFY(timed->isChecked());
    QByteArray sentBefore;
    QTRY_VERIFY_WITH_TIMEOUT(!(sentBefore += device.device().readAvailable(0)).isEmpty(), 5000);

    const QByteArray lastWords("last words before the end");
    QVERIFY(sendThenHangUp(device, lastWords));
    auto *toast = f.widget<QLabel>("toastLabel");
    QTRY_COMPARE_WITH_TIMEOUT(toast->text(), linkPath + QStringLiteral("串口已断开"), 5000);
    QVERIFY(isErrorToast(toast));
    QVERIFY(!w->portOpen);
    QCOMPARE(f.widget<QPushButton>("openCloseComBtn")->text(), QStringLiteral("打开串口"));
    QVERIFY(portWidgetsEnabled(f, true));

    // Everything read before the loss was shown and written, and the file stays open.
    QTRY_VERIFY_WITH_TIMEOUT(shownText(f).contains(QString::fromLatin1(lastWords)), 5000);
    QVERIFY(toFile->isChecked());
    QFile file(capture);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains(lastWords));

    // Timed sending sends nothing into the lost port.
    const QString sent = f.widget<QLabel>("sendCount")->text();
    QTest::qWait(200);
    QCOMPARE(f.widget<QLabel>("sendCount")->text(), sent);

    // The port coming back does not reopen it.
    rescan(f, device);
    QVERIFY(device.plugIn());
    rescan(f, device);
    QTest::qWait(200);
    QVERIFY(!w->portOpen);
    QCOMPARE(f.widget<QPushButton>("openCloseComBtn")->text(), QStringLiteral("打开串口"));
}

void TestPortPanel::lostPortReconnectsWithTheSameSettings()
{
    LinkedDevice device(linkPath);
    QVERIFY(device.plugIn());
    MainWindowFixture f(device.listed());
    MainWindow *w = f.createWindow();
    w->onMoreSpSettingChanged(QStringLiteral("7"), QStringLiteral("2"), QStringLiteral("Even"));
    f.widget<QComboBox>("baudrateComboBox")->setCurrentText(QStringLiteral("9600"));
    f.widget<QComboBox>("flowCtrComboBox")->setCurrentText(QStringLiteral("Hardware"));
    QVERIFY(openByButton(f));
    const PortParams opened = f.config->spConfig();
    QCOMPARE(opened, (PortParams{linkPath, "9600", "7", "2", "Even", "Hardware"}));

    QVERIFY(sendThenHangUp(device, "before"));
    auto *toast = f.widget<QLabel>("toastLabel");
    auto *button = f.widget<QPushButton>("openCloseComBtn");
    QTRY_COMPARE_WITH_TIMEOUT(toast->text(), linkPath + QStringLiteral("串口已断开"), 5000);
    QVERIFY(isErrorToast(toast));
    // Waiting: nothing can be sent, but the panel stays as it was while open.
    QVERIFY(!w->portOpen);
    QCOMPARE(button->text(), QStringLiteral("关闭串口"));
    QVERIFY(portWidgetsEnabled(f, false));

    rescan(f, device);
    QCOMPARE(toast->text(), linkPath + QStringLiteral(" 已被移除  "));
    QCOMPARE(button->text(), QStringLiteral("关闭串口"));

    // Back: a new pseudo-terminal behind the same path, reopened at the next rescan.
    QVERIFY(device.plugIn());
    rescan(f, device);
    QTRY_VERIFY_WITH_TIMEOUT(w->portOpen, 5000);
    QCOMPARE(toast->text(), linkPath + QStringLiteral("已重新连接"));
    QVERIFY(!isErrorToast(toast));
    QCOMPARE(button->text(), QStringLiteral("关闭串口"));
    QVERIFY(portWidgetsEnabled(f, false));
    QCOMPARE(f.widget<QComboBox>("comPortComboBox")->currentText(),
             linkPath + QStringLiteral("-虚拟串口"));
    QCOMPARE(f.config->spConfig(), opened);

    // Data flows both ways again.
    QVERIFY(device.device().write("after"));
    QTRY_VERIFY_WITH_TIMEOUT(shownText(f).contains(QStringLiteral("after")), 5000);
    QVERIFY(shownText(f).contains(QStringLiteral("before")));
    f.widget<QPlainTextEdit>("sendPlainTextEdit")->setPlainText(QStringLiteral("hello"));
    QTest::mouseClick(f.widget<QPushButton>("sendBtn"), Qt::LeftButton);
    QCOMPARE(device.device().read(5), QByteArray("hello"));
}

void TestPortPanel::portBackBeforeARescanSawItGoIsReopened()
{
    LinkedDevice device(linkPath);
    QVERIFY(device.plugIn());
    MainWindowFixture f(device.listed());
    MainWindow *w = f.createWindow();
    QVERIFY(openByButton(f));
    device.unplug();
    auto *toast = f.widget<QLabel>("toastLabel");
    QTRY_COMPARE_WITH_TIMEOUT(toast->text(), linkPath + QStringLiteral("串口已断开"), 5000);
    // Back within the second between two rescans: the list never changed, the retry finds it.
    QVERIFY(device.plugIn());
    QTRY_VERIFY_WITH_TIMEOUT(w->portOpen, 5000);
    QCOMPARE(toast->text(), linkPath + QStringLiteral("已重新连接"));
    QVERIFY(device.device().write("again"));
    QTRY_VERIFY_WITH_TIMEOUT(shownText(f).contains(QStringLiteral("again")), 5000);
}

void TestPortPanel::removalSeenBeforeTheWorkerWaitsToo()
{
    // A device notification can come before the worker's own read of the hang-up.
    PtyPair pty;
    QVERIFY(pty.isValid());
    const PortEntry entry{pty.slavePath(), QStringLiteral("adapter")};
    MainWindowFixture f({entry});
    MainWindow *w = f.createWindow();
    QVERIFY(openByButton(f));
    f.plug({});
    auto *toast = f.widget<QLabel>("toastLabel");
    QCOMPARE(toast->text(), pty.slavePath() + QStringLiteral(" 已被移除  "));
    QVERIFY(!w->portOpen);
    QCOMPARE(f.widget<QPushButton>("openCloseComBtn")->text(), QStringLiteral("关闭串口"));
    QVERIFY(portWidgetsEnabled(f, false));
    // The port was let go: what the device sends meanwhile is not shown.
    QVERIFY(pty.write("unseen"));
    QTest::qWait(100);
    QVERIFY(!shownText(f).contains(QStringLiteral("unseen")));

    f.plug({entry});
    QTRY_VERIFY_WITH_TIMEOUT(w->portOpen, 5000);
    QCOMPARE(toast->text(), pty.slavePath() + QStringLiteral("已重新连接"));
    QVERIFY(pty.write("seen"));
    QTRY_VERIFY_WITH_TIMEOUT(shownText(f).contains(QStringLiteral("seen")), 5000);
}

void TestPortPanel::clickWhileWaitingStopsReconnecting()
{
    LinkedDevice device(linkPath);
    QVERIFY(device.plugIn());
    MainWindowFixture f(device.listed());
    MainWindow *w = f.createWindow();
    QVERIFY(openByButton(f));
    device.unplug();
    auto *toast = f.widget<QLabel>("toastLabel");
    QTRY_COMPARE_WITH_TIMEOUT(toast->text(), linkPath + QStringLiteral("串口已断开"), 5000);

    auto *button = f.widget<QPushButton>("openCloseComBtn");
    QCOMPARE(button->text(), QStringLiteral("关闭串口"));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(toast->text(), QStringLiteral("串口已关闭"));
    QCOMPARE(button->text(), QStringLiteral("打开串口"));
    QVERIFY(portWidgetsEnabled(f, true));

    rescan(f, device);
    QVERIFY(device.plugIn());
    rescan(f, device);
    QTest::qWait(1500); // past the retry period too
    QVERIFY(!w->portOpen);
    QCOMPARE(button->text(), QStringLiteral("打开串口"));
}

void TestPortPanel::sameEntriesInAnotherOrderChangeNothing()
{
    const PortEntry a{QStringLiteral("ttyA"), QStringLiteral("first")};
    const PortEntry b{QStringLiteral("ttyB"), QStringLiteral("second")};
    MainWindowFixture f({a, b});
    f.createWindow();
    auto *portBox = f.widget<QComboBox>("comPortComboBox");
    portBox->setCurrentIndex(1);
    f.plug({b, a, b});
    QCOMPARE(portBox->currentIndex(), 1);
    QCOMPARE(portBox->count(), 2);
    QVERIFY(!f.widget<QLabel>("toastLabel")->isVisible());
}

void TestPortPanel::savedPortIsSelectedAtStart()
{
    MainWindowFixture f({{QStringLiteral("ttyUSB1"), QStringLiteral("one")},
                         {QStringLiteral("ttyUSB10"), QStringLiteral("ten")},
                         {QStringLiteral("ttyS0"), QString()}});
    f.config->storeSpConfig({QStringLiteral("ttyUSB1"), QStringLiteral("12345"), "8", "1", "None",
                             QStringLiteral("Hardware")});
    f.createWindow();
    // Every entry containing the saved name is selected in turn: the last match stays.
    QCOMPARE(f.widget<QComboBox>("comPortComboBox")->currentText(), QStringLiteral("ttyUSB10-ten"));
    QCOMPARE(f.widget<QComboBox>("baudrateComboBox")->currentText(), QStringLiteral("12345"));
    QCOMPARE(f.widget<QComboBox>("flowCtrComboBox")->currentText(), QStringLiteral("Hardware"));
}

void TestPortPanel::unusableSettingsFileIsToldAtStart_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("notice");
    QTest::newRow("sound file") << "sound" << QString();
    QTest::newRow("damaged file") << "damaged"
                                  << QStringLiteral("配置文件损坏，已备份为 duru.cfg.bad-");
    QTest::newRow("FIFO") << "fifo" << QStringLiteral("配置文件不是普通文件，本次设置不会保存");
    QTest::newRow("too big") << "big" << QStringLiteral("配置文件超过16MB，本次设置不会保存");
    // No file can be made there, not even by root (--user-config with a configuration folder
    // that cannot be written): this used to go unsaid.
    QTest::newRow("bug: folder that takes no file")
        << "unwritable" << QStringLiteral("配置文件无法写入，本次设置不会保存");
}

void TestPortPanel::unusableSettingsFileIsToldAtStart()
{
    QFETCH(QString, kind);
    QFETCH(QString, notice);
    MainWindowFixture f;
    QString path = f.dir.filePath(QStringLiteral("duru.cfg"));
    QFile::remove(path);
    if (kind == "unwritable") {
        path = QStringLiteral("/proc/zintar-no-such-folder/duru.cfg");
    } else if (kind == "fifo") {
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kind == "sound" ? "{}" : "{\"history\": [\"a\",]}");
        if (kind == "big")
            QVERIFY(file.resize(MyConfigure::MAX_FILE_SIZE + 1));
    }
    f.config = std::make_unique<MyConfigure>(path);
    globalConfigure = f.config.get();
    MainWindow *w = f.createWindow();
    auto *toast = f.widget<QLabel>("toastLabel");
    if (notice.isEmpty()) {
        QTest::qWait(100);
        QVERIFY(!toast->isVisible());
        return;
    }
    QTRY_VERIFY(toast->isVisible());
    QVERIFY2(toast->text().startsWith(notice), qPrintable(toast->text()));
    QVERIFY(isErrorToast(toast));
    // Readable whole: as wide as its text and inside the window.
    QVERIFY(toast->fontMetrics().horizontalAdvance(toast->text()) < toast->width());
    QVERIFY(toast->geometry().right() < w->width());
}

QTEST_MAIN(TestPortPanel)
#include "testportpanel.moc"
