/*
 * GUI tests of the window that holds fifteen rows, each with its own text, Hex box, Send button
 * and message pop-up. They type into rows and click as a user would, then compare what arrives at
 * the far end of a pseudo-terminal, the receive area's frame cache, the send counter and the row's
 * message. Other tests cover where the message appears at two screen scales, and how rows travel
 * through the configuration: closing the window stores the filled rows, and a new main window
 * fills its rows from that store.
 */
#include "sendingui/multisendform.h"
#include "sendingui/multisenditemform.h"
#include "sendingtesthelpers.h"
#include "ui/popupmessageboxform.h"

#include <QCheckBox>
#include <QCursor>
#include <QtTest>

class TestMultiSend : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sendButtonChecksThenSends_data();
    void sendButtonChecksThenSends();
    void messageSitsNextToTheRow_data();
    void messageSitsNextToTheRow();
    void rowsAreStoredAtCloseAndRefilledFromTheTop();
    void moreThanFifteenStoredRows();
    void windowIsBuiltOnce();
};

void TestMultiSend::initTestCase()
{
    // The style sheet names images compiled into the widget library.
    Q_INIT_RESOURCE(resources);
}

namespace {
// Returns null unless the main window owns exactly one form, so a repeated call that built a
// second form would not go unnoticed.
MultiSendForm *showMultiSend(MainWindow *w)
{
    w->showMultiSendWindow();
    const auto forms = w->findChildren<MultiSendForm *>();
    return forms.size() == 1 ? forms.first() : nullptr;
}

// Finds a row's child by object name and type; the result is null if either does not match.
template<typename T>
T *part(MultiSendItemForm *row, const char *name)
{
    return row->findChild<T *>(QLatin1String(name));
}

PopUpMessageBoxForm *popUpOf(MultiSendItemForm *row)
{
    return row->findChild<PopUpMessageBoxForm *>();
}

QString popUpText(MultiSendItemForm *row)
{
    return popUpOf(row)->findChild<QLabel *>(QStringLiteral("messageLabel"))->text();
}

/** Fills a row as a user would: types the text, then ticks Hex if asked. */
void fillRow(MultiSendItemForm *row, const QString &text, bool hex)
{
    // keyClicks knows only ASCII keys; one key event can carry any text.
    QTest::sendKeyEvent(QTest::Click, part<QLineEdit>(row, "multiLineEdit"), Qt::Key_unknown, text,
                        Qt::NoModifier);
    // Ticking comes last because the tick itself checks the text already present and may open the
    // row's message, as messageSitsNextToTheRow() relies on.
    if (hex)
        part<QCheckBox>(row, "multiHexCheckBox")->click();
}

const QString invalidHex = QStringLiteral("输入内容不是有效的16进制数据");
} // namespace

void TestMultiSend::sendButtonChecksThenSends_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("hex");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QByteArray>("sent");
    // Empty means that the send must succeed. Rows with a message expect no bytes at all, so the
    // message alone decides which branch of the test runs.
    QTest::addColumn<QString>("message");
    QTest::newRow("hex row") << "01 0A FF" << true << true << QByteArray("\x01\x0a\xff") << "";
    QTest::newRow("one hex digit is a byte") << "A" << true << true << QByteArray("\x0a") << "";
    QTest::newRow("text row") << "abc" << false << true << QByteArray("abc") << "";
    QTest::newRow("text row as UTF-8") << "温度" << false << true << QString("温度").toUtf8() << "";
    // A row takes spaced pairs only; the text is refused and not re-spaced.
    QTest::newRow("hex without blanks") << "010AFF" << true << true << QByteArray() << invalidHex;
    QTest::newRow("bug: blanks only in a hex row")
        << "  " << true << true << QByteArray() << invalidHex;
    QTest::newRow("bug: signed piece") << "-1" << true << true << QByteArray() << invalidHex;
    QTest::newRow("bug: lone letter") << "G" << true << true << QByteArray() << invalidHex;
    QTest::newRow("empty row") << "" << false << true << QByteArray() << "输入框内容不能为空";
    // The closed port is reported before anything about the row itself.
    QTest::newRow("closed port, empty row") << "" << false << false << QByteArray() << "串口未打开";
    QTest::newRow("closed port, bad hex") << "zz" << true << false << QByteArray() << "串口未打开";
}

void TestMultiSend::sendButtonChecksThenSends()
{
    QFETCH(QString, text);
    QFETCH(bool, hex);
    QFETCH(bool, open);
    QFETCH(QByteArray, sent);
    QFETCH(QString, message);

    // Declared before the fixture and therefore destroyed after it, so the device outlives the
    // window that has it open.
    PtyPair pty;
    QVERIFY(pty.isValid());
    MainWindowFixture f({{pty.slavePath(), QStringLiteral("x")}});
    MainWindow *w = f.createWindow();
    if (open)
        QVERIFY(openPort(f));
    MultiSendForm *form = showMultiSend(w);
    QVERIFY(form);
    MultiSendItemForm *row = form->rows().at(4);
    fillRow(row, text, hex);
    // Filling a hex row with bad text may already have opened the message. Hiding it makes sure
    // that a message seen later comes from the Send click.
    popUpOf(row)->hide();
    // Later checks count from here, so frames already in the cache do not matter.
    const int framesBefore = w->frameCache().size();

    QTest::mouseClick(part<QPushButton>(row, "multiSendBtn"), Qt::LeftButton);
    if (message.isEmpty()) {
        QCOMPARE(deviceReads(pty, sent.size()), sent);
        QVERIFY(!popUpOf(row)->isVisible());
        // The receive area records the row's text as typed, not the converted bytes.
        w->flushPendingFrames();
        // Frames are appended, so the old size is the index of the new one. The flush above has to
        // come first, or the frame could still be pending.
        QCOMPARE(w->frameCache().size(), framesBefore + 1);
        QVERIFY(!w->frameCache().isReceived(framesBefore));
        QCOMPARE(w->frameCache().dataAt(framesBefore), text.toUtf8());
    } else {
        QVERIFY(popUpOf(row)->isVisible());
        QCOMPARE(popUpText(row), message);
        QCOMPARE(w->frameCache().size(), framesBefore);
    }
    // Whatever was expected has been read by now, so anything left would be surplus, and after a
    // refusal it would be a byte that should not have been sent.
    QCOMPARE(deviceReadsAll(pty), QByteArray());
    // The counter counts bytes, not characters or clicks: "01 0A FF" adds 3, the two characters 温度
    // add 6, and a refused row leaves 0.
    QCOMPARE(shownSendCount(f), QString::number(sent.size()));
    // Whatever happened, the row keeps its text.
    QCOMPARE(part<QLineEdit>(row, "multiLineEdit")->text(), text);
}

void TestMultiSend::messageSitsNextToTheRow_data()
{
    QTest::addColumn<qreal>("dpi");
    QTest::newRow("scale 1.0") << qreal(96);
    // 275 x 1.25 = 343.75 and 30 x 1.25 = 37.5: subtracted unrounded, then truncated.
    QTest::newRow("scale 1.25") << qreal(120);
}

void TestMultiSend::messageSitsNextToTheRow()
{
    QFETCH(qreal, dpi);
    MainWindowFixture f;
    DpiOverride scale(dpi);
    MainWindow *w = f.createWindow();
    const float s = w->scaleFactor;
    MultiSendForm *form = showMultiSend(w);
    // Sizes are truncated after scaling: at 1.25, 470 x 350 becomes 587.5 x 437.5 and so 587 x
    // 437.
    QCOMPARE(form->size(), QSize(int(470 * s), int(350 * s)));
    MultiSendItemForm *row = form->rows().at(2);
    QCOMPARE(part<QPushButton>(row, "multiSendBtn")->size(), QSize(int(75 * s), int(28 * s)));
    // The row height stays 51 at both scales, unlike the button size checked above.
    QCOMPARE(row->height(), 51);
    // The offscreen platform puts a window's first showing 2 px off, for a frame it then drops.
    popUpOf(row)->show();
    popUpOf(row)->hide();

    // Before any Send click the Send button stands in for the pointer.
    fillRow(row, QStringLiteral("zz"), true);
    QVERIFY(popUpOf(row)->isVisible());
    QCOMPARE(popUpText(row), invalidHex);
    QCOMPARE(part<QLineEdit>(row, "multiLineEdit")->text(), QStringLiteral("zz"));
    auto *button = part<QPushButton>(row, "multiSendBtn");
    // The pop-up is a top-level window placed in screen coordinates, so the button's centre must
    // be mapped to those first.
    const QPoint centre = button->mapToGlobal(button->rect().center());
    QCOMPARE(popUpOf(row)->pos(),
             QPoint(int(float(centre.x()) - 275 * s), int(float(centre.y()) - 30 * s)));
    popUpOf(row)->hide();

    // After a Send click the message follows the pointer as it was at that click.
    QCursor::setPos(1001, 603);
    QTest::mouseClick(button, Qt::LeftButton);
    // The port was never opened in this test, and that is reported ahead of the bad hex text still
    // in the row.
    QCOMPARE(popUpText(row), QStringLiteral("串口未打开"));
    // At scale 1.25 this is 1001 - 343.75 = 657.25 and 603 - 37.5 = 565.5, so (657, 565); at scale
    // 1.0 it is (726, 573).
    const QPoint expected(int(1001 - 275 * s), int(603 - 30 * s));
    QCOMPARE(popUpOf(row)->pos(), expected);
    popUpOf(row)->hide();
    // The pointer moves away, then Hex is unticked and ticked again so that "zz" is checked once
    // more. The message must stay at the place remembered from the Send click and not follow the
    // pointer to (10, 10).
    QCursor::setPos(10, 10);
    part<QCheckBox>(row, "multiHexCheckBox")->click();
    part<QCheckBox>(row, "multiHexCheckBox")->click();
    QCOMPARE(popUpOf(row)->pos(), expected);
}

void TestMultiSend::rowsAreStoredAtCloseAndRefilledFromTheTop()
{
    MainWindowFixture f;
    MainWindow *w = f.createWindow();
    MultiSendForm *form = showMultiSend(w);
    fillRow(form->rows().at(0), QStringLiteral("first"), false);
    fillRow(form->rows().at(2), QStringLiteral("01 02"), true);
    // Stored as it stands, even though it is not valid hexadecimal text.
    fillRow(form->rows().at(5), QStringLiteral("zz"), true);
    fillRow(form->rows().at(7), QStringLiteral("gone"), false);
    // This row is typed into and then emptied again, so it must leave no entry in the store.
    auto *line7 = part<QLineEdit>(form->rows().at(7), "multiLineEdit");
    QTest::keyClick(line7, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(line7, Qt::Key_Backspace);
    // Closing the form is what writes the rows, so the file may be read only after this.
    QVERIFY(form->close());
    QVERIFY(!form->isVisible());

    // Gaps are closed on storing: rows 0, 2 and 5 become entries 0, 1 and 2, in the same order.
    const QList<MultiSendCfg> expected{{QStringLiteral("first"), false},
                                       {QStringLiteral("01 02"), true},
                                       {QStringLiteral("zz"), true}};
    QCOMPARE(MyConfigure(f.config->filePath()).multiSend, expected);

    // Both pointers are fetched again, since the checks below concern the window that restart()
    // returns and the form it builds.
    w = restart(f);
    form = showMultiSend(w);
    for (int i = 0; i < MultiSendForm::ROW_COUNT; ++i) {
        MultiSendItemForm *row = form->rows().at(i);
        // Past the three stored entries, a default-built MultiSendCfg supplies what an unused row
        // must show.
        const MultiSendCfg want = i < expected.size() ? expected.at(i) : MultiSendCfg();
        QCOMPARE(part<QLineEdit>(row, "multiLineEdit")->text(), want.str);
        QCOMPARE(part<QCheckBox>(row, "multiHexCheckBox")->isChecked(), want.hex);
        QCOMPARE(part<QLabel>(row, "multiSeqLabel")->text(), QString::number(i));
    }
}

void TestMultiSend::moreThanFifteenStoredRows()
{
    // Only a file edited by hand can hold more rows than the window has.
    MainWindowFixture f;
    QList<MultiSendCfg> many;
    for (int i = 0; i < 17; ++i)
        many.append({QStringLiteral("row %1").arg(i), false});
    // Stored before the window is built, so the form finds all 17 entries when it fills its rows.
    f.config->saveMultiSendConfig(many);
    MainWindow *w = f.createWindow();
    MultiSendForm *form = showMultiSend(w);
    QCOMPARE(form->rows().size(), 15);
    QCOMPARE(part<QLineEdit>(form->rows().last(), "multiLineEdit")->text(),
             QStringLiteral("row 14"));
    QVERIFY(form->close());
    // Closing writes back only the rows the form has, so entries 15 and 16 are gone from the
    // configuration afterwards.
    QCOMPARE(f.config->multiSend, many.mid(0, 15));
}

void TestMultiSend::windowIsBuiltOnce()
{
    MainWindowFixture f;
    MainWindow *w = f.createWindow();
    MultiSendForm *form = showMultiSend(w);
    QVERIFY(form->windowFlags().testFlag(Qt::Window));
    QCOMPARE(form->windowTitle(), QStringLiteral("多窗口发送"));
    fillRow(form->rows().at(3), QStringLiteral("kept"), false);
    QVERIFY(form->close());
    QCOMPARE(showMultiSend(w), form);
    QVERIFY(form->isVisible());
    // The text is still in row 3. A refill from the store would have moved this only entry up to
    // row 0, so closing must have merely hidden the form.
    QCOMPARE(part<QLineEdit>(form->rows().at(3), "multiLineEdit")->text(), QStringLiteral("kept"));
}

QTEST_MAIN(TestMultiSend)
#include "testmultisend.moc"
