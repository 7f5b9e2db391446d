/*
 * GUI tests of the send history: the pop-up list, the configuration file behind it and the send
 * box that both feed. Each test builds a main window through MainWindowFixture, drives it with
 * mouse clicks, then compares the list model and a fresh reading of the file. List and file follow
 * different rules: the list keeps text exactly as typed and grows past 100 entries, while the file
 * trims it and stops at 100. A restart rebuilds the list from the file, so the differences vanish
 * there.
 */
#include "sendingui/historysendform.h"
#include "sendingtesthelpers.h"

#include <QAbstractItemModel>
#include <QListView>
#include <QPlainTextEdit>
#include <QtTest>

class TestHistorySend : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void popUpAndStoreKeepTheirOwnRules_data();
    void popUpAndStoreKeepTheirOwnRules();
    void popUpGrowsPastTheStoredHundred();
    void clickingAnEntryFillsTheSendBox_data();
    void clickingAnEntryFillsTheSendBox();
};

// Qt Test runs this slot once before the others, so the resources are registered before a window
// is built. Q_INIT_RESOURCE cannot be used inside a namespace, so it must not move to the helpers
// below.
void TestHistorySend::initTestCase()
{
    // The style sheet names images compiled into the widget library.
    Q_INIT_RESOURCE(resources);
}

namespace {
// Reads the rows from the model, top to bottom, so the pop-up need not be visible.
QStringList popUpEntries(MainWindowFixture &f)
{
    const QAbstractItemModel *model = f.widget<QListView>("historyListView")->model();
    QStringList out;
    for (int row = 0; row < model->rowCount(); ++row)
        out << model->index(row, 0).data().toString();
    return out;
}

// setPlainText() replaces what the box held, so successive sends do not run together.
void sendFromSendBox(MainWindowFixture &f, const QString &text)
{
    f.widget<QPlainTextEdit>("sendPlainTextEdit")->setPlainText(text);
    QTest::mouseClick(f.widget<QPushButton>("sendBtn"), Qt::LeftButton);
}

// Builds a new MyConfigure from the file path instead of asking f.config, so the answer reflects
// what has reached the disk.
QStringList historyInFile(MainWindowFixture &f)
{
    return MyConfigure(f.config->filePath()).history;
}
} // namespace

void TestHistorySend::popUpAndStoreKeepTheirOwnRules_data()
{
    QTest::addColumn<QStringList>("sends");
    QTest::addColumn<QStringList>("popUp");
    QTest::addColumn<QStringList>("stored");
    QTest::newRow("repeat keeps one entry")
        << QStringList{"abc", "abc"} << QStringList{"abc"} << QStringList{"abc"};
    QTest::newRow("resend moves to the top")
        << QStringList{"abc", "def", "abc"} << QStringList{"abc", "def"}
        << QStringList{"abc", "def"};
    // The pop-up shows what was typed; the store trims, so the two texts become one there.
    QTest::newRow("trailing blank")
        << QStringList{"abc", "abc "} << QStringList{"abc ", "abc"} << QStringList{"abc"};
    QTest::newRow("case matters") << QStringList{"ABC", "abc"} << QStringList{"abc", "ABC"}
                                  << QStringList{"abc", "ABC"};
    // Three blanks trim to an empty string in the store, and that empty entry is kept ahead of
    // "x".
    QTest::newRow("blanks only") << QStringList{"x", "   "} << QStringList{"   ", "x"}
                                 << QStringList{"", "x"};
}

void TestHistorySend::popUpAndStoreKeepTheirOwnRules()
{
    QFETCH(QStringList, sends);
    QFETCH(QStringList, popUp);
    QFETCH(QStringList, stored);

    MainWindowFixture f;
    f.createWindow();
    QCOMPARE(popUpEntries(f), QStringList());
    QCOMPARE(f.widget<QPlainTextEdit>("sendPlainTextEdit")->toPlainText(), QString());
    // The port stays closed: a refused send is still remembered.
    for (const QString &text : sends)
        sendFromSendBox(f, text);
    QCOMPARE(popUpEntries(f), popUp);
    // The window is still open here, so each send must have been written at once and not only on
    // closing.
    QCOMPARE(historyInFile(f), stored);

    // The next start rebuilds the pop-up from the store and offers the newest text again.
    restart(f);
    QCOMPARE(popUpEntries(f), stored);
    // After "abc" and "abc " the box offers the trimmed "abc", because the untrimmed text lived
    // only in the earlier pop-up.
    QCOMPARE(f.widget<QPlainTextEdit>("sendPlainTextEdit")->toPlainText(), stored.first());
}

void TestHistorySend::popUpGrowsPastTheStoredHundred()
{
    MainWindowFixture f;
    f.createWindow();
    for (int i = 1; i <= 101; ++i)
        sendFromSendBox(f, QStringLiteral("t%1").arg(i));
    const QStringList shown = popUpEntries(f);
    QCOMPARE(shown.size(), 101);
    QCOMPARE(shown.first(), QStringLiteral("t101"));
    QCOMPARE(shown.last(), QStringLiteral("t1"));
    // All 101 texts differ, so none merge; the store drops the oldest, t1, and ends with t2.
    const QStringList inFile = historyInFile(f);
    QCOMPARE(inFile.size(), 100);
    QCOMPARE(inFile.first(), QStringLiteral("t101"));
    QCOMPARE(inFile.last(), QStringLiteral("t2"));
}

void TestHistorySend::clickingAnEntryFillsTheSendBox_data()
{
    QTest::addColumn<qreal>("dpi");
    QTest::newRow("scale 1.0") << qreal(96);
    // 50 x 1.25 = 62.5: the offset is subtracted unrounded and only the result truncated.
    QTest::newRow("scale 1.25") << qreal(120);
}

void TestHistorySend::clickingAnEntryFillsTheSendBox()
{
    QFETCH(qreal, dpi);
    PtyPair pty;
    QVERIFY(pty.isValid());
    MainWindowFixture f({{pty.slavePath(), QStringLiteral("x")}});
    // Added before the window is built, so the pop-up starts with both entries. The later one goes
    // on top, which puts "older" in row 1.
    f.config->addHistory(QStringLiteral("older"));
    f.config->addHistory(QStringLiteral("newest"));
    // Must come before createWindow(), so that the window is built under the overridden dpi; 120 /
    // 96 gives the scale 1.25.
    DpiOverride scale(dpi);
    MainWindow *w = f.createWindow();
    w->move(101, 77);
    QVERIFY(openPort(f));
    auto *sendBox = f.widget<QPlainTextEdit>("sendPlainTextEdit");
    sendBox->setPlainText(QStringLiteral("line one\nline two"));

    const auto popUps = w->findChildren<HistorySendForm *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(popUps.size(), 1);
    HistorySendForm *popUp = popUps.first();
    QVERIFY(popUp->windowFlags().testFlag(Qt::Popup));
    // The offscreen platform puts a window's first showing 2 px off, for a frame it then drops.
    popUp->show();
    popUp->hide();
    // The second round shows that the same pop-up opens again in the same place and replaces text
    // typed in between.
    for (int round = 0; round < 2; ++round) {
        QTest::mouseClick(f.widget<QPushButton>("historySendBtn"), Qt::LeftButton);
        QVERIFY(popUp->isVisible());
        // The pop-up sits at the window's lower right corner, moved in by 50 and 5 scaled pixels.
        // Truncation comes last: with a sum of 800 at scale 1.25, 800 - 62.5 gives 737, whereas
        // truncating the offset first would give 738.
        const float s = w->scaleFactor;
        QCOMPARE(popUp->pos(), QPoint(int(float(w->x() + w->width() - popUp->width()) - 50 * s),
                                      int(float(w->y() + w->height() - popUp->height()) - 5 * s)));
        auto *view = popUp->findChild<QListView *>(QStringLiteral("historyListView"));
        const QModelIndex older = view->model()->index(1, 0);
        // visualRect() is in viewport coordinates, so the click has to go to the viewport and not
        // to the view itself.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(older).center());
        QCOMPARE(sendBox->toPlainText(), QStringLiteral("older"));
        QVERIFY(!popUp->isVisible());
        sendBox->setPlainText(QStringLiteral("typed again"));
    }
    // Picking an entry only fills the box: nothing reaches the device.
    QCOMPARE(deviceReadsAll(pty), QByteArray());
    QCOMPARE(shownSendCount(f), QStringLiteral("0"));
    // Searches at every depth this time, so a second pop-up created by either round would be found
    // wherever it was attached.
    QCOMPARE(w->findChildren<HistorySendForm *>().size(), 1);
}

QTEST_MAIN(TestHistorySend)
#include "testhistorysend.moc"
