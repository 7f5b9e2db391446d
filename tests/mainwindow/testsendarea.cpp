#include "common/ptypair.h"
#include "mainwindow/mainwindowfixture.h"

#include <QtTest>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
void quiet(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    if (type != QtDebugMsg)
        fprintf(stderr, "%s\n", qPrintable(msg));
}
} // namespace

// The send area against a pseudo-terminal device: what the device receives, what the receive
// area shows, and the refusals.
class TestSendArea : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void sendButton_data();
    void sendButton();
    void refusals_data();
    void refusals();
    void timedSendingRepeats();
    void timedSendingRefusals_data();
    void timedSendingRefusals();
    void optionsAreSaved();

private:
    void openPort();
    void type(const QString &text);

    std::unique_ptr<PtyPair> pty;
    std::unique_ptr<MainWindowFixture> f;
    MainWindow *w = nullptr;
    QtMessageHandler previousHandler = nullptr;
};

void TestSendArea::init()
{
    previousHandler = qInstallMessageHandler(quiet);
    pty = std::make_unique<PtyPair>();
    QVERIFY(pty->isValid());
    f = std::make_unique<MainWindowFixture>(QList<PortEntry>{{pty->slavePath(), "x"}});
    w = f->createWindow();
}

void TestSendArea::cleanup()
{
    f.reset();
    pty.reset();
    qInstallMessageHandler(previousHandler);
}

void TestSendArea::openPort()
{
    QTest::mouseClick(f->widget<QPushButton>("openCloseComBtn"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(w->portOpen, 5000);
}

void TestSendArea::type(const QString &text)
{
    f->widget<QPlainTextEdit>("sendPlainTextEdit")->setPlainText(text);
}

void TestSendArea::sendButton_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("hex");
    QTest::addColumn<bool>("autoLine");
    QTest::addColumn<QByteArray>("device");
    QTest::addColumn<QString>("shown");
    QTest::newRow("text") << "hello" << false << false << QByteArray("hello") << "hello";
    QTest::newRow("typed \\r\\n") << "ab\\r\\n" << false << false << QByteArray("ab\r\n") << "ab\n";
    QTest::newRow("auto CR LF") << "ab\\r\\n" << false << true << QByteArray("ab\r\n\r\n") << "ab\n\n";
    QTest::newRow("spaced hex") << "1F 0A 23" << true << false << QByteArray("\x1f\x0a\x23") << "1F 0A 23";
    QTest::newRow("compact hex") << "1F0A2" << true << false << QByteArray("\x1f\x0a\x02") << "1F 0A 02";
    QTest::newRow("single hex digit") << "A" << true << false << QByteArray("\x0a") << "A";
    QTest::newRow("hex ignores auto line") << "01" << true << true << QByteArray("\x01") << "01";
}

void TestSendArea::sendButton()
{
    QFETCH(QString, text);
    QFETCH(bool, hex);
    QFETCH(bool, autoLine);
    QFETCH(QByteArray, device);
    QFETCH(QString, shown);
    openPort();
    if (hex)
        f->widget<QCheckBox>("sendHexCheckBox")->click();
    if (autoLine)
        f->widget<QCheckBox>("sendAutoLineCheckBox")->click();
    type(text);
    QTest::mouseClick(f->widget<QPushButton>("sendBtn"), Qt::LeftButton);
    QCOMPARE(pty->read(device.size()), device);
    w->flushPendingFrames();
    const QString view = f->widget<QPlainTextEdit>("recvPlainTextEdit")->toPlainText();
    QVERIFY2(view.endsWith(" 发: " + shown), qPrintable(view));
    QCOMPARE(f->widget<QLabel>("sendCount")->text(), QString::number(device.size()));
    // A second send adds to the counter.
    QTest::mouseClick(f->widget<QPushButton>("sendBtn"), Qt::LeftButton);
    QCOMPARE(pty->read(device.size()), device);
    w->flushPendingFrames();
    QCOMPARE(f->widget<QLabel>("sendCount")->text(), QString::number(2 * device.size()));
}

void TestSendArea::refusals_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("hex");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<int>("toastWidth");
    QTest::newRow("empty box") << true << false << "" << "输入不能为空" << 150;
    QTest::newRow("port closed") << false << false << "abc" << "串口未打开" << 250;
    const QString badHex = QStringLiteral("请输入有效的16进制格式，如 1F 0A 23 或者 1F0A23");
    QTest::newRow("invalid hex") << true << true << "1G" << badHex << 350;
    QTest::newRow("bug: blanks only in hex") << true << true << "   " << badHex << 350;
    QTest::newRow("bug: signed piece") << true << true << "-1" << badHex << 350;
    QTest::newRow("bug: signs among pairs") << true << true << "+f -e 0A" << badHex << 350;
    QTest::newRow("bug: lone letter") << true << true << "G" << badHex << 350;
}

void TestSendArea::refusals()
{
    QFETCH(bool, open);
    QFETCH(bool, hex);
    QFETCH(QString, text);
    QFETCH(QString, toast);
    QFETCH(int, toastWidth);
    if (open)
        openPort();
    if (hex)
        f->widget<QCheckBox>("sendHexCheckBox")->click();
    type(text);
    QTest::mouseClick(f->widget<QPushButton>("sendBtn"), Qt::LeftButton);
    auto *label = f->widget<QLabel>("toastLabel");
    QCOMPARE(label->text(), toast);
    QCOMPARE(label->width(), w->scaled(toastWidth));
    auto *box = f->widget<QPlainTextEdit>("sendPlainTextEdit");
    QCOMPARE(label->pos(), QPoint(box->x() + w->scaled(20), box->y() + w->scaled(10)));
    QCOMPARE(pty->readAvailable(200), QByteArray());
    QCOMPARE(f->widget<QLabel>("sendCount")->text(), QStringLiteral("0"));
    // The text went to the history even though nothing was sent, unless the box was empty.
    QCOMPARE(f->config->history.isEmpty(), text.isEmpty());
}

void TestSendArea::timedSendingRepeats()
{
    openPort();
    auto *freq = f->widget<QLineEdit>("sendAutoFreqLineEdit");
    freq->setFocus();
    freq->clear();
    QTest::keyClicks(freq, "10");
    QTest::keyClick(freq, Qt::Key_Return);
    QCOMPARE(f->config->autoSendInterval, 100.0f);
    f->widget<QCheckBox>("sendAutoLineCheckBox")->click();
    type("ping\n  now");
    auto *box = f->widget<QCheckBox>("autoSendCheckBox");
    box->click();
    QVERIFY(box->isChecked());
    // The first send comes one period after ticking, then every 100 ms.
    const QByteArray one("ping now\r\n");
    QByteArray got;
    QTRY_VERIFY_WITH_TIMEOUT((got += pty->readAvailable(0)).size() >= 5 * one.size(), 5000);
    QCOMPARE(got.left(5 * one.size()), one.repeated(5));
    box->click();
    QTest::qWait(150);
    pty->readAvailable(0);
    QTest::qWait(300);
    QCOMPARE(pty->readAvailable(0), QByteArray());
    // Closing the port does not stop the timer; ticks are skipped while it is closed.
    box->click();
    QVERIFY(box->isChecked());
    QTest::mouseClick(f->widget<QPushButton>("openCloseComBtn"), Qt::LeftButton);
    QVERIFY(!w->portOpen);
    pty->readAvailable(0);
    QTest::qWait(300);
    QCOMPARE(pty->readAvailable(0), QByteArray());
    QVERIFY(box->isChecked());
}

void TestSendArea::timedSendingRefusals_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("hex");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toast");
    QTest::newRow("port closed") << false << false << "abc" << "串口未打开";
    QTest::newRow("empty box") << true << false << "" << "输入框没有有效数据";
    QTest::newRow("compact hex") << true << true << "0102" << "输入有效的16进制格式，如 1F 0A 23";
    QTest::newRow("bug: blanks only in hex") << true << true << " \n "
                                             << "输入有效的16进制格式，如 1F 0A 23";
    QTest::newRow("bug: signed piece") << true << true << "-1"
                                       << "输入有效的16进制格式，如 1F 0A 23";
}

void TestSendArea::timedSendingRefusals()
{
    QFETCH(bool, open);
    QFETCH(bool, hex);
    QFETCH(QString, text);
    QFETCH(QString, toast);
    if (open)
        openPort();
    if (hex)
        f->widget<QCheckBox>("sendHexCheckBox")->click();
    type(text);
    auto *box = f->widget<QCheckBox>("autoSendCheckBox");
    box->click();
    QVERIFY(!box->isChecked());
    QCOMPARE(f->widget<QLabel>("toastLabel")->text(), toast);
    QTest::qWait(300);
    QCOMPARE(pty->readAvailable(0), QByteArray());
}

void TestSendArea::optionsAreSaved()
{
    f->widget<QCheckBox>("sendHexCheckBox")->click();
    f->widget<QCheckBox>("sendAutoLineCheckBox")->click();
    f->widget<QCheckBox>("recvHexCheckBox")->click();
    auto *freq = f->widget<QLineEdit>("sendAutoFreqLineEdit");
    freq->setFocus();
    freq->clear();
    QTest::keyClicks(freq, "3");
    QTest::keyClick(freq, Qt::Key_Return);
    type("1F 0A");
    QTest::mouseClick(f->widget<QPushButton>("sendBtn"), Qt::LeftButton);

    // A second window on the same file starts from what was saved.
    MyConfigure reloaded(f->config->filePath());
    QVERIFY(reloaded.sendHex);
    QVERIFY(reloaded.autoLine);
    QVERIFY(reloaded.recvHex);
    QCOMPARE(reloaded.autoSendInterval, 333.0f);
    QCOMPARE(reloaded.history, QStringList{"1F 0A"});
    f->window.reset();
    globalConfigure = &reloaded;
    MainWindow second;
    QCOMPARE(second.findChild<QLineEdit *>("sendAutoFreqLineEdit")->text(), QStringLiteral("3.003"));
    QCOMPARE(second.findChild<QPlainTextEdit *>("sendPlainTextEdit")->toPlainText(), QStringLiteral("1F 0A"));
    QVERIFY(second.findChild<QCheckBox *>("sendHexCheckBox")->isChecked());
    globalConfigure = f->config.get();
}

QTEST_MAIN(TestSendArea)
#include "testsendarea.moc"
