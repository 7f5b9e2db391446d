/*
 * Drives the main window's send area against a pseudo-terminal and compares three views of each
 * send: the bytes the device end reads, the line in the receive area, and the sent-bytes counter.
 * init() builds the terminal first and then a window whose port list holds its slave path; a test
 * opens that port, sets options, and sends by button, timer, multi-send row, shortcut or file.
 * Received frames and sent frames reach the view in batches, so tests call flushPendingFrames()
 * before they read it. File sends run while the event loop turns, so their outcomes are awaited
 * with the QTRY macros, and file dialogs are answered beforehand through DialogSeam.
 */
#include "common/ptypair.h"
#include "mainwindow/mainwindowfixture.h"
#include "sendingui/multisendform.h"
#include "sendingui/multisenditemform.h"
#include "ui/dialogseam.h"

#include <QtTest>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRandomGenerator>

#include <thread>

#include <sys/stat.h>

namespace {
// Message handler that drops debug output and passes warnings and worse to stderr, so a failing
// run still shows what Qt complained about.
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
    // QtTest runs init() before and cleanup() after every test function, and for a data-driven one
    // around each row, so no row sees the window, port or counters of another.
    void init();
    void cleanup();
    // QtTest pairs a slot with the one named the same plus _data: that one fills the table, then
    // the test runs once per row.
    void sendButton_data();
    void sendButton();
    void refusals_data();
    void refusals();
    void timedSendingRepeats();
    void timedSendingRefusals_data();
    void timedSendingRefusals();
    void optionsAreSaved();
    void appendedCheck_data();
    void appendedCheck();
    void ctrlEnterSendsEnterMakesANewLine();
    void sendFileRefusals_data();
    void sendFileRefusals();
    void sendFileGoesOutCountedAndNamed();
    void cancelledFileCountsWhatWentOut();
    void lostDeviceEndsTheFileSend();
    void closingMidFileSaysHowMuchWentOut();

private:
    // Expects a closed port, since the button toggles. A failed wait returns from this helper
    // only, so the calling test goes on and fails at its own checks.
    void openPort();
    void type(const QString &text);
    /** Opens the send box's menu and triggers the entry at the end of the path of texts. */
    bool chooseFromSendBoxMenu(const QStringList &path);
    // Gives the full path inside the fixture's directory, or an empty string when the file could
    // not be opened or written whole.
    QString writeFile(const QString &name, const QByteArray &content);

    // Declared before f so that, even without cleanup(), members are destroyed in the reverse
    // order and the window goes before the terminal it has open.
    std::unique_ptr<PtyPair> pty;
    std::unique_ptr<MainWindowFixture> f;
    // Not owned: it points to the window that f holds and is of no use once that window is reset.
    MainWindow *w = nullptr;
    QtMessageHandler previousHandler = nullptr;
};

// A failed QVERIFY here makes QtTest skip the test function, so the tests may rely on pty and w.
void TestSendArea::init()
{
    previousHandler = qInstallMessageHandler(quiet);
    pty = std::make_unique<PtyPair>();
    QVERIFY(pty->isValid());
    f = std::make_unique<MainWindowFixture>(QList<PortEntry>{{pty->slavePath(), "x"}});
    w = f->createWindow();
}

// The window goes first, while the terminal it may still have open exists; the handler is put back
// last, so messages from both teardowns still pass through quiet().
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

// Replaces the whole text at once without key events; the shortcut test types real keys instead.
void TestSendArea::type(const QString &text)
{
    f->widget<QPlainTextEdit>("sendPlainTextEdit")->setPlainText(text);
}

// Walks the menu level by level: {"发送时追加校验", "无"} finds the first text in the menu itself and the
// second in its submenu. Every text but the last must name an entry with a submenu. Returns false
// when the menu did not show or a text was not found.
bool TestSendArea::chooseFromSendBoxMenu(const QStringList &path)
{
    auto *box = f->widget<QPlainTextEdit>("sendPlainTextEdit");
    // Emitting the signal stands in for a right click, so no mouse event or real pointer position
    // is needed.
    emit box->customContextMenuRequested(QPoint(5, 5));
    QMenu *menu = box->findChild<QMenu *>(QStringLiteral("sendBoxMenu"));
    if (!menu || !menu->isVisible())
        return false;
    QMenu *level = menu;
    QAction *found = nullptr;
    for (const QString &text : path) {
        found = nullptr;
        for (QAction *action : level->actions()) {
            if (action->text() == text)
                found = action;
        }
        // found is null here, so nothing is triggered and the caller gets false.
        if (!found)
            break;
        // Null for a plain entry, which is fine only because such an entry ends the path.
        level = found->menu();
    }
    if (found)
        found->trigger();
    menu->close();
    // Carries out pending deleteLater() calls now. Otherwise a closed menu waiting for its
    // deletion could still be found by name in the next call.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return found != nullptr;
}

QString TestSendArea::writeFile(const QString &name, const QByteArray &content)
{
    const QString path = f->dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return path;
}

// Each row gives the typed text, the two options, the exact bytes for the device and the text
// expected in the view. An odd last hex digit counts as a byte of its own: "1F0A2" goes out as 1F
// 0A 02.
void TestSendArea::sendButton_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("hex");
    QTest::addColumn<bool>("autoLine");
    QTest::addColumn<QByteArray>("device");
    QTest::addColumn<QString>("shown");
    QTest::newRow("text") << "hello" << false << false << QByteArray("hello") << "hello";
    // The box holds a backslash and a letter, not control characters; the send turns them into CR
    // LF, which the view shows as a single line break.
    QTest::newRow("typed \\r\\n") << "ab\\r\\n" << false << false << QByteArray("ab\r\n") << "ab\n";
    // The typed CR LF and the added one both go out, giving two line breaks in the view.
    QTest::newRow("auto CR LF") << "ab\\r\\n"
                                << false << true << QByteArray("ab\r\n\r\n") << "ab\n\n";
    QTest::newRow("spaced hex") << "1F 0A 23" << true << false << QByteArray("\x1f\x0a\x23")
                                << "1F 0A 23";
    QTest::newRow("compact hex") << "1F0A2" << true << false << QByteArray("\x1f\x0a\x02")
                                 << "1F 0A 02";
    // A single digit is shown as typed, while the longer compact form above is shown regrouped in
    // pairs.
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
    // Puts the waiting frames into the view now; reading the text without it could come too early.
    w->flushPendingFrames();
    const QString view = f->widget<QPlainTextEdit>("recvPlainTextEdit")->toPlainText();
    // Only the end is compared, because whatever precedes the direction mark in the line is not
    // fixed by the row.
    QVERIFY2(view.endsWith(" 发: " + shown), qPrintable(view));
    QCOMPARE(f->widget<QLabel>("sendCount")->text(), QString::number(device.size()));
    // A second send adds to the counter.
    QTest::mouseClick(f->widget<QPushButton>("sendBtn"), Qt::LeftButton);
    QCOMPARE(pty->read(device.size()), device);
    w->flushPendingFrames();
    QCOMPARE(f->widget<QLabel>("sendCount")->text(), QString::number(2 * device.size()));
}

// toastWidth is the width before scaling; the test passes it through w->scaled(), so the rows hold
// at other display scales.
void TestSendArea::refusals_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("hex");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<int>("toastWidth");
    QTest::newRow("empty box") << true << false << ""
                               << "输入不能为空" << 150;
    QTest::newRow("port closed") << false << false << "abc"
                                 << "串口未打开" << 250;
    const QString badHex = QStringLiteral("请输入有效的16进制格式，如 1F 0A 23 或者 1F0A23");
    QTest::newRow("invalid hex") << true << true << "1G" << badHex << 350;
    QTest::newRow("bug: blanks only in hex") << true << true << "   " << badHex << 350;
    // General number parsers accept a sign, so "-1" could pass as a number; a sign is no hex digit
    // and the row expects a refusal.
    QTest::newRow("bug: signed piece") << true << true << "-1" << badHex << 350;
    // One good pair does not rescue the rest: a single bad piece refuses the whole text, and not
    // even 0A goes out.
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
    // The toast sits inside the send box, a scaled 20 by 10 from its top left corner.
    QCOMPARE(label->pos(), QPoint(box->x() + w->scaled(20), box->y() + w->scaled(10)));
    // The device end is read as well, since a refusal that still let bytes out would show the same
    // toast.
    QCOMPARE(pty->readAvailable(200), QByteArray());
    QCOMPARE(f->widget<QLabel>("sendCount")->text(), QStringLiteral("0"));
    // The text went to the history even though nothing was sent, unless the box was empty.
    QCOMPARE(f->config->history.isEmpty(), text.isEmpty());
}

// Covers the timer's whole life: the period taken from the typed frequency, repeated sends,
// stopping by unticking, and a port closed while it runs.
void TestSendArea::timedSendingRepeats()
{
    openPort();
    auto *freq = f->widget<QLineEdit>("sendAutoFreqLineEdit");
    freq->setFocus();
    freq->clear();
    QTest::keyClicks(freq, "10");
    QTest::keyClick(freq, Qt::Key_Return);
    // The field takes sends per second and the setting holds milliseconds: 1000 / 10 = 100. Return
    // is what commits the typed value.
    QCOMPARE(f->config->autoSendInterval, 100.0f);
    f->widget<QCheckBox>("sendAutoLineCheckBox")->click();
    // The timer sends this as one line: the line break and the blanks after it become one space,
    // and the auto line option adds CR LF, giving the 10 bytes of "ping now\r\n". A send by
    // shortcut keeps its line break, as ctrlEnterSendsEnterMakesANewLine() shows.
    type("ping\n  now");
    auto *box = f->widget<QCheckBox>("autoSendCheckBox");
    box->click();
    QVERIFY(box->isChecked());
    // The first send comes one period after ticking, then every 100 ms.
    const QByteArray one("ping now\r\n");
    QByteArray got;
    // The condition itself collects: each try appends what has arrived, until five sends, 50
    // bytes, are there. More may come in the same read, hence the left() in the comparison.
    QTRY_VERIFY_WITH_TIMEOUT((got += pty->readAvailable(0)).size() >= 5 * one.size(), 5000);
    QCOMPARE(got.left(5 * one.size()), one.repeated(5));
    box->click();
    // Lets a send already on its way arrive and be thrown away; the following 300 ms would then
    // hold about three ticks if the timer still ran.
    QTest::qWait(150);
    pty->readAvailable(0);
    QTest::qWait(300);
    QCOMPARE(pty->readAvailable(0), QByteArray());
    // Closing the port does not stop the timer; ticks are skipped while it is closed.
    box->click();
    QVERIFY(box->isChecked());
    QTest::mouseClick(f->widget<QPushButton>("openCloseComBtn"), Qt::LeftButton);
    QVERIFY(!w->portOpen);
    // Drops what was sent between ticking the box and closing the port, so that the silence
    // measured next is that of the closed port.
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
    QTest::newRow("port closed") << false << false << "abc"
                                 << "串口未打开";
    QTest::newRow("empty box") << true << false << ""
                               << "输入框没有有效数据";
    // The timer is stricter than the button: compact hex, which sendButton() sends, is refused
    // here and needs blanks between the bytes.
    QTest::newRow("compact hex") << true << true << "0102"
                                 << "输入有效的16进制格式，如 1F 0A 23";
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
    // A refused start must untick the box again, or it would claim a timer that is not running.
    QVERIFY(!box->isChecked());
    QCOMPARE(f->widget<QLabel>("toastLabel")->text(), toast);
    QTest::qWait(300);
    QCOMPARE(pty->readAvailable(0), QByteArray());
}

// Sets options through the widgets, then checks them twice: in a configuration read afresh from
// the file and in a second window built on it.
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
    // The port is closed, so nothing goes out, but the text still enters the history, which is
    // what the second window fills its box from.
    QTest::mouseClick(f->widget<QPushButton>("sendBtn"), Qt::LeftButton);

    // A second window on the same file starts from what was saved.
    MyConfigure reloaded(f->config->filePath());
    QVERIFY(reloaded.sendHex);
    QVERIFY(reloaded.autoLine);
    QVERIFY(reloaded.recvHex);
    // 1000 / 3 is kept as 333 whole milliseconds, without the fraction.
    QCOMPARE(reloaded.autoSendInterval, 333.0f);
    QCOMPARE(reloaded.history, QStringList{"1F 0A"});
    // From here w points to a deleted window; the remaining checks use only second.
    f->window.reset();
    // Must be set before second is constructed, since that window takes its settings from the
    // global pointer.
    globalConfigure = &reloaded;
    MainWindow second;
    // The frequency is computed back from the stored period, 1000 / 333 = 3.003, so the field does
    // not show the typed 3.
    QCOMPARE(second.findChild<QLineEdit *>("sendAutoFreqLineEdit")->text(),
             QStringLiteral("3.003"));
    QCOMPARE(second.findChild<QPlainTextEdit *>("sendPlainTextEdit")->toPlainText(),
             QStringLiteral("1F 0A"));
    QVERIFY(second.findChild<QCheckBox *>("sendHexCheckBox")->isChecked());
    // Pointed back at the fixture's configuration because reloaded ends with this function.
    globalConfigure = f->config.get();
}

void TestSendArea::appendedCheck_data()
{
    QTest::addColumn<QString>("way"); // "button", "timer" or "row"
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("hex");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("device");
    QTest::addColumn<QString>("shown");

    const QString request = QStringLiteral("01 03 00 00 00 0A");
    // The explicit length is needed: without it the array would end at the first zero byte, after
    // 01 03.
    const QByteArray bytes("\x01\x03\x00\x00\x00\x0a", 6);
    for (const char *way : {"button", "timer", "row"}) {
        const QString tag = QString::fromLatin1(way) + QStringLiteral(", ");
        // The CRC goes out low byte first, c5 then cd. In the view the typed text stays as it is
        // and the check follows in lower case.
        QTest::newRow(qPrintable(tag + "MODBUS")) << way << "CRC-16/MODBUS" << true << request
                                                  << bytes + "\xc5\xcd" << request + " c5 cd";
        // The sum of the bytes: 01 + 03 + 0A = 0E.
        QTest::newRow(qPrintable(tag + "sum"))
            << way << "累加和(1字节)" << true << request << bytes + "\x0e" << request + " 0e";
    }
    QTest::newRow("button, none") << "button"
                                  << "无" << true << request << bytes << request;
    // Text sends are never touched.
    QTest::newRow("button, text") << "button"
                                  << "CRC-16/MODBUS" << false << "AT" << QByteArray("AT") << "AT";
}

// Sends the same request by one of three ways and expects the same bytes from each, so the check
// must be added on all of them.
void TestSendArea::appendedCheck()
{
    QFETCH(QString, way);
    QFETCH(QString, choice);
    QFETCH(bool, hex);
    QFETCH(QString, text);
    QFETCH(QByteArray, device);
    QFETCH(QString, shown);
    if (choice == "无") // from another choice, so that picking it does something
        QVERIFY(chooseFromSendBoxMenu({"发送时追加校验", "累加和(1字节)"}));
    QVERIFY(chooseFromSendBoxMenu({"发送时追加校验", choice}));
    openPort();
    if (hex)
        f->widget<QCheckBox>("sendHexCheckBox")->click();

    if (way == "button") {
        type(text);
        QTest::mouseClick(f->widget<QPushButton>("sendBtn"), Qt::LeftButton);
    } else if (way == "timer") {
        type(text);
        f->widget<QCheckBox>("autoSendCheckBox")->click();
    } else {
        w->showMultiSendWindow();
        MultiSendItemForm *row = w->findChild<MultiSendForm *>()->rows().at(0);
        row->findChild<QLineEdit *>("multiLineEdit")->setText(text);
        // The row has a hex box of its own; the one ticked above belongs to the main send box.
        row->findChild<QCheckBox *>("multiHexCheckBox")->setChecked(hex);
        QTest::mouseClick(row->findChild<QPushButton *>("multiSendBtn"), Qt::LeftButton);
    }
    // The timer needs this thread's events: read without blocking it.
    QByteArray got;
    QTRY_VERIFY_WITH_TIMEOUT((got += pty->readAvailable(0)).size() >= device.size(), 5000);
    // Only the first send is compared, because the timer may have sent again by now. Hex text
    // makes a difference readable in the failure message.
    QCOMPARE(got.left(device.size()).toHex(' '), device.toHex(' '));
    // Stops the timer before the view and counter are read, so no further tick changes them in
    // between.
    if (f->widget<QCheckBox>("autoSendCheckBox")->isChecked())
        f->widget<QCheckBox>("autoSendCheckBox")->click();
    w->flushPendingFrames();
    const QString view = f->widget<QPlainTextEdit>("recvPlainTextEdit")->toPlainText();
    // After several timer sends the line may stand anywhere, so it must either end at a line break
    // or end the view.
    QVERIFY2(view.contains(" 发: " + shown + "\n") || view.endsWith(" 发: " + shown),
             qPrintable(view));
    // Repeated sends must count whole: with the 8 bytes of the MODBUS row, 8 or 16 passes and 12
    // does not.
    QCOMPARE(f->widget<QLabel>("sendCount")->text().toInt() % device.size(), 0);

    // The choice is kept, and the menu shows it at the next start.
    const int stored = choice == "CRC-16/MODBUS" ? 2 : choice == "无" ? 0 : 1;
    // Read back from the file by a fresh configuration: 0 is no check, 1 the one-byte sum, 2
    // CRC-16/MODBUS.
    QCOMPARE(int(MyConfigure(f->config->filePath()).appendCheck), stored);
}

void TestSendArea::ctrlEnterSendsEnterMakesANewLine()
{
    openPort();
    w->activateWindow();
    // Key handling depends on focus, which the box has only in an active window.
    QVERIFY(QTest::qWaitForWindowActive(w));
    auto *box = f->widget<QPlainTextEdit>("sendPlainTextEdit");
    box->setFocus();
    box->clear();
    QTest::keyClicks(box, "ab");
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClicks(box, "cd");
    QCOMPARE(box->toPlainText(), QStringLiteral("ab\ncd"));
    QCOMPARE(pty->readAvailable(200), QByteArray());

    QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(pty->read(5), QByteArray("ab\ncd"));
    QCOMPARE(box->toPlainText(), QStringLiteral("ab\ncd")); // no new line from the send
    // The keypad's Enter is a different key code from Return and carries its own modifier, so it
    // needs a check of its own.
    QTest::keyClick(box, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    QCOMPARE(pty->read(5), QByteArray("ab\ncd"));
    QVERIFY(f->widget<QPushButton>("sendBtn")->toolTip().contains("Ctrl+Enter"));
}

void TestSendArea::sendFileRefusals_data()
{
    QTest::addColumn<bool>("open");
    // Created with content "x", unless it names a directory ("dir/"), a FIFO ("|fifo") or a
    // path of the system ("/dev/zero").
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("toast");
    QTest::newRow("port closed") << false << "a.bin"
                                 << "串口未打开";
    QTest::newRow("missing file") << true << ""
                                  << "文件无法读取";
    QTest::newRow("empty file") << true << "empty.bin"
                                << "文件为空";
    // Not even opened: the window would wait in the open of a FIFO until another program
    // opened its other end, and an endless device is no file to send either.
    const QString notRegular = QStringLiteral("不是普通文件，无法发送");
    QTest::newRow("directory") << true << "dir/" << notRegular;
    QTest::newRow("FIFO") << true << "|fifo" << notRegular;
    QTest::newRow("endless device") << true << "/dev/zero" << notRegular;
}

void TestSendArea::sendFileRefusals()
{
    QFETCH(bool, open);
    QFETCH(QString, file);
    QFETCH(QString, toast);
    // Never created, so the row with an empty name ends with this path to a missing file.
    QString path = f->dir.filePath(QStringLiteral("missing.bin"));
    // The order of these branches matters: a trailing slash means a directory to create, and only
    // then does a leading one mean a system path used as it is.
    if (file.endsWith('/')) {
        QVERIFY(QDir(f->dir.path()).mkdir(file));
        path = f->dir.filePath(file);
    } else if (file.startsWith('|')) {
        path = f->dir.filePath(file.mid(1));
        // mkfifo() takes the path in the file system's encoding, hence encodeName(); nothing ever
        // opens the FIFO's other end.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (file.startsWith('/')) {
        path = file;
    } else if (!file.isEmpty()) {
        path = writeFile(file, file == "empty.bin" ? QByteArray() : QByteArray("x"));
    }
    if (open)
        openPort();
    // Must come before the menu entry is triggered, because the send asks for the file name during
    // that call.
    DialogSeam::answerNextOpenFileName(path);
    QVERIFY(chooseFromSendBoxMenu({"发送文件…"}));
    auto *toastLabel = f->widget<QLabel>("toastLabel");
    QCOMPARE(toastLabel->text(), toast);
    QVERIFY(toastLabel->isVisible());
    QVERIFY(!w->findChild<QProgressDialog *>());
    QCOMPARE(pty->readAvailable(200), QByteArray());
    QCOMPARE(f->widget<QLabel>("sendCount")->text(), QStringLiteral("0"));
    // A refused file leaves no line in the receive area either.
    QCOMPARE(w->frameCache().size(), 0);
    DialogSeam::answerNextOpenFileName(QString()); // the port-closed row never asked
}

void TestSendArea::sendFileGoesOutCountedAndNamed()
{
    QByteArray data(256 * 1024 + 3, '\0');
    // The fixed seed gives the same bytes on every run. 262147 / 4 = 65536 words fill 262144
    // bytes; of the three left over, two stay zero and the last becomes the line feed below.
    QRandomGenerator(3).fillRange(reinterpret_cast<quint32 *>(data.data()), data.size() / 4);
    data[data.size() - 1] = '\n'; // sent as it is: no hex reading, nothing added
    const QString path = writeFile(QStringLiteral("固件.bin"), data);
    QVERIFY(!path.isEmpty());
    openPort();

    QByteArray received;
    // The device must read while the window sends, or the terminal's buffer fills and the transfer
    // stalls. The thread ends when all bytes are in or when a read of up to 5 seconds brings
    // nothing.
    std::thread device([&] {
        QByteArray chunk;
        while (received.size() < data.size()
               && !(chunk = pty->read(data.size() - received.size(), 5000)).isEmpty())
            received += chunk;
    });
    // A failed check returns from the test at once, and destroying a std::thread not yet joined
    // ends the program. Declared after the thread, this joins it first on every way out.
    struct Joiner
    {
        std::thread &t;
        ~Joiner() { t.join(); }
    } joiner{device};
    DialogSeam::answerNextOpenFileName(path);
    QVERIFY(chooseFromSendBoxMenu({"发送文件…"}));
    auto *dialog = w->findChild<QProgressDialog *>("fileSendProgressDialog");
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    // Not modal, so the window stays usable during the transfer, and the test itself goes on right
    // after the menu entry.
    QCOMPARE(dialog->windowModality(), Qt::NonModal);

    auto *toastLabel = f->widget<QLabel>("toastLabel");
    QTRY_COMPARE_WITH_TIMEOUT(toastLabel->text(), QStringLiteral("文件发送完成"), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!w->findChild<QProgressDialog *>(), 5000);
    w->flushPendingFrames();
    QCOMPARE(f->widget<QLabel>("sendCount")->text(), QString::number(data.size()));
    // One sent line names the file and its size; the bytes themselves are not shown.
    QCOMPARE(w->frameCache().size(), 1);
    QVERIFY(!w->frameCache().isReceived(0));
    const QString line = QStringLiteral("[文件] 固件.bin（%1 字节）").arg(data.size());
    QCOMPARE(QString::fromUtf8(w->frameCache().dataAt(0)), line);
    const QString view = f->widget<QPlainTextEdit>("recvPlainTextEdit")->toPlainText();
    QVERIFY2(view.endsWith(" 发: " + line), qPrintable(view.right(200)));

    QTRY_COMPARE_WITH_TIMEOUT(received.size(), data.size(), 10000);
    // Digests keep a failure message short where the contents are 256 KB.
    QCOMPARE(QCryptographicHash::hash(received, QCryptographicHash::Sha256).toHex(),
             QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

void TestSendArea::cancelledFileCountsWhatWentOut()
{
    // 8388608 bytes are far more than a terminal buffers, so with no reader the file cannot go out
    // whole before the cancel.
    QByteArray data(8 * 1024 * 1024, 'z');
    const QString path = writeFile(QStringLiteral("big.bin"), data);
    QVERIFY(!path.isEmpty());
    openPort();
    // The device reads nothing yet: the transfer stalls with part of the file out.
    DialogSeam::answerNextOpenFileName(path);
    QVERIFY(chooseFromSendBoxMenu({"发送文件…"}));
    auto *dialog = w->findChild<QProgressDialog *>("fileSendProgressDialog");
    QVERIFY(dialog);
    auto *count = f->widget<QLabel>("sendCount");
    QTRY_VERIFY_WITH_TIMEOUT(count->text().toLongLong() > 0, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(dialog->labelText().contains("剩余时间"), 5000);

    // Another file meanwhile is refused.
    DialogSeam::answerNextOpenFileName(path);
    QVERIFY(chooseFromSendBoxMenu({"发送文件…"}));
    QCOMPARE(f->widget<QLabel>("toastLabel")->text(), QStringLiteral("正在发送文件"));
    // Takes back the prepared name in case the refusal came before any dialog asked for it.
    DialogSeam::answerNextOpenFileName(QString());

    QTest::mouseClick(dialog->findChild<QPushButton *>(), Qt::LeftButton);
    // Drains what the terminal still holds. Nothing was read before, so this is all the device
    // ever got, and the toast, the counter and the frame are measured against it.
    const QByteArray received = pty->readAvailable(1000);
    // The toast and the file's line in the receive area say how much went out, and agree with
    // the counter and with what the device got.
    const QString said =
        QStringLiteral("文件发送已取消：已发送 %1 / 8388608 字节").arg(received.size());
    QTRY_COMPARE_WITH_TIMEOUT(f->widget<QLabel>("toastLabel")->text(), said, 5000);
    w->flushPendingFrames();
    // Rules out a transfer that never started and one that finished before the cancel.
    QVERIFY(received.size() > 0 && received.size() < data.size());
    QCOMPARE(count->text(), QString::number(received.size()));
    QVERIFY(!w->findChild<QProgressDialog *>());
    QCOMPARE(w->frameCache().size(), 1);
    const QString line = QStringLiteral("[文件] big.bin（%1）").arg(said);
    QCOMPARE(QString::fromUtf8(w->frameCache().dataAt(0)), line);
    const QString view = f->widget<QPlainTextEdit>("recvPlainTextEdit")->toPlainText();
    QVERIFY2(view.endsWith(" 发: " + line), qPrintable(view.right(200)));
}

void TestSendArea::lostDeviceEndsTheFileSend()
{
    const QString path = writeFile(QStringLiteral("big.bin"), QByteArray(4 * 1024 * 1024, 'q'));
    QVERIFY(!path.isEmpty());
    // Keeps the port from being reopened, since the last check needs it to stay closed.
    f->config->setAutoReconnect(false);
    openPort();
    DialogSeam::answerNextOpenFileName(path);
    QVERIFY(chooseFromSendBoxMenu({"发送文件…"}));
    QVERIFY(w->findChild<QProgressDialog *>());
    QTRY_VERIFY_WITH_TIMEOUT(f->widget<QLabel>("sendCount")->text().toLongLong() > 0, 5000);

    // The device end goes away while the transfer is stalled, so the loss is met in the middle of
    // the file.
    pty->hangUp();
    QTRY_VERIFY_WITH_TIMEOUT(!w->portOpen, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!w->findChild<QProgressDialog *>(), 5000);
    // The loss and how much of the file went out are said together; the receive area no longer
    // names the whole file as sent, and both say the same count.
    const QString toast = f->widget<QLabel>("toastLabel")->text();
    // Captures the count, which differs from run to run; the anchor at the end lets the notice of
    // the lost port stand in front.
    const QRegularExpression cut(QStringLiteral("文件发送中断：已发送 (\\d+) / 4194304 字节$"));
    const QRegularExpressionMatch inToast = cut.match(toast);
    QVERIFY2(inToast.hasMatch(), qPrintable(toast));
    QVERIFY2(toast.contains(QStringLiteral("串口已断开，")), qPrintable(toast));
    const qint64 sent = inToast.captured(1).toLongLong();
    QVERIFY(sent > 0 && sent < 4194304);
    w->flushPendingFrames();
    QCOMPARE(w->frameCache().size(), 1);
    const QString line =
        QStringLiteral("[文件] big.bin（文件发送中断：已发送 %1 / 4194304 字节）").arg(sent);
    QCOMPARE(QString::fromUtf8(w->frameCache().dataAt(0)), line);
    const QString view = f->widget<QPlainTextEdit>("recvPlainTextEdit")->toPlainText();
    QVERIFY2(view.endsWith(" 发: " + line), qPrintable(view.right(200)));
    // A new file can be sent once a port is open again; nothing is left of the old one.
    DialogSeam::answerNextOpenFileName(path);
    QVERIFY(chooseFromSendBoxMenu({"发送文件…"}));
    // The refusal names the closed port rather than a file still being sent, so the ended transfer
    // no longer blocks a new one.
    QCOMPARE(f->widget<QLabel>("toastLabel")->text(), QStringLiteral("串口未打开"));
    DialogSeam::answerNextOpenFileName(QString());
}

void TestSendArea::closingMidFileSaysHowMuchWentOut()
{
    // The session ends the send itself here (as when the port list shows the port gone before
    // the worker noticed): the count is what had been reported going out.
    const QString path = writeFile(QStringLiteral("big.bin"), QByteArray(4 * 1024 * 1024, 'q'));
    QVERIFY(!path.isEmpty());
    openPort();
    DialogSeam::answerNextOpenFileName(path);
    QVERIFY(chooseFromSendBoxMenu({"发送文件…"}));
    auto *count = f->widget<QLabel>("sendCount");
    QTRY_VERIFY_WITH_TIMEOUT(count->text().toLongLong() > 0, 5000);
    QTest::mouseClick(f->widget<QPushButton>("openCloseComBtn"), Qt::LeftButton);
    // Checked without waiting: closing by the button takes effect within the click, unlike the
    // hang-up, which has to be noticed first.
    QVERIFY(!w->portOpen);
    QTRY_VERIFY_WITH_TIMEOUT(!w->findChild<QProgressDialog *>(), 5000);
    w->flushPendingFrames();
    const QString said =
        QStringLiteral("文件发送中断：已发送 %1 / 4194304 字节").arg(count->text());
    // Nobody reads the device here, so the counter is the reference: toast and frame must name the
    // number it shows.
    QCOMPARE(f->widget<QLabel>("toastLabel")->text(), said);
    QCOMPARE(QString::fromUtf8(w->frameCache().dataAt(0)),
             QStringLiteral("[文件] big.bin（%1）").arg(said));
}

QTEST_MAIN(TestSendArea)
#include "testsendarea.moc"
