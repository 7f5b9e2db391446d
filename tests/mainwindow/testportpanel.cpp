#include "common/connectwarnings.h"
#include "common/ptypair.h"
#include "mainwindow/mainwindowfixture.h"

#include <QtTest>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

class TestPortPanel : public QObject
{
    Q_OBJECT
private slots:
    void noConnectByNameWarnings();
    void openAndClose();
    void openFailureKeepsPanelIdle();
    void emptyListSaysNoPort();
    void unpluggingTheOpenPortClosesIt();
    void sameEntriesInAnotherOrderChangeNothing();
    void savedPortIsSelectedAtStart();

private:
    static bool isErrorToast(const QLabel *toast)
    {
        return toast->styleSheet().contains(QLatin1String("#d32f2f;"));
    }
};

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
    for (const char *name : {"comPortComboBox", "baudrateComboBox", "flowCtrComboBox", "moreComSettingBtn"})
        QVERIFY2(!f.widget<QWidget>(name)->isEnabled(), name);
    // The worker stored what it opened with before opening.
    const PortParams stored = f.config->spConfig();
    QCOMPARE(stored.comPort, pty.slavePath());
    QCOMPARE(stored.baudrate, QStringLiteral("12345"));
    QCOMPARE(stored.dataBitCount, QStringLiteral("8"));

    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!w->portOpen);
    QCOMPARE(toast->text(), QStringLiteral("串口已关闭"));
    QCOMPARE(button->text(), QStringLiteral("打开串口"));
    for (const char *name : {"comPortComboBox", "baudrateComboBox", "flowCtrComboBox", "moreComSettingBtn"})
        QVERIFY2(f.widget<QWidget>(name)->isEnabled(), name);
    // The toast goes away by itself.
    QTRY_VERIFY_WITH_TIMEOUT(!toast->isVisible(), 5000);
}

void TestPortPanel::openFailureKeepsPanelIdle()
{
    const QString missing = QDir::tempPath() + QStringLiteral("/zintar_no_such_port");
    MainWindowFixture f({{missing, QString()}});
    MainWindow *w = f.createWindow();
    auto *toast = f.widget<QLabel>("toastLabel");
    QTest::mouseClick(f.widget<QPushButton>("openCloseComBtn"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(toast->text(), missing + QStringLiteral("打开失败"), 5000);
    QVERIFY(isErrorToast(toast));
    QVERIFY(!w->portOpen);
    QCOMPARE(f.widget<QPushButton>("openCloseComBtn")->text(), QStringLiteral("打开串口"));
    QVERIFY(f.widget<QComboBox>("comPortComboBox")->isEnabled());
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
    MainWindow *w = f.createWindow();
    auto *portBox = f.widget<QComboBox>("comPortComboBox");
    portBox->setCurrentText(pty.slavePath() + "-");
    QTest::mouseClick(f.widget<QPushButton>("openCloseComBtn"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(w->portOpen, 5000);

    const PortEntry added{QStringLiteral("ttyNEW"), QStringLiteral("adapter")};
    f.plug({other, added});
    auto *toast = f.widget<QLabel>("toastLabel");
    QCOMPARE(toast->text(), pty.slavePath() + QStringLiteral(" 已被移除  新添加ttyNEW "));
    QVERIFY(isErrorToast(toast));
    QCOMPARE(toast->width(), w->scaled(200));
    QVERIFY(!w->portOpen);
    QCOMPARE(f.widget<QPushButton>("openCloseComBtn")->text(), QStringLiteral("打开串口"));
    QVERIFY(portBox->isEnabled());
    QCOMPARE(portBox->count(), 2);
    QCOMPARE(portBox->currentIndex(), 0);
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

QTEST_MAIN(TestPortPanel)
#include "testportpanel.moc"
