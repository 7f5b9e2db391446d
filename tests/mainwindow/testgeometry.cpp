/*
 * Checks the conversion from screen DPI to a scale factor, the rectangles the main window gives
 * its child widgets, and their stacking order. The _data slots fill tables whose rows Qt Test
 * feeds one by one to the slot of the same name, which reads them back with QFETCH. A layout row
 * forces its DPI first and only then builds a window through MainWindowFixture, because the new
 * window is expected to have its scaled size at once. The override is static and outlives the
 * window, so cleanup() resets it between rows.
 */
#include "mainwindow/mainwindowfixture.h"
#include "ui/scalefactor.h"

#include <QtTest>

// Expected rectangles are worked out by hand from the design table, not by re-running the layout
// code, so a slip in the layout order or in a scaled offset shows up here. The benchmark harness
// also clicks the open button and the Hex display box at their scale-1.0 centres.
class TestGeometry : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls cleanup() after each data row as well as after each plain test. Without the
    // reset, the 120 DPI of the last layout() row would still hold in
    // tallerWindowOnlyGrowsTheReceiveArea(), whose 750 x 600 window and offset of 123 are
    // scale-1.0 figures.
    void cleanup() { MainWindow::overrideLogicalDpi(0); }
    void scaleFactorForDpi_data();
    void scaleFactorForDpi();
    void layout_data();
    void layout();
    void tallerWindowOnlyGrowsTheReceiveArea();
    void stackingKeepsToastAndButtonsOnTop();
};

void TestGeometry::scaleFactorForDpi_data()
{
    QTest::addColumn<qreal>("dpi");
    QTest::addColumn<float>("scale");
    // The qreal() casts and the f suffix matter: Qt Test checks the type of a streamed value
    // against its column, and a bare 96 would be an int.
    QTest::newRow("96") << qreal(96) << 1.0f;
    QTest::newRow("120") << qreal(120) << 1.25f;
    QTest::newRow("144") << qreal(144) << 1.5f;
    QTest::newRow("168") << qreal(168) << 1.75f;
    // Below 180, a DPI that is not one of the steps above is expected to fall back to 1.0 rather
    // than be interpolated: 110 / 96 is about 1.15, yet the scale is 1.0.
    QTest::newRow("between steps") << qreal(110) << 1.0f;
    QTest::newRow("rounds to 97, not in the table") << qreal(96.5) << 1.0f;
    // The DPI is rounded to a whole number before the lookup: 119.6 becomes 120 and hits the 1.25
    // step, while 179.4 becomes 179 and falls back to 1.0.
    QTest::newRow("fraction rounds onto a step") << qreal(119.6) << 1.25f;
    QTest::newRow("just below high DPI") << qreal(179.4) << 1.0f;
    // From 180 up the scale is DPI / 96 rounded to a quarter. 1.875 lies halfway between 1.75 and
    // 2.0 and goes up.
    QTest::newRow("180: 1.875 rounds up to a quarter") << qreal(180) << 2.0f;
    QTest::newRow("bug: 200 % screen") << qreal(192) << 2.0f;
    QTest::newRow("bug: 200 % under X11") << qreal(191.755) << 2.0f;
    QTest::newRow("225 %") << qreal(216) << 2.25f;
    QTest::newRow("250 %") << qreal(240) << 2.5f;
    QTest::newRow("300 %") << qreal(288) << 3.0f;
}

void TestGeometry::scaleFactorForDpi()
{
    QFETCH(qreal, dpi);
    QFETCH(float, scale);
    // The leading :: is needed because this slot has the same name as the function under test and
    // would hide it.
    QCOMPARE(::scaleFactorForDpi(dpi), scale);
}

void TestGeometry::layout_data()
{
    QTest::addColumn<qreal>("dpi");
    QTest::addColumn<QSize>("windowSize");
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QRect>("rect");

    const QSize design(750, 600);
    // The qreal parameter converts the int literals below to the column's type, and the QRect
    // parameter lets a row write its rectangle as {x, y, width, height}.
    auto row = [](const char *tag, qreal dpi, QSize size, const char *name, QRect r) {
        QTest::newRow(tag) << dpi << size << QString::fromLatin1(name) << r;
    };
    row("1.0 design: receive area", 96, design, "recvPlainTextEdit", {0, 0, 750, 477});
    // Placed from the right and bottom edges: 676 + 71 = 747 leaves 3 pixels at the right, and 569
    // + 27 = 596 leaves 4 at the bottom.
    row("1.0 design: send button", 96, design, "sendBtn", {676, 569, 71, 27});
    row("1.0 design: history button", 96, design, "historySendBtn", {610, 571, 61, 25});
    row("1.0 design: open button", 96, design, "openCloseComBtn", {157, 570, 73, 27});
    row("1.0 design: more settings", 96, design, "moreComSettingBtn", {157, 540, 73, 27});
    row("1.0 design: port box", 96, design, "comPortComboBox", {50, 510, 180, 27});
    row("1.0 design: baud box", 96, design, "baudrateComboBox", {50, 540, 103, 27});
    row("1.0 design: received count", 96, design, "recvCount", {21, 484, 80, 20});
    row("1.0 design: sent count", 96, design, "sendCount", {121, 484, 80, 20});
    row("1.0 design: advert", 96, design, "advPushButton", {179, 484, 51, 21});
    row("1.0 design: send box", 96, design, "sendPlainTextEdit", {235, 533, 515, 66});
    row("1.0 design: hex display", 96, design, "recvHexCheckBox", {235, 482, 81, 21});
    row("1.0 design: hex send", 96, design, "sendHexCheckBox", {235, 507, 81, 21});
    row("1.0 design: receive to file", 96, design, "recvToFileCheckBox", {322, 482, 98, 21});
    row("1.0 design: auto line", 96, design, "sendAutoLineCheckBox", {322, 507, 98, 21});
    row("1.0 design: timed send", 96, design, "autoSendCheckBox", {426, 507, 83, 21});
    row("1.0 design: frequency", 96, design, "sendAutoFreqLineEdit", {511, 507, 39, 20});
    row("1.0 design: Hz", 96, design, "sendAutoFreqUnitLabel", {552, 507, 21, 20});
    row("1.0 design: filter box", 96, design, "recvFilterCheckBox", {426, 482, 56, 21});
    row("1.0 design: filter text", 96, design, "recvFilterLineEdit", {484, 482, 82, 21});
    row("1.0 design: auto reply", 96, design, "autoReplyCheckBox", {579, 507, 91, 21});
    row("1.0 design: auto split", 96, design, "autoSplitterFrameCheckBox", {579, 482, 91, 21});
    row("1.0 design: menu", 96, design, "moreFunctionBtn", {676, 506, 71, 25});
    row("1.0 design: clear", 96, design, "recvClearBtn", {676, 479, 71, 26});

    const QSize large(1000, 800);
    row("1.0 large: receive area", 96, large, "recvPlainTextEdit", {0, 0, 1000, 677});
    // With 250 more pixels across and 200 more down, the send button moves by both, the open
    // button moves down only, and the send box moves down and takes the extra width: 515 + 250 =
    // 765.
    row("1.0 large: send button", 96, large, "sendBtn", {926, 769, 71, 27});
    row("1.0 large: open button", 96, large, "openCloseComBtn", {157, 770, 73, 27});
    row("1.0 large: send box", 96, large, "sendPlainTextEdit", {235, 733, 765, 66});
    row("1.0 large: hex display", 96, large, "recvHexCheckBox", {235, 682, 81, 21});
    row("1.0 large: clear", 96, large, "recvClearBtn", {926, 679, 71, 26});

    // 750 x 600 at 1.25 is 937 x 750; offsets 3, 4, 5, 6 and 123 become 3, 5, 6, 7 and 153.
    const QSize design125(937, 750);
    row("1.25 design: window-sized receive area", 120, design125, "recvPlainTextEdit",
        {0, 0, 937, 597});
    // Sizes and offsets are each cut to whole pixels before they are subtracted: 71 x 1.25 = 88.75
    // gives a width of 88, so x = 937 - 3 - 88 = 846 and y = 750 - 5 - 33 = 712.
    row("1.25 design: send button", 120, design125, "sendBtn", {846, 712, 88, 33});
    row("1.25 design: flow box", 120, design125, "flowCtrComboBox", {61, 714, 128, 33});
    row("1.25 design: open button", 120, design125, "openCloseComBtn", {194, 714, 91, 33});
    row("1.25 design: port box", 120, design125, "comPortComboBox", {61, 642, 225, 33});
    row("1.25 design: send box", 120, design125, "sendPlainTextEdit", {292, 667, 645, 82});
    row("1.25 design: hex display", 120, design125, "recvHexCheckBox", {292, 604, 101, 26});
    row("1.25 design: clear", 120, design125, "recvClearBtn", {846, 601, 88, 32});

    const QSize large125(1200, 900);
    row("1.25 large: receive area", 120, large125, "recvPlainTextEdit", {0, 0, 1200, 747});
    row("1.25 large: send button", 120, large125, "sendBtn", {1109, 862, 88, 33});
    row("1.25 large: open button", 120, large125, "openCloseComBtn", {194, 864, 91, 33});
    row("1.25 large: send box", 120, large125, "sendPlainTextEdit", {292, 817, 908, 82});
    row("1.25 large: hex display", 120, large125, "recvHexCheckBox", {292, 754, 101, 26});
    row("1.25 large: clear", 120, large125, "recvClearBtn", {1109, 751, 88, 32});
}

void TestGeometry::layout()
{
    QFETCH(qreal, dpi);
    QFETCH(QSize, windowSize);
    QFETCH(QString, widget);
    QFETCH(QRect, rect);

    MainWindow::overrideLogicalDpi(dpi);
    MainWindowFixture f;
    MainWindow *w = f.createWindow();
    QCOMPARE(w->size(), QSize(w->scaled(750), w->scaled(600)));
    w->resize(windowSize);
    // Resizing a shown window may take effect only after events from the window system, so the
    // size is polled before any child is measured.
    QTRY_COMPARE(w->size(), windowSize);
    QWidget *target = w->findChild<QWidget *>(widget);
    QVERIFY(target);
    QCOMPARE(target->geometry(), rect);
}

void TestGeometry::tallerWindowOnlyGrowsTheReceiveArea()
{
    MainWindowFixture f;
    MainWindow *w = f.createWindow();
    w->resize(750, 600);
    QTRY_COMPARE(w->size(), QSize(750, 600));
    const char *bottomWidgets[] = {"openCloseComBtn", "sendPlainTextEdit", "recvHexCheckBox",
                                   "sendBtn",         "recvCount",         "recvClearBtn"};
    QHash<QString, QRect> before;
    for (const char *name : bottomWidgets)
        before[name] = w->findChild<QWidget *>(name)->geometry();
    w->resize(750, 900);
    QTRY_COMPARE(w->size(), QSize(750, 900));
    // The window grew from 600 to 900, so these widgets must move down by exactly 300 and keep
    // their x, width and height.
    for (const char *name : bottomWidgets)
        QCOMPARE(w->findChild<QWidget *>(name)->geometry(), before[name].translated(0, 300));
    QCOMPARE(w->findChild<QWidget *>("recvPlainTextEdit")->height(), 900 - 123);
}

void TestGeometry::stackingKeepsToastAndButtonsOnTop()
{
    MainWindowFixture f;
    MainWindow *w = f.createWindow();
    QStringList order;
    // Qt keeps sibling widgets in stacking order in children(). Layouts and unnamed helper widgets
    // are left out so that the positions below concern named widgets.
    for (QObject *child : w->centralWidget()->children()) {
        if (child->isWidgetType() && !child->objectName().isEmpty())
            order << child->objectName();
    }
    // Later children are drawn above earlier ones.
    QVERIFY(order.indexOf("toastLabel") > order.indexOf("recvPlainTextEdit"));
    QVERIFY(order.indexOf("toastLabel") > order.indexOf("sendPlainTextEdit"));
    // The last three names run from lower to higher, so recvCount is expected at the very top.
    const QStringList topThree = order.mid(order.size() - 3);
    QCOMPARE(topThree, (QStringList{"recvClearBtn", "moreFunctionBtn", "recvCount"}));
}

QTEST_MAIN(TestGeometry)
#include "testgeometry.moc"
