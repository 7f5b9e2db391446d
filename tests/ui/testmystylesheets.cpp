#include "mainwindow/mainwindowfixture.h"
#include "ui/mystylesheets.h"

#include <QtTest>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QRawFont>
#include <QRegularExpression>
#include <QSvgRenderer>

// The application style sheet, the images it names, and the fonts it names as they resolve on
// a system without the Windows fonts.
class TestMyStyleSheets : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { Q_INIT_RESOURCE(resources); }
    void cleanup() { MainWindow::overrideLogicalDpi(0); }
    void sheetForScale_data();
    void sheetForScale();
    void namedImagesAreInTheResources_data();
    void namedImagesAreInTheResources();
    void mainWindowAppliesItsScale();
    void namedFontsHaveChineseAndFixedPitch();
};

void TestMyStyleSheets::sheetForScale_data()
{
    QTest::addColumn<float>("scale");
    QTest::addColumn<int>("font");
    QTest::addColumn<int>("radio");
    QTest::addColumn<int>("check");
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("history");
    QTest::newRow("1.0") << 1.0f << 13 << 23 << 24 << 28 << 31;
    QTest::newRow("1.25") << 1.25f << 16 << 28 << 30 << 35 << 38;
    QTest::newRow("1.5") << 1.5f << 19 << 34 << 36 << 42 << 46;
    QTest::newRow("1.75") << 1.75f << 22 << 40 << 42 << 49 << 54;
}

void TestMyStyleSheets::sheetForScale()
{
    QFETCH(float, scale);
    QFETCH(int, font);
    QFETCH(int, radio);
    QFETCH(int, check);
    QFETCH(int, item);
    QFETCH(int, history);
    const QString sheet = MyStyleSheets::buildStyleSheet(scale);

    // Every filled value has two digits at the four scales, so the length never changes; a lost
    // or doubled character anywhere in the twelve templates shows here.
    QCOMPARE(sheet.size(), 5418);
    QVERIFY2(!sheet.contains('%'), "a placeholder was left unfilled");
    QVERIFY(sheet.startsWith(QStringLiteral("*{ font-family: \"Microsoft Yahei\"}*{ font-size: ")
                             + QString::number(font) + "px }*{ font-weight: 400 }"));
    QVERIFY(sheet.endsWith(
        QStringLiteral("QLabel#errorLabel, QLabel#splitterNoticeLabel{color: red}")));

    const QStringList fragments = {
        QString(".QWidget {background-color: white}QPushButton{font-size: %1px}").arg(font),
        QString("QRadioButton::indicator {width: %1px;height: %1px; }").arg(radio),
        QString("QCheckBox {font-size: %1px; spacing: 1px;color:#313131}").arg(font + 1),
        QString("QCheckBox::indicator { width: %1px;height: %1px;} ").arg(check),
        QString("QPlainTextEdit {font-family: \"courier new\";font-size: %1px; ").arg(font + 1),
        QString("QPushButton#advPushButton{font-size: %1px;color:white;").arg(font - 1),
        QString("QComboBox::down-arrow {width:%1px;height:%1px;").arg(check),
        QString("QComboBox QAbstractItemView::item { height:%1px;}").arg(item),
        // The placeholder is %12 itself: at 1.0 this is 31px, never 312px.
        QString("QListView#historyListView::item{height:%1px}").arg(history),
        QString("QLabel#aboutTitleLabel{font-size: %1px }").arg(font + 2),
        QString("}QToolTip {border:0px}QWidget#MoreSpSettingForm,"),
    };
    for (const QString &fragment : fragments)
        QVERIFY2(sheet.contains(fragment), qPrintable(fragment));
}

void TestMyStyleSheets::namedImagesAreInTheResources_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("size");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("check box on") << ":/checkbox_checked.svg" << 48 << QColor("#e91e63");
    QTest::newRow("check box on, hover")
        << ":/checkbox_checked_hover.svg" << 48 << QColor("#d81b60");
    QTest::newRow("check box off") << ":/checkbox_unchecked.svg" << 48 << QColor("#a1a1a1");
    QTest::newRow("check box off, hover")
        << ":/checkbox_unchecked_hover.svg" << 48 << QColor("#616161");
    QTest::newRow("radio on") << ":/radio_button_checked.svg" << 48 << QColor("#e91e63");
    QTest::newRow("radio on, hover")
        << ":/radio_button_checked_hover.svg" << 48 << QColor("#d81b60");
    QTest::newRow("radio off") << ":/radio_button_unchecked.svg" << 48 << QColor("#a1a1a1");
    QTest::newRow("radio off, hover")
        << ":/radio_button_unchecked_hover.svg" << 48 << QColor("#616161");
    QTest::newRow("drop-down arrow") << ":/ic_arrow_drop_down_36px.svg" << 36 << QColor(Qt::black);
}

void TestMyStyleSheets::namedImagesAreInTheResources()
{
    QFETCH(QString, path);
    QFETCH(int, size);
    QFETCH(QColor, colour);

    // The row list must be exactly the sheet's urls: a renamed image or a missing row shows.
    const QString sheet = MyStyleSheets::buildStyleSheet(1.0f);
    QSet<QString> urls;
    QRegularExpressionMatchIterator it =
        QRegularExpression(QStringLiteral("url\\(([^)]*)\\)")).globalMatch(sheet);
    while (it.hasNext())
        urls << it.next().captured(1);
    QCOMPARE(urls.size(), 9);
    QVERIFY2(urls.contains(path), qPrintable(path));

    QSvgRenderer renderer(path);
    QVERIFY(renderer.isValid());
    QCOMPARE(renderer.defaultSize(), QSize(size, size));
    // The style loads the indicators through the image plugins, as QImage does.
    const QImage image = QImage(path).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.size(), QSize(size, size));
    bool found = false;
    for (int y = 0; y < size && !found; ++y) {
        for (int x = 0; x < size && !found; ++x)
            found = image.pixelColor(x, y) == colour;
    }
    QVERIFY2(found, qPrintable(path + " is not drawn in " + colour.name()));
}

void TestMyStyleSheets::mainWindowAppliesItsScale()
{
    MainWindow::overrideLogicalDpi(144);
    MainWindowFixture f;
    MainWindow *w = f.createWindow();
    QCOMPARE(w->scaleFactor, 1.5f);
    QCOMPARE(qApp->styleSheet(), MyStyleSheets::buildStyleSheet(1.5f));
}

void TestMyStyleSheets::namedFontsHaveChineseAndFixedPitch()
{
#ifdef Q_OS_WIN
    QSKIP("Windows has the named fonts themselves");
#endif
    if (!QFontDatabase().families().contains(QStringLiteral("WenQuanYi Micro Hei")))
        QSKIP("needs the CJK font that scripts/setup.sh installs (fonts-wqy-microhei)");
    MainWindowFixture f;
    f.createWindow();
    // The first font chosen for the sheet's family must itself carry Chinese glyphs; a Latin
    // font there leaves empty boxes wherever the fallback chain does not kick in.
    const QRawFont general = QRawFont::fromFont(QFont(QStringLiteral("Microsoft Yahei")));
    QVERIFY2(general.supportsCharacter(QChar(0x4E32)), qPrintable(general.familyName())); // 串
    QVERIFY(QFontInfo(QFont(QStringLiteral("courier new"))).fixedPitch());
}

QTEST_MAIN(TestMyStyleSheets)
#include "testmystylesheets.moc"
