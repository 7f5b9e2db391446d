/*
 * Drives the plot window, both opened from a main window and built on its own, and checks what it
 * draws, holds and saves. Frames go in through addFrame, or through handleNewRecvFrame where there
 * is a main window, and catchUp has them read before a test looks at the series, unless the test
 * is about reading without that help. Drawing is judged by counting pixels of a curve's exact
 * colour in a grab of the canvas, so those tests first show the form at one fixed size. Save
 * buttons get their file name from DialogSeam, which has to be given it before the click.
 */
#include "common/connectwarnings.h"
#include "common/frametime.h"
#include "mainwindow/mainwindowfixture.h"
#include "plotui/plotcanvas.h"
#include "plotui/plotform.h"
#include "ui/dialogseam.h"

#include <QtTest>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWheelEvent>

// The plot window: opened from the receive area's menu and with Ctrl+G, kept between showings,
// reading frames only while open; its curves, legend, pause, zoom and exports.
class TestPlotForm : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and cleanup after it, even when a check failed,
    // so the handler in place before is put back in either case.
    void init() { previousHandler = qInstallMessageHandler(quiet); }
    void cleanup() { qInstallMessageHandler(previousHandler); }
    void opensFromTheMenuAndCtrlG();
    void keepsItsContentsAndSizeAndReadsOnlyWhileOpen();
    void leavesTheReceiveAreaAsItIs();
    void drawsSeriesInTheirColoursAndLegendToggles();
    void drawsValuesAtTheEndsOfTheRange();
    void legendShowsBidiControlsAsMarks();
    void pauseFreezesTheViewAndWheelZooms();
    void exportsCsv();
    void exportRefusals();
    void savesPicture();

private:
    // Static because qInstallMessageHandler takes a plain function pointer. Debug messages are
    // dropped; the rest still reach stderr.
    static void quiet(QtMsgType type, const QMessageLogContext &, const QString &msg)
    {
        if (type != QtDebugMsg)
            fprintf(stderr, "%s\n", qPrintable(msg));
    }
    QtMessageHandler previousHandler = nullptr;
};

namespace {

// Turns milliseconds since midnight into a frame time by way of its text: 36000000 becomes
// "10:00:00.000". The argument must stay below 86400000, as QTime is invalid from there on and its
// text empty.
qint64 stamp(int msecs)
{
    return frameTimeAt(
        QTime::fromMSecsSinceStartOfDay(msecs).toString(QStringLiteral("hh:mm:ss.zzz")));
}

// Two series, "1" rising and "2" falling, a reading every 100 ms from 10:00:00.
void feedTwoSeries(PlotForm &form, int readings, int firstReading = 0)
{
    // The values repeat every 50 readings: reading 49 sends "49,51" and reading 50 starts over
    // with "0,100". A second call goes on in time when firstReading is the number already sent: 40
    // readings from 80 run from 10:00:08.000 to 10:00:11.900.
    for (int i = firstReading; i < firstReading + readings; ++i) {
        form.addFrame(
            Frame{stamp(36000000 + i * 100), Frame::Received,
                  QByteArray::number(i % 50) + "," + QByteArray::number(100 - i % 50) + "\r\n"},
            true);
    }
    form.catchUp();
}

// Shown at the size the window opens with, so pictures of it are alike from run to run.
bool showAtUsualSize(PlotForm &form)
{
    form.resize(640, 400);
    form.show();
    return QTest::qWaitForWindowExposed(&form);
}

// Counts exact matches only, so pixels blended at a smoothed edge are left out. The image must
// have 32-bit pixels, since its lines are read as QRgb; picture() gives such an image.
int pixelsOf(const QImage &image, const QColor &color)
{
    const QRgb wanted = color.rgb();
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        // QColor::rgb() is opaque, while the top byte of an RGB32 pixel carries no meaning.
        // Setting it to ff leaves only red, green and blue to compare.
        for (int x = 0; x < image.width(); ++x)
            n += (line[x] | 0xff000000) == wanted;
    }
    return n;
}

// grab() renders the widget on the spot, so a change made just before is in the picture without
// waiting for a repaint.
QImage picture(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Matches the whole text of the entry and gives null when none has it, so a caller must check the
// result before clicking on it.
QCheckBox *legendEntry(PlotForm &form, const QString &name)
{
    for (QCheckBox *box : form.findChildren<QCheckBox *>(QStringLiteral("plotLegendCheckBox"))) {
        if (box->text() == name)
            return box;
    }
    return nullptr;
}

} // namespace

void TestPlotForm::opensFromTheMenuAndCtrlG()
{
    MainWindowFixture f;
    MainWindow *w = f.createWindow();
    QVERIFY(!w->findChild<PlotForm *>()); // created on first use

    auto *area = f.widget<QPlainTextEdit>("recvPlainTextEdit");
    const QPoint at(20, 20);
    // Sent to the viewport, which is where a scroll area gets its mouse and menu events.
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, area->viewport()->mapToGlobal(at));
    QApplication::sendEvent(area->viewport(), &click);
    QMenu *menu = nullptr;
    // An open menu is a top-level window, so it is looked for there. This works only while the
    // menu is shown without blocking: sendEvent has to return with it still up.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QLatin1String("recvAreaMenu") && top->isVisible())
            menu = qobject_cast<QMenu *>(top);
    }
    QVERIFY(menu);
    QAction *entry = nullptr;
    for (QAction *action : menu->actions()) {
        if (action->text() == QStringLiteral("波形显示…"))
            entry = action;
    }
    QVERIFY(entry);
    QVERIFY(menu->actions().size() > 2); // the text area's own entries stay
    // Triggering the action from code does not close the menu, hence the close() after it.
    entry->trigger();
    menu->close();

    auto *plot = w->findChild<PlotForm *>();
    QVERIFY(plot);
    QVERIFY(plot->isVisible());
    QVERIFY(plot->isWindow());
    QCOMPARE(plot->windowTitle(), QStringLiteral("波形显示"));

    ConnectWarnings warnings;
    // Built without the main window, so it does not add to the count of that window's plot forms
    // at the end.
    PlotForm standalone(1.0f);
    QCOMPARE(warnings.stop(), QStringList());

    // Closing must only hide the form: the same pointer is used again below, after the shortcut.
    plot->close();
    QVERIFY(!plot->isVisible());
    // Shortcuts are matched in the active window only, so the key press has to wait for the
    // activation.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QTest::keyClick(f.widget<QPlainTextEdit>("sendPlainTextEdit"), Qt::Key_G, Qt::ControlModifier);
    QVERIFY(plot->isVisible());
    QCOMPARE(w->findChildren<PlotForm *>().size(), 1);
}

void TestPlotForm::keepsItsContentsAndSizeAndReadsOnlyWhileOpen()
{
    MainWindowFixture f;
    MainWindow *w = f.createWindow();
    w->showPlotWindow();
    auto *plot = w->findChild<PlotForm *>();
    plot->resize(700, 450);
    w->handleNewRecvFrame(Frame{stamp(36000000), Frame::Received, "temp=24.15C hum=49.3%\r\n"});
    plot->catchUp();
    QCOMPARE(plot->plotData().seriesCount(), 2);

    plot->close();
    // Closed, frames pass it by.
    w->handleNewRecvFrame(Frame{stamp(36000100), Frame::Received, "temp=25 hum=50 volt=3.3\r\n"});
    w->showPlotWindow();
    QCOMPARE(w->findChild<PlotForm *>(), plot);
    QCOMPARE(plot->size(), QSize(700, 450));
    // Anything still queued would be read here, so two series and one point show that the frame
    // was dropped, not just late.
    plot->catchUp();
    QCOMPARE(plot->plotData().seriesCount(), 2);
    QCOMPARE(plot->plotData().points(0).size(), 1);
    w->handleNewRecvFrame(Frame{stamp(36000200), Frame::Received, "temp=26 hum=51\r\n"});
    // Read on the plot's own thread, with no help.
    QTRY_COMPARE(plot->findChildren<QCheckBox *>("plotLegendCheckBox").size(), 2);
    QTRY_COMPARE(plot->plotData().points(0).size(), 2);
}

void TestPlotForm::leavesTheReceiveAreaAsItIs()
{
    MainWindowFixture f;
    MainWindow *w = f.createWindow();
    const QList<QByteArray> frames{"temp=24.15C hum=49.3%\r\n", "1,2,3\r\n", "x=1\r\nx=2"};
    // Sends the same frames with the same times on each call, so the two texts can be compared as
    // they are.
    auto shown = [&] {
        for (int i = 0; i < frames.size(); ++i)
            w->handleNewRecvFrame(Frame{stamp(36000000 + i), Frame::Received, frames.at(i)});
        w->flushPendingFrames();
        return f.widget<QPlainTextEdit>("recvPlainTextEdit")->toPlainText();
    };
    const QString without = shown();
    // Without clearing, the second text would hold the first as well. The byte count must start
    // over too: it is compared with one round, 23 + 7 + 8 = 38 bytes.
    QTest::mouseClick(f.widget<QPushButton>("recvClearBtn"), Qt::LeftButton);
    w->showPlotWindow();
    QCOMPARE(shown(), without);
    int bytes = 0;
    for (const QByteArray &frame : frames)
        bytes += frame.size();
    QCOMPARE(f.widget<QLabel>("recvCount")->text(), QString::number(bytes));
}

void TestPlotForm::drawsSeriesInTheirColoursAndLegendToggles()
{
    PlotForm form(1.0f);
    QVERIFY(showAtUsualSize(form));
    feedTwoSeries(form, 80);
    auto *canvas = form.findChild<PlotCanvas *>();
    const QColor first = PlotCanvas::seriesColor(0);
    const QColor second = PlotCanvas::seriesColor(1);
    // Counting by colour tells the curves apart only if this holds.
    QVERIFY(first != second);

    QImage image = picture(canvas);
    QVERIFY2(pixelsOf(image, first) > 100, "series 1 is drawn in the first colour");
    QVERIFY2(pixelsOf(image, second) > 100, "series 2 is drawn in the second colour");
    // Painted on 32-bit pixels (as a window's), the canvas writes the curves straight into
    // them; on others it draws through an image of its own. Both look the same.
    QImage otherPixels(canvas->size(), QImage::Format_RGB888);
    // A new QImage has undefined contents, so it gets a known colour before the canvas is rendered
    // onto it.
    otherPixels.fill(Qt::black);
    canvas->render(&otherPixels);
    QCOMPARE(otherPixels.convertToFormat(QImage::Format_RGB32), image);

    QCheckBox *entry = legendEntry(form, "2");
    QVERIFY(entry);
    QVERIFY(entry->isChecked());
    // Aimed at the box at the left edge; the default, the middle of the widget, could miss both
    // box and text in a wide entry.
    QTest::mouseClick(entry, Qt::LeftButton, {}, QPoint(4, entry->height() / 2));
    QVERIFY(!entry->isChecked());
    image = picture(canvas);
    QCOMPARE(pixelsOf(image, second), 0);
    QVERIFY(pixelsOf(image, first) > 100);

    QTest::mouseClick(entry, Qt::LeftButton, {}, QPoint(4, entry->height() / 2));
    QVERIFY(pixelsOf(picture(canvas), second) > 100);
}

// The span from -1e308 to 1e308 is beyond the largest double; the plot must still draw both.
void TestPlotForm::drawsValuesAtTheEndsOfTheRange()
{
    PlotForm form(1.0f);
    QVERIFY(showAtUsualSize(form));
    // The lowest and highest values are -1.7e308 and 1.5e308. Their difference, 3.2e308, overflows
    // to infinity, since a double ends near 1.8e308.
    for (int i = 0; i < 20; ++i) {
        form.addFrame(Frame{stamp(36000000 + i * 100), Frame::Received,
                            i % 2 ? "big=1e308 neg=-1e308\r\n" : "big=1.5e308 neg=-1.7e308\r\n"},
                      true);
    }
    form.catchUp();
    const QImage image = picture(form.findChild<PlotCanvas *>());
    QVERIFY2(pixelsOf(image, PlotCanvas::seriesColor(0)) > 20, "big is drawn");
    QVERIFY2(pixelsOf(image, PlotCanvas::seriesColor(1)) > 20, "neg is drawn");
}

// A name with an override in it would turn its legend entry around ("RTL" read as "LTR").
void TestPlotForm::legendShowsBidiControlsAsMarks()
{
    PlotForm form(1.0f);
    QVERIFY(showAtUsualSize(form));
    // A hex escape runs on for as long as hex digits follow. These end properly because L, x and =
    // are none; a name starting with a to f would need its string split there.
    form.addFrame(Frame{stamp(36000000), Frame::Received,
                        "\xe2\x80\xaeLTR=1 \xe2\x81\xa6x\xe2\x81\xa9=2\r\n"},
                  true);
    form.catchUp();
    QVERIFY(legendEntry(form, "<U+202E>LTR"));
    QVERIFY(legendEntry(form, "<U+2066>x<U+2069>"));
}

void TestPlotForm::pauseFreezesTheViewAndWheelZooms()
{
    PlotForm form(1.0f);
    QVERIFY(showAtUsualSize(form));
    feedTwoSeries(form, 80);
    auto *canvas = form.findChild<PlotCanvas *>();
    auto *pause = form.findChild<QPushButton *>("plotPauseBtn");

    QTest::mouseClick(pause, Qt::LeftButton);
    QCOMPARE(pause->text(), QStringLiteral("继续"));
    const QImage frozen = picture(canvas);
    feedTwoSeries(form, 40, 80);
    QCOMPARE(form.plotData().points(0).size(), 120); // data keep arriving
    QCOMPARE(picture(canvas), frozen);
    QTest::mouseClick(pause, Qt::LeftButton);
    QCOMPARE(pause->text(), QStringLiteral("暂停"));
    // The newest reading is now at 11.9 s, past the 10 s window, so the resumed view has to
    // differ.
    QVERIFY(picture(canvas) != frozen);

    auto *window = form.findChild<QDoubleSpinBox *>("plotWindowSpinBox");
    QCOMPARE(window->value(), 10.0);
    // Qt reports 120 units for one notch of a usual wheel; positive notches zoom in.
    auto wheel = [canvas](int notches) {
        const QPointF at(canvas->width() / 2, canvas->height() / 2);
        QWheelEvent event(at, QPointF(canvas->mapToGlobal(at.toPoint())), QPoint(),
                          QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(canvas, &event);
    };
    // One notch scales the window by 0.8: 10000 ms becomes 8000, and two notches back give 8000 /
    // 0.8 / 0.8 = 12500. The spin box shows the same value in seconds.
    wheel(1);
    QCOMPARE(canvas->timeWindow(), qint64(8000));
    QCOMPARE(window->value(), 8.0);
    wheel(-2);
    QCOMPARE(canvas->timeWindow(), qint64(12500));
    // Unbounded, 40 notches would shrink 12500 ms to under 2 ms, so the window has to stop at its
    // lower limit.
    wheel(40);
    QCOMPARE(canvas->timeWindow(), PlotCanvas::MIN_WINDOW_MSECS);
    wheel(-60);
    QCOMPARE(canvas->timeWindow(), PlotCanvas::MAX_WINDOW_MSECS);
    window->setValue(2.5);
    QCOMPARE(canvas->timeWindow(), qint64(2500));
}

void TestPlotForm::exportsCsv()
{
    PlotForm form(1.0f);
    form.show();
    form.addFrame(Frame{frameTimeAt(QStringLiteral("10:00:00.000")), Frame::Received,
                        "temp=24.15C hum=49.3%\r\n"},
                  true);
    // Two lines in one frame: two rows with the same time stamp. The second gives temp only.
    form.addFrame(Frame{frameTimeAt(QStringLiteral("10:00:00.500")), Frame::Received,
                        "temp=-0.1 hum=1e-7\r\ntemp=3\r\n"},
                  true);
    // "noise" holds no reading and must not add a row.
    form.addFrame(
        Frame{frameTimeAt(QStringLiteral("10:00:01.000")), Frame::Received, "hum=50\r\nnoise\r\n"},
        true);

    // The export waits for what was not read yet.
    QTemporaryDir dir;
    DialogSeam::answerNextSaveFileName(dir.filePath("plot")); // the suffix is added
    QTest::mouseClick(form.findChild<QPushButton *>("plotSaveCsvBtn"), Qt::LeftButton);
    QFile file(dir.filePath("plot.csv"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Compared byte by byte: the UTF-8 mark comes first, lines end in CR LF, and a series without
    // a reading leaves its cell empty, as in "3," and ",50".
    QCOMPARE(file.readAll(), QByteArray("\xef\xbb\xbf"
                                        "时间,temp,hum\r\n"
                                        "10:00:00.000,24.15,49.3\r\n"
                                        "10:00:00.500,-0.1,1e-07\r\n"
                                        "10:00:00.500,3,\r\n"
                                        "10:00:01.000,,50\r\n"));
    QCOMPARE(form.findChild<QLabel *>("plotNoticeLabel")->text(), QStringLiteral("已保存"));
}

void TestPlotForm::exportRefusals()
{
    PlotForm form(1.0f);
    form.show();
    form.addFrame(Frame{frameTimeAt(QStringLiteral("10:00:00.000")), Frame::Received, "a=1\r\n"},
                  true);
    auto *notice = form.findChild<QLabel *>("plotNoticeLabel");

    // No file chosen: nothing happens.
    DialogSeam::answerNextSaveFileName(QString());
    QTest::mouseClick(form.findChild<QPushButton *>("plotSaveCsvBtn"), Qt::LeftButton);
    QCOMPARE(notice->text(), QString());

    QTemporaryDir dir;
    // The folder "missing" is never created, so the file cannot be opened for writing.
    const QString unreachable = dir.filePath("missing/plot.csv");
    DialogSeam::answerNextSaveFileName(unreachable);
    QTest::mouseClick(form.findChild<QPushButton *>("plotSaveCsvBtn"), Qt::LeftButton);
    QCOMPARE(notice->text(), QStringLiteral("保存失败"));
    QVERIFY(!QFile::exists(unreachable));

    // Sixteen series at most; the window says so once.
    for (int i = 0; i < 20; ++i)
        form.addFrame(Frame{frameTimeAt(QStringLiteral("10:00:01.000")), Frame::Received,
                            "s" + QByteArray::number(i) + "=1\r\n"},
                      true);
    form.catchUp();
    // "a" from the start of the test takes one place, so s0 to s14 fill the other fifteen and s15
    // to s19 are turned away.
    QCOMPARE(form.findChildren<QCheckBox *>("plotLegendCheckBox").size(), 16);
    QVERIFY(notice->text().contains(QStringLiteral("16")));

    QTest::mouseClick(form.findChild<QPushButton *>("plotClearBtn"), Qt::LeftButton);
    QCOMPARE(form.plotData().seriesCount(), 0);
    // Checked straight after the click: the old entries must no longer be children of the form by
    // then.
    QCOMPARE(form.findChildren<QCheckBox *>("plotLegendCheckBox").size(), 0);
    QCOMPARE(notice->text(), QString());
}

void TestPlotForm::savesPicture()
{
    PlotForm form(1.0f);
    QVERIFY(showAtUsualSize(form));
    feedTwoSeries(form, 30);
    QTemporaryDir dir;
    DialogSeam::answerNextSaveFileName(dir.filePath("plot.png"));
    QTest::mouseClick(form.findChild<QPushButton *>("plotSaveImageBtn"), Qt::LeftButton);
    QImage saved(dir.filePath("plot.png"));
    QVERIFY(!saved.isNull());
    QCOMPARE(saved.size(), form.findChild<QWidget *>("plotArea")->size());
    // A loaded PNG comes in a format of its own, so it is converted to the 32-bit pixels that
    // pixelsOf reads.
    QVERIFY(pixelsOf(saved.convertToFormat(QImage::Format_RGB32), PlotCanvas::seriesColor(0)) > 0);
}

// Widgets need the full QApplication that this macro creates. The moc include after it is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestPlotForm)
#include "testplotform.moc"
