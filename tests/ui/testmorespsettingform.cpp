/*
 * Clicks through the pop-up on a real main window and compares what follows in the widgets, in the
 * window's lineSettings(), in the config file on disk and in the lines ModemShim reports. Each
 * test builds its own MainWindowFixture and sets any dpi or config value before createWindow().
 * The pop-up is made on the first press and reused, so pointers to it and its widgets stay good
 * across showings. The line settings travel as three strings, from the lists through OK to the
 * window, and reach the file only when a port opens. The reconnect, DTR and RTS boxes bypass OK
 * and are stored with the click.
 */
#include "common/formgeometry.h"
#include "common/modemshim.h"
#include "common/ptypair.h"
#include "common/verboselines.h"
#include "mainwindow/mainwindowfixture.h"
#include "ui/morespsettingform.h"

#include <QtTest>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>

// The extra line settings pop-up, opened from the port panel of a real main window. What OK
// hands over is checked where it matters: in what a real worker stores when it next opens a
// pseudo-terminal.
class TestMoreSpSettingForm : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the first test. Q_INIT_RESOURCE registers the resources explicitly, which
    // Qt needs when they are linked in from a static library.
    void initTestCase() { Q_INIT_RESOURCE(resources); }
    // Runs after each test function and each data row, even a failed one. The override is static
    // and outlives the window, so without this a row at 144 dpi would carry over into later tests.
    void cleanup() { MainWindow::overrideLogicalDpi(0); }
    void geometry_data();
    void geometry();
    void placedOverThePortPanel_data();
    void placedOverThePortPanel();
    void startsFromTheNextOpensValues_data();
    void startsFromTheNextOpensValues();
    void okIsUsedByTheNextOpen();
    void cancelKeepsTheWindowsValues();
    void reconnectBoxIsStoredAtOnce();
    void lineSettingsRestWhilePortIsOpen();
    void modemLinesAreStoredAndSetAtOnce();
    void breakHoldsTheLineWhileOpenOnly();

private:
    // Presses the button on the port panel and looks the pop-up up among the window's children.
    // The lookup follows the click directly, so the pop-up has to exist by the time the click
    // returns. The result is null if there is none, hence the QVERIFY after a first opening; later
    // openings are compared with the first pointer.
    static MoreSpSettingForm *openPopup(MainWindowFixture &f)
    {
        QTest::mouseClick(f.widget<QPushButton>("moreComSettingBtn"), Qt::LeftButton);
        return f.window->findChild<MoreSpSettingForm *>();
    }
    // Takes exactly three texts in the order data bits, stop bits, parity. This only changes the
    // lists; nothing is handed to the window until OK is clicked.
    static void choose(MoreSpSettingForm *form, const QStringList &texts)
    {
        const char *names[] = {"bitNumComboBox", "stopBitComboBox", "parityComboBox"};
        for (int i = 0; i < 3; ++i) {
            auto *box = form->findChild<QComboBox *>(QLatin1String(names[i]));
            // The text must match an entry exactly, including case. findText() gives -1 for an
            // unknown text, and setCurrentIndex(-1) would leave the list with no selection.
            box->setCurrentIndex(box->findText(texts.at(i)));
        }
    }
    // Returns the texts in the same order as choose() takes them and as lineSettings() and
    // storedLineSettings() give them, so the lists can be compared directly.
    static QStringList shown(MoreSpSettingForm *form)
    {
        QStringList texts;
        for (const char *name : {"bitNumComboBox", "stopBitComboBox", "parityComboBox"})
            texts << form->findChild<QComboBox *>(QLatin1String(name))->currentText();
        return texts;
    }
    static bool placedAt(const QWidget *popup, QPoint expected)
    {
        // The offscreen platform gives even pop-ups a 2-pixel frame and applies it to the moved
        // position on some showings only; any real placement fault is tens of pixels off.
        const QPoint diff = popup->pos() - expected;
        // Both axes must be within the tolerance: an offset of (2, -2) passes, (3, 0) does not.
        return qAbs(diff.x()) <= 2 && qAbs(diff.y()) <= 2;
    }
    // Reads the file afresh on each call instead of asking the config object, so it shows what has
    // really been written. An unreadable file gives an empty list, while a missing key gives an
    // empty string in its place, and neither matches a real setting.
    static QStringList storedLineSettings(const MainWindowFixture &f)
    {
        QFile file(f.config->filePath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QJsonObject sp = QJsonDocument::fromJson(file.readAll()).object()["sp"].toObject();
        return {sp["dataBitCount"].toString(), sp["stopBitCount"].toString(),
                sp["parity"].toString()};
    }
    // Reports by return value because QVERIFY in a helper would leave only the helper, not the
    // test. Callers therefore wrap the call in QVERIFY themselves.
    static bool openAndClose(MainWindowFixture &f)
    {
        auto *button = f.widget<QPushButton>("openCloseComBtn");
        QTest::mouseClick(button, Qt::LeftButton);
        // Opening finishes some time after the click, so the flag is polled for up to five
        // seconds. If it never rises, the second click is not sent, as it would not be a close.
        if (!QTest::qWaitFor([&] { return f.window->portOpen; }, 5000))
            return false;
        QTest::mouseClick(button, Qt::LeftButton);
        // No wait here: closing has to clear the flag within the click itself.
        return !f.window->portOpen;
    }
};

void TestMoreSpSettingForm::geometry_data()
{
    QTest::addColumn<qreal>("dpi");
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QRect>("rect");

    // Lets the rows below pass plain numbers: the parameters turn 96 into a qreal and the braces
    // into a QRect of x, y, width and height, the types the columns were declared with.
    auto row = [](const char *tag, qreal dpi, const char *name, QRect r) {
        QTest::newRow(tag) << dpi << QString::fromLatin1(name) << r;
    };
    // Built upwards from the buttons, 10 px in from both sides; rows 6 * s apart, the lists
    // 4 * s right of their labels. At 1.5 each figure is truncated alone (181 -> 271, 29 -> 43).
    // The row of immediate settings lies below the buttons; everything above keeps its place.
    // The row also holds DTR, RTS and the break button; the form grows to the right for them,
    // 10 px beyond the button, while the lists and OK keep their places.
    row("1.0 form", 96, "MoreSpSettingForm", {0, 0, 338, 196});
    // The bottom row adds up from the left: 10 + 120 + 8 puts DTR at 138, 138 + 50 + 4 puts RTS at
    // 192, and 192 + 50 + 8 puts the button at 250. Its right edge of 328 plus 10 is the form's
    // width of 338.
    row("1.0 reconnect", 96, "autoReconnectCheckBox", {10, 165, 120, 21});
    row("1.0 DTR", 96, "dtrCheckBox", {138, 165, 50, 21});
    row("1.0 RTS", 96, "rtsCheckBox", {192, 165, 50, 21});
    row("1.0 break", 96, "sendBreakBtn", {250, 165, 78, 21});
    row("1.0 cancel", 96, "cancelBtn", {10, 127, 78, 28});
    row("1.0 ok", 96, "okBtn", {93, 127, 78, 28});
    row("1.0 parity label", 96, "parityLabel", {10, 88, 54, 29});
    row("1.0 parity list", 96, "parityComboBox", {68, 88, 103, 29});
    row("1.0 stop bits label", 96, "stopBitLabel", {10, 53, 54, 29});
    row("1.0 stop bits list", 96, "stopBitComboBox", {68, 53, 103, 29});
    row("1.0 data bits label", 96, "bitNumLabel", {10, 18, 54, 29});
    row("1.0 data bits list", 96, "bitNumComboBox", {68, 18, 103, 29});
    // The height follows the same way: the bottom row starts at 247, is 31 high (21 * 1.5
    // truncated) and has 15 below it, giving 293. The side margin stays 10 and is not scaled, so
    // the width is 370 + 117 + 10 = 497.
    row("1.5 form", 144, "MoreSpSettingForm", {0, 0, 497, 293});
    row("1.5 reconnect", 144, "autoReconnectCheckBox", {10, 247, 180, 31});
    row("1.5 DTR", 144, "dtrCheckBox", {202, 247, 75, 31});
    row("1.5 RTS", 144, "rtsCheckBox", {283, 247, 75, 31});
    row("1.5 break", 144, "sendBreakBtn", {370, 247, 117, 31});
    row("1.5 cancel", 144, "cancelBtn", {10, 190, 117, 42});
    row("1.5 ok", 144, "okBtn", {144, 190, 117, 42});
    row("1.5 parity label", 144, "parityLabel", {10, 132, 81, 43});
    row("1.5 parity list", 144, "parityComboBox", {97, 132, 154, 43});
    row("1.5 stop bits label", 144, "stopBitLabel", {10, 80, 81, 43});
    row("1.5 stop bits list", 144, "stopBitComboBox", {97, 80, 154, 43});
    row("1.5 data bits label", 144, "bitNumLabel", {10, 28, 81, 43});
    row("1.5 data bits list", 144, "bitNumComboBox", {97, 28, 154, 43});
}

void TestMoreSpSettingForm::geometry()
{
    QFETCH(qreal, dpi);
    QFETCH(QString, widget);
    QFETCH(QRect, rect);
    // Has to come before the window is created, so that the window and its pop-up are laid out at
    // this dpi.
    MainWindow::overrideLogicalDpi(dpi);
    MainWindowFixture f;
    f.createWindow();
    MoreSpSettingForm *form = openPopup(f);
    QVERIFY(form);
    QCOMPARE(geometryIn(form, widget), rect);
}

void TestMoreSpSettingForm::placedOverThePortPanel_data()
{
    QTest::addColumn<qreal>("dpi");
    QTest::addColumn<int>("raise");
    // The cast matters: a row records the type it is given, and a plain 96 would be an int that
    // does not match the qreal column. The raise scales with the dpi, 110 * 1.5 = 165.
    QTest::newRow("1.0") << qreal(96) << 110;
    QTest::newRow("1.5") << qreal(144) << 165;
}

void TestMoreSpSettingForm::placedOverThePortPanel()
{
    QFETCH(qreal, dpi);
    QFETCH(int, raise);
    MainWindow::overrideLogicalDpi(dpi);
    MainWindowFixture f;
    MainWindow *w = f.createWindow();
    w->move(120, 300);
    const QPoint portBox = f.widget<QComboBox>("comPortComboBox")->pos();

    const VerboseLinesOn verbose;
    // Must be announced before the click that causes it. The test fails if the line does not
    // appear.
    QTest::ignoreMessage(QtDebugMsg, "create more sp setting form");
    MoreSpSettingForm *form = openPopup(f);
    QVERIFY(form);
    QVERIFY(form->isVisible());
    QVERIFY(form->windowFlags().testFlag(Qt::Popup));
    // Expected is the window's position plus the port list's, lifted by the raise. With the window
    // at (120, 300) and 96 dpi the pop-up's top is 300 + portBox.y() - 110.
    QVERIFY2(placedAt(form, QPoint(120 + portBox.x(), 300 + portBox.y() - raise)),
             qPrintable(QString("at %1,%2").arg(form->x()).arg(form->y())));

    // The second press reuses the pop-up (no second creation line) and places it anew.
    QTest::mouseClick(form->findChild<QPushButton *>("cancelBtn"), Qt::LeftButton);
    QVERIFY(!form->isVisible());
    // Moves the window by 80 and 50 pixels, far beyond the tolerance of placedAt(), so a pop-up
    // left at its old position would fail below.
    w->move(40, 250);
    QCOMPARE(openPopup(f), form);
    QVERIFY2(placedAt(form, QPoint(40 + portBox.x(), 250 + portBox.y() - raise)),
             qPrintable(QString("at %1,%2").arg(form->x()).arg(form->y())));
}

void TestMoreSpSettingForm::startsFromTheNextOpensValues_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("used");
    QTest::newRow("stored values offered")
        << QStringList{"7", "2", "Even"} << QStringList{"7", "2", "Even"};
    // "odd" is not one of the entries: both the pop-up and the next open fall back to "None".
    QTest::newRow("lower-case parity")
        << QStringList{"6", "1.5", "odd"} << QStringList{"6", "1.5", "None"};
    // Each value falls back by itself: 9 becomes 8 and 3 becomes 1. The row above keeps its 6 and
    // 1.5 although its parity is replaced.
    QTest::newRow("nothing offered") << QStringList{"9", "3", ""} << QStringList{"8", "1", "None"};
}

void TestMoreSpSettingForm::startsFromTheNextOpensValues()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, used);
    MainWindowFixture f;
    // Stored before the window exists, so that the window starts from these values.
    f.config->storeSpConfig(
        {QStringLiteral("ttyS0"), QStringLiteral("9600"), stored[0], stored[1], stored[2], "None"});
    MainWindow *w = f.createWindow();
    // Checked before the pop-up is opened, so the fallback must already be in the window's own
    // values and not be something the pop-up brings about.
    QCOMPARE(w->lineSettings(), used);
    MoreSpSettingForm *form = openPopup(f);
    QVERIFY(form);
    QCOMPARE(shown(form), used);
}

void TestMoreSpSettingForm::okIsUsedByTheNextOpen()
{
    // Declared before the fixture on purpose: locals are destroyed in reverse order, so the window
    // goes before the pseudo-terminal it had open.
    PtyPair pty;
    QVERIFY(pty.isValid());
    MainWindowFixture f({{pty.slavePath(), QStringLiteral("virtual")}});
    MainWindow *w = f.createWindow();
    MoreSpSettingForm *form = openPopup(f);
    QVERIFY(form);
    // Has to be read before OK is clicked, or the comparison below could not tell whether OK wrote
    // to the file.
    const QStringList before = storedLineSettings(f);

    choose(form, {"7", "2", "Even"});
    QTest::mouseClick(form->findChild<QPushButton *>("okBtn"), Qt::LeftButton);
    QVERIFY(!form->isVisible());
    QCOMPARE(w->lineSettings(), QStringList({"7", "2", "Even"}));
    // OK itself stores nothing; the worker stores what it opens with.
    QCOMPARE(storedLineSettings(f), before);

    QVERIFY(openAndClose(f));
    QCOMPARE(storedLineSettings(f), QStringList({"7", "2", "Even"}));
}

void TestMoreSpSettingForm::cancelKeepsTheWindowsValues()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    MainWindowFixture f({{pty.slavePath(), QStringLiteral("virtual")}});
    MainWindow *w = f.createWindow();
    MoreSpSettingForm *form = openPopup(f);
    QVERIFY(form);
    // Accepts one set first so that the window holds known values. The set cancelled later differs
    // in all three fields, so a leak of any one of them shows.
    choose(form, {"7", "2", "Even"});
    QTest::mouseClick(form->findChild<QPushButton *>("okBtn"), Qt::LeftButton);

    QCOMPARE(openPopup(f), form);
    choose(form, {"5", "1.5", "Odd"});
    // Created after the first OK, so that its signal is not counted and the expected count is 0.
    QSignalSpy spy(form, &MoreSpSettingForm::newMoreSpSetting);
    // A spy that failed to connect would also count 0 and make the check below pass for nothing.
    QVERIFY(spy.isValid());
    QTest::mouseClick(form->findChild<QPushButton *>("cancelBtn"), Qt::LeftButton);
    QVERIFY(!form->isVisible());
    QCOMPARE(spy.count(), 0);
    QCOMPARE(w->lineSettings(), QStringList({"7", "2", "Even"}));

    // The lists still hold the cancelled 5, 1.5 and Odd during this open, so it also shows that
    // the worker is given the window's values and not what the lists display.
    QVERIFY(openAndClose(f));
    QCOMPARE(storedLineSettings(f), QStringList({"7", "2", "Even"}));
    // The cancelled choice is not rolled back: the next showing still displays it.
    QCOMPARE(openPopup(f), form);
    QCOMPARE(shown(form), QStringList({"5", "1.5", "Odd"}));
}

void TestMoreSpSettingForm::reconnectBoxIsStoredAtOnce()
{
    MainWindowFixture f;
    // Set to off before the window is created, so that the click below is a change from off to on.
    f.config->setAutoReconnect(false);
    f.createWindow();
    MoreSpSettingForm *form = openPopup(f);
    QVERIFY(form);
    auto *box = form->findChild<QCheckBox *>("autoReconnectCheckBox");
    QVERIFY(box);
    QCOMPARE(box->text(), QStringLiteral("断开后自动重连"));
    QVERIFY(!box->isChecked());

    // Outside OK and Cancel: stored with the click, and the pop-up stays open.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    QVERIFY(box->isChecked());
    QVERIFY(form->isVisible());
    QVERIFY(f.config->autoReconnect);
    QFile file(f.config->filePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject sp = QJsonDocument::fromJson(file.readAll()).object()["sp"].toObject();
    // Compared as a QJsonValue so that the type counts too: a missing key or the string "true"
    // would not be equal.
    QCOMPARE(sp["autoReconnect"], QJsonValue(true));
    QTest::mouseClick(form->findChild<QPushButton *>("cancelBtn"), Qt::LeftButton);
    QVERIFY(f.config->autoReconnect);
}

void TestMoreSpSettingForm::lineSettingsRestWhilePortIsOpen()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    MainWindowFixture f({{pty.slavePath(), QStringLiteral("virtual")}});
    MainWindow *w = f.createWindow();
    auto *button = f.widget<QPushButton>("openCloseComBtn");
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(w->portOpen, 5000);

    // Reachable while open, for the lines and the break; what takes effect only at the next
    // open rests meanwhile.
    QVERIFY(f.widget<QPushButton>("moreComSettingBtn")->isEnabled());
    MoreSpSettingForm *form = openPopup(f);
    QVERIFY(form && form->isVisible());
    // Looks the widget up at each call, so the same check serves both while the port is open and
    // after it is closed.
    const auto enabled = [form](const char *name) {
        return form->findChild<QWidget *>(QLatin1String(name))->isEnabled();
    };
    for (const char *name : {"bitNumComboBox", "stopBitComboBox", "parityComboBox", "okBtn"})
        QVERIFY2(!enabled(name), name);
    for (const char *name : {"cancelBtn", "dtrCheckBox", "rtsCheckBox", "sendBreakBtn"})
        QVERIFY2(enabled(name), name);
    QTest::mouseClick(form->findChild<QPushButton *>("cancelBtn"), Qt::LeftButton);

    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!w->portOpen);
    QCOMPARE(openPopup(f), form);
    for (const char *name : {"bitNumComboBox", "stopBitComboBox", "parityComboBox", "okBtn"})
        QVERIFY2(enabled(name), name);
    // The break button goes the opposite way to the lists and OK: enabled only while the port is
    // open.
    QVERIFY(!enabled("sendBreakBtn"));
}

void TestMoreSpSettingForm::modemLinesAreStoredAndSetAtOnce()
{
    if (!ModemShim::active())
        QSKIP("the port's line requests do not reach the test's stand-in");
    PtyPair pty;
    QVERIFY(pty.isValid());
    MainWindowFixture f({{pty.slavePath(), QStringLiteral("virtual")}});
    // A board whose reset hangs on DTR: stored off, it must not be asserted by the open.
    f.config->setModemLines(false, true);
    MainWindow *w = f.createWindow();
    QTest::mouseClick(f.widget<QPushButton>("openCloseComBtn"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(w->portOpen, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(ModemShim::lines(pty.slavePath()).dtr, 0, 5000);
    // DTR and RTS are given opposite values throughout, 0 and 1 here and 1 and 0 after the clicks,
    // so mixing up the two lines would be noticed.
    QCOMPARE(ModemShim::lines(pty.slavePath()).rts, 1);

    MoreSpSettingForm *form = openPopup(f);
    QVERIFY(form);
    auto *dtr = form->findChild<QCheckBox *>("dtrCheckBox");
    auto *rts = form->findChild<QCheckBox *>("rtsCheckBox");
    QVERIFY(!dtr->isChecked());
    QVERIFY(rts->isChecked());
    // Clicks near the left edge, at half height, where the indicator is. A check box reacts only
    // over its indicator and text, and the centre of a wider widget can lie outside both.
    QTest::mouseClick(dtr, Qt::LeftButton, {}, QPoint(5, dtr->height() / 2));
    QTest::mouseClick(rts, Qt::LeftButton, {}, QPoint(5, rts->height() / 2));
    // Changed on the open port at once, and stored with the clicks.
    QTRY_COMPARE_WITH_TIMEOUT(ModemShim::lines(pty.slavePath()).dtr, 1, 5000);
    // Polled separately because the two clicks may reach the port one after the other.
    QTRY_COMPARE_WITH_TIMEOUT(ModemShim::lines(pty.slavePath()).rts, 0, 5000);
    QFile file(f.config->filePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject sp = QJsonDocument::fromJson(file.readAll()).object()["sp"].toObject();
    QCOMPARE(sp["dtr"], QJsonValue(true));
    QCOMPARE(sp["rts"], QJsonValue(false));
    QVERIFY(form->isVisible());

    // The next open asserts what is stored now.
    QTest::mouseClick(form->findChild<QPushButton *>("cancelBtn"), Qt::LeftButton);
    QTest::mouseClick(f.widget<QPushButton>("openCloseComBtn"), Qt::LeftButton);
    QVERIFY(!w->portOpen);
    // The lines already read DTR 1 and RTS 0, just what the next open should give. The old state
    // has to be dropped between close and open, or the checks below could pass on it.
    ModemShim::forget(pty.slavePath());
    QTest::mouseClick(f.widget<QPushButton>("openCloseComBtn"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(w->portOpen, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(ModemShim::lines(pty.slavePath()).rts, 0, 5000);
    QCOMPARE(ModemShim::lines(pty.slavePath()).dtr, 1);
}

void TestMoreSpSettingForm::breakHoldsTheLineWhileOpenOnly()
{
    if (!ModemShim::active())
        QSKIP("the port's break requests do not reach the test's stand-in");
    PtyPair pty;
    QVERIFY(pty.isValid());
    MainWindowFixture f({{pty.slavePath(), QStringLiteral("virtual")}});
    MainWindow *w = f.createWindow();
    MoreSpSettingForm *form = openPopup(f);
    QVERIFY(form);
    auto *breakBtn = form->findChild<QPushButton *>("sendBreakBtn");
    QCOMPARE(breakBtn->text(), QStringLiteral("发送Break"));
    QVERIFY(!breakBtn->isEnabled());
    QTest::mouseClick(form->findChild<QPushButton *>("cancelBtn"), Qt::LeftButton);

    QTest::mouseClick(f.widget<QPushButton>("openCloseComBtn"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(w->portOpen, 5000);
    QCOMPARE(openPopup(f), form);
    QVERIFY(breakBtn->isEnabled());
    QTest::mouseClick(breakBtn, Qt::LeftButton);
    // One click must produce two events, break on and then break off, so the wait ends only when
    // the second has been recorded.
    QTRY_COMPARE_WITH_TIMEOUT(ModemShim::breakEvents(pty.slavePath()).size(), 2, 5000);
    const QList<ModemShim::BreakEvent> events = ModemShim::breakEvents(pty.slavePath());
    QVERIFY(events[0].on);
    QVERIFY(!events[1].on);
    // A timer cannot fire early; a loaded machine can only make it late.
    const qint64 held = events[1].atMs - events[0].atMs;
    // Accepts 249 to 1999 ms and prints the measured time on failure.
    QVERIFY2(held >= 249 && held < 2000, qPrintable(QString::number(held)));
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestMoreSpSettingForm)
#include "testmorespsettingform.moc"
