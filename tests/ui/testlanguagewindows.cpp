/*
 * Opens the main window and its secondary windows in Chinese and English, compares chosen titles
 * and widget texts with a table, and measures whether the translated English texts fit their
 * widgets. A data row first sets the language and, for the fit test, the DPI; only then does it
 * build a MainWindowFixture and reach the wanted window through open(). shownText() reads a
 * widget's text and neededWidth() turns it into pixels. Language and DPI are set outside the
 * fixture and outlive it, so cleanup() resets both after each row.
 */
#include "base/translation.h"
#include "mainwindow/mainwindowfixture.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

// The windows in both languages: the texts they show, and room for the English ones in the fixed
// sizes of the design at the scales users run.
class TestLanguageWindows : public QObject
{
    Q_OBJECT
private slots:
    // Registers the compiled-in resource collection by hand, which Qt needs when the collection is
    // linked in from a static library. It runs once, before the first window is built.
    void initTestCase() { Q_INIT_RESOURCE(resources); }
    void cleanup();
    void windowsShowTheirLanguage_data();
    void windowsShowTheirLanguage();
    void englishTextsFit_data();
    void englishTextsFit();
};

// Lets a UiLanguage travel in a QVariant, which addColumn and QFETCH need. The macro has to stand
// at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(UiLanguage)

namespace {

// Opens the named window the way the user does and returns it (the main window for "main").
QWidget *open(MainWindow *w, const QString &window)
{
    // Answered first because findChild() at the end searches the descendants of w and would not
    // return w itself.
    if (window == QLatin1String("main"))
        return w;
    if (window == QLatin1String("ToolBoxForm"))
        w->on_toolBoxClick();
    else if (window == QLatin1String("SettingForm"))
        w->on_settingBtnClick();
    else if (window == QLatin1String("SendAutoReplyForm"))
        w->on_showAutoReplyDialog();
    else if (window == QLatin1String("MoreSpSettingForm"))
        QTest::mouseClick(w->findChild<QPushButton *>("moreComSettingBtn"), Qt::LeftButton);
    else if (window == QLatin1String("PlotForm"))
        w->showPlotWindow();
    else if (window == QLatin1String("MoreMenuForm"))
        QTest::mouseClick(w->findChild<QPushButton *>("moreFunctionBtn"), Qt::LeftButton);
    // The lookup goes by object name, after the window has been opened. It gives null when no such
    // child exists, and the callers check for that before using the result.
    return w->findChild<QWidget *>(window);
}

QString shownText(QWidget *widget)
{
    // QAbstractButton covers push buttons, check boxes, radio buttons and tool buttons in one
    // cast.
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return button->text();
    if (auto *label = qobject_cast<QLabel *>(widget))
        return label->text();
    // Other widgets, such as editors and combo boxes, give a null string. The fit test then skips
    // them, and the language test reads combo boxes itself.
    return QString();
}

// The pixels a one-line text needs inside its widget: what Qt asks for a check box or radio
// button (indicator, gap and text); the text and a little room for the frame of a button.
int neededWidth(QWidget *widget, const QString &text)
{
    // The size hint is built from the widget's own text, not from the text argument, so the two
    // agree only when the caller passes what the widget shows.
    if (qobject_cast<QCheckBox *>(widget) || qobject_cast<QRadioButton *>(widget))
        return widget->sizeHint().width();
    // Measured in the widget's own font, so a font scaled with the window is taken into account.
    const int need = widget->fontMetrics().horizontalAdvance(text);
    // A text 40 px wide needs 44 px on a push button but 40 px in a label.
    return qobject_cast<QPushButton *>(widget) ? need + 4 : need;
}

} // namespace

void TestLanguageWindows::cleanup()
{
    // QTest calls cleanup() after each data row, also after a failed one, so an English or scaled
    // row cannot leak into the next.
    useUiLanguage(UiLanguage::Chinese);
    MainWindow::overrideLogicalDpi(0);
}

void TestLanguageWindows::windowsShowTheirLanguage_data()
{
    // Each row below streams its values in exactly this column order. String literals become
    // QString by way of UTF-8, so the Chinese texts must be stored as UTF-8 in this source.
    QTest::addColumn<UiLanguage>("language");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("widget"); // an object name, or "" for the window's title
    QTest::addColumn<QString>("text");

    const UiLanguage zh = UiLanguage::Chinese;
    const UiLanguage en = UiLanguage::English;
    QTest::newRow("main title zh") << zh << "main"
                                   << ""
                                   << "Zintar串口调试助手 V3.9.1";
    QTest::newRow("main title en") << en << "main"
                                   << ""
                                   << "Zintar Serial Assistant V3.9.1";
    QTest::newRow("open button zh") << zh << "main"
                                    << "openCloseComBtn"
                                    << "打开串口";
    QTest::newRow("open button en") << en << "main"
                                    << "openCloseComBtn"
                                    << "Open";
    QTest::newRow("frames box zh") << zh << "main"
                                   << "autoSplitterFrameCheckBox"
                                   << "自动分帧";
    QTest::newRow("frames box en") << en << "main"
                                   << "autoSplitterFrameCheckBox"
                                   << "Frames";
    QTest::newRow("clear zh") << zh << "main"
                              << "recvClearBtn"
                              << "清除接收";
    QTest::newRow("clear en") << en << "main"
                              << "recvClearBtn"
                              << "Clear";
    QTest::newRow("menu entry zh") << zh << "MoreMenuForm"
                                   << "toolBoxBtn"
                                   << "工具箱";
    QTest::newRow("menu entry en") << en << "MoreMenuForm"
                                   << "toolBoxBtn"
                                   << "Toolbox";
    QTest::newRow("tool box title zh") << zh << "ToolBoxForm"
                                       << ""
                                       << "工具箱";
    QTest::newRow("tool box title en") << en << "ToolBoxForm"
                                       << ""
                                       << "Toolbox";
    QTest::newRow("tool box sum zh") << zh << "ToolBoxForm"
                                     << "sumRadioButton"
                                     << "累加和";
    QTest::newRow("tool box sum en") << en << "ToolBoxForm"
                                     << "sumRadioButton"
                                     << "Sum";
    QTest::newRow("line settings zh") << zh << "MoreSpSettingForm"
                                      << "parityLabel"
                                      << "奇偶校验";
    QTest::newRow("line settings en") << en << "MoreSpSettingForm"
                                      << "parityLabel"
                                      << "Parity";
    // The expected text belongs to the one named button, and "OK" is compared exactly, as are the
    // other texts: case, spaces and punctuation count, like the colon in "Algorithm:" further
    // down.
    QTest::newRow("settings zh") << zh << "SettingForm"
                                 << "autoSplitterSettingBtn"
                                 << "确定";
    QTest::newRow("settings en") << en << "SettingForm"
                                 << "autoSplitterSettingBtn"
                                 << "OK";
    QTest::newRow("auto reply title zh") << zh << "SendAutoReplyForm"
                                         << ""
                                         << "自动回复";
    QTest::newRow("auto reply title en") << en << "SendAutoReplyForm"
                                         << ""
                                         << "Auto reply";
    QTest::newRow("find bar zh") << zh << "main"
                                 << "findNextBtn"
                                 << "下一个";
    QTest::newRow("find bar en") << en << "main"
                                 << "findNextBtn"
                                 << "Next";
    QTest::newRow("tool box CRC en") << en << "ToolBoxForm"
                                     << "crcKindLabel"
                                     << "Algorithm:";
    QTest::newRow("plot title zh") << zh << "PlotForm"
                                   << ""
                                   << "波形显示";
    QTest::newRow("plot title en") << en << "PlotForm"
                                   << ""
                                   << "Plot";
    QTest::newRow("plot pause en") << en << "PlotForm"
                                   << "plotPauseBtn"
                                   << "Pause";
    // Values the port and the settings file use: the same words in both languages.
    QTest::newRow("stored parity en") << en << "MoreSpSettingForm"
                                      << "parityComboBox"
                                      << "None";
}

void TestLanguageWindows::windowsShowTheirLanguage()
{
    QFETCH(UiLanguage, language);
    QFETCH(QString, window);
    QFETCH(QString, widget);
    QFETCH(QString, text);

    // The language is set before the fixture builds the window, so a row checks a window created
    // in that language, not one switched while open.
    QVERIFY(useUiLanguage(language));
    MainWindowFixture f;
    QWidget *form = open(f.createWindow(), window);
    QVERIFY2(form, qPrintable(window));
    // Title rows end here: with an empty name, findChild() would match any child widget instead of
    // reporting a missing one.
    if (widget.isEmpty()) {
        QCOMPARE(form->windowTitle(), text);
        return;
    }
    auto *shown = form->findChild<QWidget *>(widget);
    QVERIFY2(shown, qPrintable(widget));
    // shownText() knows no combo boxes and would return an empty string, so the "None" row needs
    // the current entry read here.
    if (auto *combo = qobject_cast<QComboBox *>(shown))
        QCOMPARE(combo->currentText(), text);
    else
        QCOMPARE(shownText(shown), text);
}

void TestLanguageWindows::englishTextsFit_data()
{
    QTest::addColumn<qreal>("dpi");
    QTest::addColumn<QString>("window");
    // The tag is the DPI divided by 96: 144 / 96 = 1.5. Two scales times seven windows make 14
    // rows, with names such as "ToolBoxForm at 1.5".
    for (const auto &[tag, dpi] : {std::pair{"1.0", qreal(96)}, std::pair{"1.5", qreal(144)}}) {
        for (const char *window : {"main", "MoreMenuForm", "ToolBoxForm", "MoreSpSettingForm",
                                   "SettingForm", "SendAutoReplyForm", "PlotForm"})
            QTest::addRow("%s at %s", window, tag) << dpi << QString::fromLatin1(window);
    }
}

void TestLanguageWindows::englishTextsFit()
{
    QFETCH(qreal, dpi);
    QFETCH(QString, window);

    // Set before either window is built, so the Chinese and the English one have the same scale.
    MainWindow::overrideLogicalDpi(dpi);
    // Only what the translation changes is checked here: a text that reads the same in both
    // languages ("DTR", "OK") has the room the design gave it.
    QHash<QString, QString> chinese;
    {
        // The inner scope destroys the Chinese window before the language changes. Only the texts
        // survive it, keyed by object name, which is how a widget is matched with its counterpart
        // in the second window.
        QVERIFY(useUiLanguage(UiLanguage::Chinese));
        MainWindowFixture f;
        QWidget *form = open(f.createWindow(), window);
        QVERIFY2(form, qPrintable(window));
        for (QWidget *widget : form->findChildren<QWidget *>())
            chinese.insert(widget->objectName(), shownText(widget));
    }
    QVERIFY(useUiLanguage(UiLanguage::English));
    MainWindowFixture f;
    QWidget *form = open(f.createWindow(), window);
    QVERIFY2(form, qPrintable(window));
    // Misfits are collected instead of failing at the first, so one run lists every clipped text
    // of the window.
    QStringList clipped;
    for (QWidget *widget : form->findChildren<QWidget *>()) {
        const QString text = shownText(widget);
        // value() gives a null string for an unknown name, and Qt treats null and empty strings as
        // equal. Widgets without text in both languages therefore drop out here too.
        if (text == chinese.value(widget->objectName()))
            continue;
        // findChildren() also descends into secondary windows that are children of the main
        // window. Comparing window() keeps this row to widgets that lie in the form's own window.
        auto *label = qobject_cast<QLabel *>(widget);
        // Word-wrapped notes and the toast (sized to its message) have no fixed line to fit.
        if (text.isEmpty() || (label && label->wordWrap()) || widget->objectName() == "toastLabel"
            || widget->window() != form->window())
            continue;
        const int need = neededWidth(widget, text);
        // An exact fit passes: a need of 60 px is fine in 60 px and reported in 59.
        if (need > widget->width()) {
            clipped << QStringLiteral("%1 \"%2\": needs %3 px, has %4")
                           .arg(widget->objectName(), text)
                           .arg(need)
                           .arg(widget->width());
        }
    }
    // The joined list becomes the failure message, one widget to a line.
    QVERIFY2(clipped.isEmpty(), qUtf8Printable(clipped.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestLanguageWindows)
#include "testlanguagewindows.moc"
