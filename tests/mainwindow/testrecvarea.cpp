/*
 * Drives a main window by key presses, mouse clicks and menu actions and compares what the receive
 * area, its labels and the saved files then hold. Before a test, init() builds a pseudo-terminal
 * pair, a window fixture that lists its slave end as the one port, and the window itself;
 * cleanup() takes them down in reverse. Most tests hand frames straight to the window through
 * receive(), while the raw save test opens the port and sends its bytes through the pair. File
 * dialogs are answered through DialogSeam, and the answer has to be set before the action that
 * opens the dialog is triggered.
 */
#include "common/frametime.h"
#include "common/ptypair.h"
#include "mainwindow/mainwindowfixture.h"
#include "receiveui/recvfindbar.h"
#include "receiveui/recvtextedit.h"
#include "ui/dialogseam.h"

#include <QtTest>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollBar>

namespace {
// Drops debug lines and prints the rest to stderr. While it is installed it stands in for the
// handler of QTest, so messages do not go through the test log.
void quiet(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    if (type != QtDebugMsg)
        fprintf(stderr, "%s\n", qPrintable(msg));
}
} // namespace

// The receive area's menu, find bar, saves and keys, through the real window.
class TestRecvArea : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void menuOffersItsEntriesWithTheirKeys();
    void ctrlLClearsCtrlFOpensTheFindBar();
    void findBarStepsThroughMatches();
    void findRunsAcrossTheHiddenPiecesOfALongLine();
    void findFollowsNewText();
    void rawSaveIsByteExact();
    void shownTextSave();
    void saveFailureIsReported();

private:
    void receive(const QByteArray &data);
    QString typeInFindBar(const QString &text);
    QString findCount() const;

    // Declared before f, so that it is destroyed after the fixture even if cleanup() did not run.
    // The window may still hold the slave end open until then.
    std::unique_ptr<PtyPair> pty;
    std::unique_ptr<MainWindowFixture> f;
    // Borrowed, like area below. Both are set again by init() and must not be used once cleanup()
    // has reset f.
    MainWindow *w = nullptr;
    RecvTextEdit *area = nullptr;
    QtMessageHandler previousHandler = nullptr;
};

void TestRecvArea::init()
{
    previousHandler = qInstallMessageHandler(quiet);
    // The pair comes first because the fixture's port list needs the slave path.
    pty = std::make_unique<PtyPair>();
    QVERIFY(pty->isValid());
    f = std::make_unique<MainWindowFixture>(QList<PortEntry>{{pty->slavePath(), "x"}});
    w = f->createWindow();
    area = f->widget<RecvTextEdit>("recvPlainTextEdit");
    // Focus and visibility checks in the tests need a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(w));
}

void TestRecvArea::cleanup()
{
    f.reset();
    pty.reset();
    qInstallMessageHandler(previousHandler);
}

void TestRecvArea::receive(const QByteArray &data)
{
    // The frame carries a fixed time stamp, so the shown text does not depend on the clock. The
    // flush puts it in view before this returns, and callers can check at once.
    w->handleNewRecvFrame(receivedAt(QStringLiteral("12:00:00.000"), data));
    w->flushPendingFrames();
}

QString TestRecvArea::typeInFindBar(const QString &text)
{
    auto *line = f->widget<QLineEdit>("findLineEdit");
    // With the old text selected, the first typed key replaces it. A second call therefore
    // searches for the new text alone, not for both strung together.
    line->selectAll();
    QTest::keyClicks(line, text);
    return findCount();
}

QString TestRecvArea::findCount() const
{
    return f->widget<QLabel>("findCountLabel")->text();
}

void TestRecvArea::menuOffersItsEntriesWithTheirKeys()
{
    // Emitting the signal opens the menu without a native right click, whose delivery differs
    // between platforms.
    emit area->customContextMenuRequested(QPoint(5, 5));
    auto *menu = w->findChild<QMenu *>(QStringLiteral("recvAreaMenu"));
    QVERIFY(menu && menu->isVisible());
    QStringList entries;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        // Builds "text shortcut" strings, so that one comparison covers the order, the wording and
        // the keys of the entries.
        entries << action->text();
        if (!action->shortcut().isEmpty())
            entries.last() += " " + action->shortcut().toString();
    }
    QCOMPARE(entries, QStringList({"复制 Ctrl+C", "全选 Ctrl+A", "查找… Ctrl+F", "波形显示… Ctrl+G",
                                   "保存显示内容…", "保存原始数据…", "清空接收 Ctrl+L"}));
    // Nothing selected: nothing to copy.
    QVERIFY(!menu->actions().first()->isEnabled());
    menu->close();
    QVERIFY(f->widget<QPushButton>("recvClearBtn")->toolTip().contains("Ctrl+L"));
}

void TestRecvArea::ctrlLClearsCtrlFOpensTheFindBar()
{
    receive("hello\r\n");
    QVERIFY(!area->shownText().isEmpty());
    // The counter counts bytes, not shown characters: five letters plus CR and LF make 7.
    QCOMPARE(f->widget<QLabel>("recvCount")->text(), QStringLiteral("7"));

    // From the send box: the keys are the window's.
    auto *sendBox = f->widget<QPlainTextEdit>("sendPlainTextEdit");
    sendBox->setFocus();
    QTest::keyClick(sendBox, Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(area->shownText(), QString());
    QCOMPARE(f->widget<QLabel>("recvCount")->text(), QStringLiteral("0"));

    auto *bar = w->findChild<RecvFindBar *>();
    QVERIFY(bar && !bar->isVisible());
    QTest::keyClick(sendBox, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(bar->isVisible());
    // Focus may arrive a little later through the event loop, hence the retry.
    QTRY_VERIFY(f->widget<QLineEdit>("findLineEdit")->hasFocus());
    // Over the receive area's top right, inside it.
    const QRect inArea = QRect(bar->mapTo(area, QPoint(0, 0)), bar->size());
    QVERIFY2(area->rect().contains(inArea), "inside the receive area");
    QVERIFY(inArea.right() > area->width() / 2 && inArea.top() < area->height() / 4);

    QTest::keyClick(f->widget<QLineEdit>("findLineEdit"), Qt::Key_Escape);
    QVERIFY(!bar->isVisible());
}

void TestRecvArea::findBarStepsThroughMatches()
{
    receive("Temp=21 ok\r\n");
    receive("temp=22 ok\r\n");
    receive("TEMP=23 fail\r\n");
    QTest::keyClick(area, Qt::Key_F, Qt::ControlModifier);

    // The label reads "current/total". Matching ignores case at first, so all three spellings
    // count.
    QCOMPARE(typeInFindBar("temp"), QStringLiteral("1/3"));
    QCOMPARE(area->textCursor().selectedText(), QStringLiteral("Temp"));
    QCOMPARE(area->extraSelections().size(), 3);

    auto *line = f->widget<QLineEdit>("findLineEdit");
    QTest::keyClick(line, Qt::Key_Return);
    QCOMPARE(findCount(), QStringLiteral("2/3"));
    QCOMPARE(area->textCursor().selectedText(), QStringLiteral("temp"));
    // Two steps back from 2/3: the first lands on 1/3, the second wraps round to 3/3. The button
    // below then wraps the other way, from 3/3 to 1/3.
    QTest::keyClick(line, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClick(line, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(findCount(), QStringLiteral("3/3"));
    QCOMPARE(area->textCursor().selectedText(), QStringLiteral("TEMP"));
    QTest::mouseClick(f->widget<QPushButton>("findNextBtn"), Qt::LeftButton);
    QCOMPARE(findCount(), QStringLiteral("1/3"));

    // Case counts: only the lower-case one.
    QTest::mouseClick(f->widget<QCheckBox>("findCaseCheckBox"), Qt::LeftButton);
    QCOMPARE(findCount(), QStringLiteral("1/1"));
    QCOMPARE(area->textCursor().selectedText(), QStringLiteral("temp"));

    QCOMPARE(typeInFindBar("nothing"), QStringLiteral("0/0"));
    QCOMPARE(area->extraSelections().size(), 0);

    // The case box is still ticked here. The third line ends in "fail", so "ok" is found twice.
    QCOMPARE(typeInFindBar("ok"), QStringLiteral("1/2"));
    QTest::mouseClick(f->widget<QPushButton>("findCloseBtn"), Qt::LeftButton);
    QVERIFY(area->extraSelections().isEmpty());
}

void TestRecvArea::findRunsAcrossTheHiddenPiecesOfALongLine()
{
    // A line longer than a piece of a paragraph, with the needle around every 1000th character.
    QByteArray line;
    // The needle "aXYZa" needs an 'a' after the Z. The last of the 20 groups ends the line without
    // one, which leaves 19 matches, the first starting at offset 996.
    for (int i = 0; i < 20; ++i)
        line += QByteArray(997, 'a') + "XYZ";
    receive(line);
    // The search starts at the top of the view.
    area->verticalScrollBar()->setValue(0);
    QTest::keyClick(area, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(typeInFindBar("aXYZa"), QStringLiteral("1/19"));
    auto *lineEdit = f->widget<QLineEdit>("findLineEdit");
    // The bar already stands on match 1, so 18 Returns lead to match 19.
    for (int i = 1; i < 19; ++i) {
        QTest::keyClick(lineEdit, Qt::Key_Return);
        const QTextCursor selection = area->textCursor();
        // The selection is read through the area and not with selectedText(), which would put a
        // paragraph separator inside a match that lies across two pieces.
        QCOMPARE(area->textBetween(selection.selectionStart(), selection.selectionEnd()),
                 QStringLiteral("aXYZa"));
    }
    QCOMPARE(findCount(), QStringLiteral("19/19"));
}

void TestRecvArea::findFollowsNewText()
{
    receive("ok 1\r\n");
    QTest::keyClick(area, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(typeInFindBar("ok"), QStringLiteral("1/1"));
    receive("ok 2\r\n");
    // The recount follows through the event loop. The total grows to 2 while the current match
    // stays the first.
    QTRY_COMPARE(findCount(), QStringLiteral("1/2"));
    QTest::mouseClick(f->widget<QPushButton>("recvClearBtn"), Qt::LeftButton);
    QTRY_COMPARE(findCount(), QStringLiteral("0/0"));
}

void TestRecvArea::rawSaveIsByteExact()
{
    QTest::mouseClick(f->widget<QPushButton>("openCloseComBtn"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(w->portOpen, 5000);
    // Every byte value, at random, in writes of random sizes; a frame sent in between.
    QByteArray stream(300 * 1024, Qt::Uninitialized);
    // The fixed seed gives the same stream on every run, so a failure can be repeated.
    QRandomGenerator random(16);
    for (char &c : stream)
        c = char(random.bounded(256));
    // bounded(8192) yields 0 to 8191, so a write has 1 to 8192 bytes, cut to what is left at the
    // end.
    for (int at = 0; at < stream.size();) {
        const int size = qMin(stream.size() - at, 1 + int(random.bounded(8192)));
        QVERIFY(pty->write(stream.mid(at, size)));
        at += size;
        // True for exactly one write, the one that takes the position past the middle (153600).
        // The sent frame must not turn up in the raw file.
        if (at > stream.size() / 2 && at - size <= stream.size() / 2) {
            f->widget<QPlainTextEdit>("sendPlainTextEdit")->setPlainText("PING");
            QTest::mouseClick(f->widget<QPushButton>("sendBtn"), Qt::LeftButton);
        }
    }
    QCOMPARE(pty->read(4), QByteArray("PING"));
    // The save comes after the counter has reached the full size; an earlier one would hold a part
    // of the stream.
    QTRY_COMPARE_WITH_TIMEOUT(f->widget<QLabel>("recvCount")->text(),
                              QString::number(stream.size()), 20000);

    const QString path = f->dir.filePath("raw.bin");
    DialogSeam::answerNextSaveFileName(path);
    w->findChild<QAction *>("saveRawDataAction")->trigger();
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // Hashes are compared so that a mismatch prints two short lines and not 300 KiB of bytes.
    QCOMPARE(QCryptographicHash::hash(saved.readAll(), QCryptographicHash::Sha256).toHex(),
             QCryptographicHash::hash(stream, QCryptographicHash::Sha256).toHex());
    QCOMPARE(f->widget<QLabel>("toastLabel")->text(), QStringLiteral("保存成功"));

    // Chosen no file: nothing happens.
    DialogSeam::answerNextSaveFileName(QString());
    // The earlier file goes first, otherwise exists() below could not tell a new save from the old
    // one.
    QVERIFY(saved.remove());
    w->findChild<QAction *>("saveRawDataAction")->trigger();
    QVERIFY(!saved.exists());
}

void TestRecvArea::shownTextSave()
{
    receive("温度 25℃\r\n");
    f->widget<QCheckBox>("recvHexCheckBox")->click();
    // The length is given because the data starts with a zero byte, at which a plain literal would
    // end.
    receive(QByteArray("\x00\xff", 2));
    const QString path = f->dir.filePath("shown.txt");
    DialogSeam::answerNextSaveFileName(path);
    w->findChild<QAction *>("saveShownTextAction")->trigger();
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(saved.readAll());
    QCOMPARE(text, area->shownText());
    // The first frame arrived in text mode and is expected as hex, since ticking the box redraws
    // it: the first character's UTF-8 bytes are e6 b8 a9. A blank follows each hex pair, the last
    // one too.
    QVERIFY2(text.contains("收: e6 b8 a9") && text.endsWith("收: 00 ff "), qPrintable(text));
}

void TestRecvArea::saveFailureIsReported()
{
    receive("x");
    // The folder "missing" is not created, so opening the file fails.
    DialogSeam::answerNextSaveFileName(f->dir.filePath("missing/raw.bin"));
    w->findChild<QAction *>("saveRawDataAction")->trigger();
    QCOMPARE(f->widget<QLabel>("toastLabel")->text(), QStringLiteral("保存失败"));
}

QTEST_MAIN(TestRecvArea)
#include "testrecvarea.moc"
