/*
 * Plays the serial device through a pseudo-terminal and checks which bytes the main window sends
 * back by itself. Rules enter either from the configuration file or from the rule dialog, whose
 * close checks them, puts them in force and stores them. A frame written to the terminal passes
 * through the window's receive path, and the reply is then looked for at the device, in the
 * sent-byte counter and in the frame cache. The window, the dialog and the file share one rule
 * list, so tests compare both the list in memory and a fresh read of the file. An answer for a
 * warning box must be queued before the step that raises it.
 */
#include "common/connectwarnings.h"
#include "sending/hexconvert.h"
#include "sendingui/multisendform.h"
#include "sendingui/sendautoreplyform.h"
#include "sendingui/sendautoreplyitemform.h"
#include "sendingtesthelpers.h"
#include "ui/dialogseam.h"

#include <QCheckBox>
#include <QPointer>
#include <QtTest>

class TestAutoReply : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void storedRulesAnswerTheDevice_data();
    void storedRulesAnswerTheDevice();
    void dialogRulesActAfterCloseAndSurviveRestart();
    void closeIsRefusedWhileARuleIsIncomplete_data();
    void closeIsRefusedWhileARuleIsIncomplete();
    void ruleWidgetsFlagMistakesAsTheyHappen();
    void removingEveryRuleThenAdding();
    void dialogIsBuiltOnce();
    void formsConnectEveryNamedSlot();
};

namespace {
// The rule is switched on, so it equals what a close of the dialog stores for the same texts.
AutoReplyCfg rule(const QString &includeStr, const QString &sendStr, bool hex = false)
{
    AutoReplyCfg r;
    r.enable = true;
    r.includeStr = includeStr;
    r.sendStr = sendStr;
    r.hexSend = hex;
    return r;
}

// Opens the dialog by the window's own slot, then searches the window's children for it. The
// result is null for no form and also for more than one, so a second dialog built by mistake shows
// up here.
SendAutoReplyForm *showDialog(MainWindow *w)
{
    w->on_showAutoReplyDialog();
    const auto forms = w->findChildren<SendAutoReplyForm *>();
    return forms.size() == 1 ? forms.first() : nullptr;
}

// Looks a child up by object name and type. A renamed widget or a wrong T gives null, which the
// callers use without a check.
template<typename T>
T *part(SendAutoReplyItemForm *item, const char *name)
{
    return item->findChild<T *>(QLatin1String(name));
}

/** Fills a rule widget as a user would: Enable, condition, Hex, reply. */
void fillRule(SendAutoReplyItemForm *item, bool enable, const QString &condition,
              const QString &reply, bool hex)
{
    // A click toggles, so the item must start with Enable and Hex both unticked.
    if (enable)
        part<QCheckBox>(item, "autoReplyEnableCheckBox")->click();
    typeAndFinish(part<QLineEdit>(item, "autoReplyRecvLineEdit"), condition);
    // Hex comes before the reply, so that Return ends the reply's editing with the hex check in
    // force. A bad reply then raises the warning box, and the caller must have queued an answer.
    if (hex)
        part<QCheckBox>(item, "autoReplyHexCheckBox")->click();
    typeAndFinish(part<QLineEdit>(item, "autoReplySendLineEdit"), reply);
}

void tickAutoReply(MainWindowFixture &f)
{
    auto *box = f.widget<QCheckBox>("autoReplyCheckBox");
    // A click on a ticked box would switch replies off, so a box that is already ticked is left
    // alone.
    if (!box->isChecked())
        box->click();
}

QPushButton *addButton(SendAutoReplyForm *form)
{
    // The button is found by its caption, so this text has to change together with the one in the
    // form.
    for (QPushButton *b : form->findChildren<QPushButton *>()) {
        if (b->text() == QStringLiteral("增加新的单元"))
            return b;
    }
    return nullptr;
}

const QString emptyCondition = QStringLiteral("判断条件不能为空");
const QString invalidHex = QStringLiteral("输入内容不是有效的16进制数据");
} // namespace

void TestAutoReply::initTestCase()
{
    // The style sheet names images compiled into the widget library.
    Q_INIT_RESOURCE(resources);
    // QSignalSpy keeps signal arguments as QVariant, so the list type has to be registered before
    // a spy watches sendAutoReplyData.
    qRegisterMetaType<QList<AutoReplyCfg>>();
}

// An empty reply column means that the device must receive nothing and that the cache holds the
// received frame alone.
void TestAutoReply::storedRulesAnswerTheDevice_data()
{
    QTest::addColumn<QList<AutoReplyCfg>>("rules");
    QTest::addColumn<bool>("switchedOn");
    QTest::addColumn<bool>("recvHex");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("shownReply");

    // The condition may stand anywhere in the frame: "ping" is found between the dots.
    QTest::newRow("text rule") << QList<AutoReplyCfg>{rule("ping", "pong")} << true << false
                               << QByteArray("..ping..") << QByteArray("pong") << "pong";
    // Three bytes leave the port, while the receive area keeps the eight characters as typed.
    QTest::newRow("hex rule") << QList<AutoReplyCfg>{rule("go", "01 02 03", true)} << true << false
                              << QByteArray("go") << QByteArray("\x01\x02\x03") << "01 02 03";
    QTest::newRow("one hex digit") << QList<AutoReplyCfg>{rule("go", "A", true)} << true << false
                                   << QByteArray("go") << QByteArray("\x0a") << "A";
    // The first rule in the list wins, not the earliest match in the frame.
    QTest::newRow("list order decides")
        << QList<AutoReplyCfg>{rule("b", "X"), rule("a", "Y")} << true << false << QByteArray("abc")
        << QByteArray("X") << "X";
    // In this mode the condition is compared with the frame's hex text: the bytes 0x1f 0x0a read
    // "1f 0a".
    QTest::newRow("hex receive mode") << QList<AutoReplyCfg>{rule("1f 0a", "ok")} << true << true
                                      << QByteArray("\x1f\x0a") << QByteArray("ok") << "ok";
    QTest::newRow("hex receive mode is lower case")
        << QList<AutoReplyCfg>{rule("1F 0A", "no")} << true << true << QByteArray("\x1f\x0a")
        << QByteArray() << "";
    // Replies are sent frames; matching them again would answer forever.
    QTest::newRow("reply holding its own condition")
        << QList<AutoReplyCfg>{rule("a", "aaa")} << true << false << QByteArray("a")
        << QByteArray("aaa") << "aaa";
    // The rule itself is enabled; what stays off is the window's own check box.
    QTest::newRow("switched off") << QList<AutoReplyCfg>{rule("ping", "pong")} << false << false
                                  << QByteArray("ping") << QByteArray() << "";
}

void TestAutoReply::storedRulesAnswerTheDevice()
{
    QFETCH(QList<AutoReplyCfg>, rules);
    QFETCH(bool, switchedOn);
    QFETCH(bool, recvHex);
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, reply);
    QFETCH(QString, shownReply);

    PtyPair pty;
    QVERIFY(pty.isValid());
    MainWindowFixture f({{pty.slavePath(), QStringLiteral("x")}});
    // Stored rules act from the start, without the dialog ever being opened.
    f.config->saveAutoReplyConfig(rules);
    MainWindow *w = f.createWindow();
    // The receive mode is set before the port opens, so the first frame is already matched as hex
    // text.
    if (recvHex)
        f.widget<QCheckBox>("recvHexCheckBox")->click();
    if (switchedOn)
        tickAutoReply(f);
    QVERIFY(openPort(f));

    QVERIFY(pty.write(frame));
    QVERIFY(waitReceivedTotal(f, frame.size()));
    // Reading stops at the expected size, so a surplus reply is caught only by the quiet read
    // after it. For an empty reply this call asks for 0 bytes and returns at once, and the quiet
    // read alone proves the silence.
    QCOMPARE(deviceReads(pty, reply.size()), reply);
    QCOMPARE(deviceReadsAll(pty), QByteArray());
    // The counter counts bytes on the wire: 3 for "01 02 03" sent as hex.
    QCOMPARE(shownSendCount(f), QString::number(reply.size()));
    // The receive area shows the frame, then the reply as typed.
    const FrameCache &cache = w->frameCache();
    QVERIFY(cache.size() >= 1);
    QVERIFY(cache.isReceived(0));
    QCOMPARE(cache.size(), reply.isEmpty() ? 1 : 2);
    if (!reply.isEmpty()) {
        QVERIFY(!cache.isReceived(1));
        QCOMPARE(cache.dataAt(1), shownReply.toUtf8());
    }
}

void TestAutoReply::dialogRulesActAfterCloseAndSurviveRestart()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    MainWindowFixture f({{pty.slavePath(), QStringLiteral("x")}});
    MainWindow *w = f.createWindow();
    SendAutoReplyForm *dialog = showDialog(w);
    QVERIFY(dialog);
    QCOMPARE(dialog->items().size(), 2);
    // The rule for "b" stands before the one for "a", so a frame holding both letters tells list
    // order from frame order.
    fillRule(dialog->items().at(0), true, QStringLiteral("b"), QStringLiteral("X"), false);
    // As hex this is the letter Y and a carriage return, read back below as "Y\r".
    fillRule(dialog->items().at(1), true, QStringLiteral("a"), QStringLiteral("59 0D"), true);
    addButton(dialog)->click();
    // Incomplete but switched off: neither blocks the close nor is stored.
    DialogSeam::answerNextWarning(QMessageBox::Ok);
    fillRule(dialog->items().at(2), false, QString(), QStringLiteral("1F0A"), true);
    tickAutoReply(f);
    QVERIFY(openPort(f));

    // Edits do not act before the close.
    QVERIFY(pty.write("abc"));
    QVERIFY(waitReceivedTotal(f, 3));
    QCOMPARE(deviceReadsAll(pty), QByteArray());

    QVERIFY(dialog->close());
    QVERIFY(pty.write("abc"));
    QCOMPARE(deviceReads(pty, 1), QByteArray("X"));
    // The count runs over the whole session: 3 bytes before the close and 3 after it. Waiting for
    // 6 makes sure "abc" is fully counted before the lone "a" is written.
    QVERIFY(waitReceivedTotal(f, 6));
    QVERIFY(pty.write("a"));
    QCOMPARE(deviceReads(pty, 2), QByteArray("Y\r"));
    const QList<AutoReplyCfg> expected{rule("b", "X"), rule("a", "59 0D", true)};
    // A new MyConfigure reads the file again, so this proves what was stored and not just what is
    // in memory.
    QCOMPARE(MyConfigure(f.config->filePath()).autoReply, expected);

    // Within the run the switched-off rule stays in the dialog.
    QCOMPARE(showDialog(w)->items().size(), 3);
    // hide() sends no close event, so the rules are not checked and stored a second time.
    dialog->hide();

    // The restart destroys the old window and the dialog it owns, so both pointers must be fetched
    // anew.
    w = restart(f);
    dialog = showDialog(w);
    QCOMPARE(dialog->items().size(), 2);
    for (int i = 0; i < 2; ++i)
        QCOMPARE(dialog->items().at(i)->rule(), expected.at(i));
    tickAutoReply(f);
    QVERIFY(openPort(f));
    // The dialog has not been closed in this run, so the answer comes from the rules read from the
    // file.
    QVERIFY(pty.write("xbx"));
    QCOMPARE(deviceReads(pty, 1), QByteArray("X"));
}

// Each row is entered with Hex ticked. conditionInfo is the text expected beside the condition
// after the refused close; it stays empty when the reply is at fault.
void TestAutoReply::closeIsRefusedWhileARuleIsIncomplete_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("conditionInfo");
    // "01" is a valid hex reply, which leaves the condition as the one mistake.
    QTest::newRow("empty condition") << ""
                                     << "01" << emptyCondition;
    QTest::newRow("hex reply without blanks") << "a"
                                              << "1F0A"
                                              << "";
    QTest::newRow("bug: hex reply of blanks") << "a"
                                              << "   "
                                              << "";
}

void TestAutoReply::closeIsRefusedWhileARuleIsIncomplete()
{
    QFETCH(QString, condition);
    QFETCH(QString, reply);
    QFETCH(QString, conditionInfo);

    MainWindowFixture f;
    const QList<AutoReplyCfg> stored{rule("keep", "K")};
    f.config->saveAutoReplyConfig(stored);
    MainWindow *w = f.createWindow();
    SendAutoReplyForm *dialog = showDialog(w);
    addButton(dialog)->click();
    SendAutoReplyItemForm *added = dialog->items().at(1);
    // The answer has to be waiting before fillRule presses Return on the reply. A valid reply such
    // as "01" raises no box, so none is queued for it.
    if (!isHexValid(reply))
        DialogSeam::answerNextWarning(QMessageBox::Ok);
    fillRule(added, true, condition, reply, true);
    // Typing may already have set this label. Clearing it shows that the text checked below was
    // written by the close.
    part<QLabel>(added, "includeStrErrorInfo")->clear();

    QSignalSpy emitted(dialog, &SendAutoReplyForm::sendAutoReplyData);
    QVERIFY(emitted.isValid());
    // QWidget::close() returns false when the close event is ignored, which is how the dialog
    // refuses.
    QVERIFY(!dialog->close());
    QVERIFY(dialog->isVisible());
    QCOMPARE(part<QLabel>(added, "includeStrErrorInfo")->text(), conditionInfo);
    QCOMPARE(emitted.count(), 0);
    // A refused close must leave both the list in memory and the file as they were.
    QCOMPARE(f.config->autoReply, stored);
    QCOMPARE(MyConfigure(f.config->filePath()).autoReply, stored);

    // Switching the rule off lets the dialog close; the rule is then dropped.
    part<QCheckBox>(added, "autoReplyEnableCheckBox")->click();
    QVERIFY(dialog->close());
    QCOMPARE(emitted.count(), 1);
    // The first argument of the one emission holds just the "keep" rule, because the switched-off
    // one was filtered out.
    QCOMPARE(emitted.at(0).at(0).value<QList<AutoReplyCfg>>(), stored);
    QCOMPARE(MyConfigure(f.config->filePath()).autoReply, stored);
}

// The steps build on each other: the label texts depend on what earlier steps typed and ticked, so
// their order matters.
void TestAutoReply::ruleWidgetsFlagMistakesAsTheyHappen()
{
    MainWindowFixture f;
    MainWindow *w = f.createWindow();
    SendAutoReplyForm *dialog = showDialog(w);
    SendAutoReplyItemForm *item = dialog->items().at(0);
    auto *conditionInfo = part<QLabel>(item, "includeStrErrorInfo");
    auto *replyInfo = part<QLabel>(item, "errorInfoLabel");
    auto *hexBox = part<QCheckBox>(item, "autoReplyHexCheckBox");
    auto *replyLine = part<QLineEdit>(item, "autoReplySendLineEdit");
    auto *conditionLine = part<QLineEdit>(item, "autoReplyRecvLineEdit");

    // An empty condition is flagged when its editing ends, even on a rule that is off.
    QTest::keyClick(conditionLine, Qt::Key_Return);
    QCOMPARE(conditionInfo->text(), emptyCondition);
    typeAndFinish(conditionLine, QStringLiteral("c"));
    QCOMPARE(conditionInfo->text(), QString());

    // Hex ticked before any reply is not flagged.
    hexBox->click();
    QCOMPARE(replyInfo->text(), QString());
    // A rejected reply asks the warning box, then shows the text beside Hex.
    const int warningsBefore = DialogSeam::warningCount();
    DialogSeam::answerNextWarning(QMessageBox::Ok);
    typeAndFinish(replyLine, QStringLiteral("zz"));
    QCOMPARE(DialogSeam::warningCount(), warningsBefore + 1);
    QCOMPARE(replyInfo->text(), invalidHex);
    // With Hex off any text is a valid reply, so the message goes; ticking Hex again checks the
    // unchanged "zz" and brings it back.
    hexBox->click();
    QCOMPARE(replyInfo->text(), QString());
    hexBox->click();
    QCOMPARE(replyInfo->text(), invalidHex);
    // The Hex box never rewrites the reply.
    QCOMPARE(replyLine->text(), QStringLiteral("zz"));

    // Any change re-checks the whole column: the first enabled rule without a condition says so.
    SendAutoReplyItemForm *second = dialog->items().at(1);
    part<QCheckBox>(second, "autoReplyEnableCheckBox")->click();
    // Removes what the Enable click may have written, so that the text can only return through the
    // change made on the first rule.
    part<QLabel>(second, "includeStrErrorInfo")->clear();
    hexBox->click();
    QCOMPARE(part<QLabel>(second, "includeStrErrorInfo")->text(), emptyCondition);
}

void TestAutoReply::removingEveryRuleThenAdding()
{
    MainWindowFixture f;
    f.config->saveAutoReplyConfig({rule("a", "1"), rule("b", "2")});
    MainWindow *w = f.createWindow();
    SendAutoReplyForm *dialog = showDialog(w);
    // QPointer turns null when its object is destroyed, which shows that removal deletes the
    // widget and does not merely hide it.
    QPointer<SendAutoReplyItemForm> first = dialog->items().at(0);
    for (SendAutoReplyItemForm *item : dialog->items())
        part<QPushButton>(item, "removeItemBtnInAutoReply")->click();
    QCOMPARE(dialog->items().size(), 0);
    // Deferred deletions wait for an event loop, so they are carried out here before the pointer
    // is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first.isNull());
    // Removing alone changes nothing in force or in store.
    QCOMPARE(f.config->autoReply.size(), 2);

    QPushButton *add = addButton(dialog);
    add->click();
    QCOMPARE(dialog->items().size(), 1);
    // Even with no other rule left, the new one must be placed above the button; a smaller y is
    // higher up.
    QVERIFY(dialog->items().at(0)->y() < add->y());
    // The new rule is blank and switched off, so the close is allowed and stores an empty list in
    // place of the two old rules.
    QVERIFY(dialog->close());
    QCOMPARE(MyConfigure(f.config->filePath()).autoReply, QList<AutoReplyCfg>());

    // Nothing stored: the next start offers two blank rules again.
    w = restart(f);
    dialog = showDialog(w);
    QCOMPARE(dialog->items().size(), 2);
    QCOMPARE(dialog->items().at(1)->rule(), AutoReplyCfg());
}

void TestAutoReply::dialogIsBuiltOnce()
{
    MainWindowFixture f;
    MainWindow *w = f.createWindow();
    SendAutoReplyForm *dialog = showDialog(w);
    // The window flag makes the dialog a separate top-level window although it is a child of the
    // main window.
    QVERIFY(dialog->windowFlags().testFlag(Qt::Window));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("自动回复"));
    // Typed but never collected: the reopened dialog still shows it.
    QTest::keyClicks(part<QLineEdit>(dialog->items().at(0), "autoReplyRecvLineEdit"),
                     QStringLiteral("draft"));
    QVERIFY(dialog->close());
    QCOMPARE(showDialog(w), dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->items().at(0)->rule().includeStr, QStringLiteral("draft"));
}

void TestAutoReply::formsConnectEveryNamedSlot()
{
    MainWindowFixture f;
    MainWindow *w = f.createWindow();
    // The watch starts after the main window is built, so it covers only what opening the two
    // forms reports. Qt finds on_..._... slots by name at run time and merely prints a warning
    // when one has no match.
    ConnectWarnings watch;
    w->on_showAutoReplyDialog();
    w->showMultiSendWindow();
    const QStringList warnings = watch.stop();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
}

// The tests create widgets, so they need the full QApplication that this macro sets up.
QTEST_MAIN(TestAutoReply)
#include "testautoreply.moc"
