/*
 * Drives the checksum tool box through real widgets and checks what its labels, lists and buttons
 * show. Each test function and data row gets a fresh main window from init(), opens the form
 * through openToolBox(), and then reaches the widgets by object name through child(). That order
 * matters, because child() searches below the form pointer that openToolBox() stores. Expected
 * values are literal texts, so padding, letter case and error wording are checked along with the
 * arithmetic.
 */
#include "common/formgeometry.h"
#include "mainwindow/mainwindowfixture.h"
#include "toolsui/toolboxform.h"

#include <QtTest>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>

// The tool box as the user meets it: opened from the main window, typed into, clicked.
class TestToolBoxForm : public QObject
{
    Q_OBJECT
private slots:
    // Registers the resources explicitly, since a linker can drop their automatic registration
    // when they come from a static library.
    void initTestCase() { Q_INIT_RESOURCE(resources); }
    void init();
    void cleanup();
    void geometry_data();
    void geometry();
    void typedInputGivesResult_data();
    void typedInputGivesResult();
    void modeButtonsRefillTheByteCounts();
    void crcModeGivesTheCatalogueValues_data();
    void crcModeGivesTheCatalogueValues();
    void firstOpenShowsResultOfEmptyInput();

private:
    ToolBoxForm *openToolBox();
    // Searches the form's whole subtree by type and object name. The result is null when either
    // does not match, and callers use it unchecked, so renaming a widget in the form means
    // changing the names here.
    template<typename T>
    T *child(const char *name) const
    {
        return form->findChild<T *>(QLatin1String(name));
    }

    std::unique_ptr<MainWindowFixture> fixture;
    // Not owned: it points into the window's object tree and is valid only between openToolBox()
    // and cleanup().
    ToolBoxForm *form = nullptr;
};

void TestToolBoxForm::init()
{
    fixture = std::make_unique<MainWindowFixture>();
}

// QtTest calls this after every data row, also after a failed one. The dpi override is set by a
// static call, not on the fixture's window, so it has to be put back here or a geometry row would
// carry its scale into the next test.
void TestToolBoxForm::cleanup()
{
    fixture.reset();
    form = nullptr;
    MainWindow::overrideLogicalDpi(0);
}

// Returns null when the click produced no form below the window. Callers wrap the call in QVERIFY,
// which ends the test before child() would go through a null form.
ToolBoxForm *TestToolBoxForm::openToolBox()
{
    MainWindow *w = fixture->createWindow();
    w->on_toolBoxClick();
    form = w->findChild<ToolBoxForm *>();
    return form;
}

void TestToolBoxForm::geometry_data()
{
    QTest::addColumn<qreal>("dpi");
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QRect>("rect");

    // QTest wants each streamed value to have exactly its column's type. The typed parameters turn
    // 96 into a qreal, the name into a QString and the braces into a QRect.
    auto row = [](const char *tag, qreal dpi, const char *name, QRect r) {
        QTest::newRow(tag) << dpi << QString::fromLatin1(name) << r;
    };
    // Worked by hand from the design sizes: each position adds the scaled offsets to the widget
    // placed before it; at 1.5 every design figure is truncated on its own (3 -> 4, 5 -> 7).
    row("1.0 window", 96, "ToolBoxForm", {0, 0, 380, 270});
    row("1.0 sum", 96, "sumRadioButton", {10, 10, 100, 28});
    row("1.0 xor", 96, "xorRadioButton", {120, 10, 100, 28});
    row("1.0 count label", 96, "checkBitNumLabel", {13, 43, 90, 28});
    row("1.0 count list", 96, "checkBitNumComboBox", {108, 43, 80, 28});
    row("1.0 hint", 96, "inputHintLabel", {13, 84, 200, 28});
    row("1.0 error", 96, "errorLabel", {210, 84, 160, 28});
    row("1.0 input", 96, "calContentPlainTextEdit", {10, 117, 360, 110});
    row("1.0 result label", 96, "resultLabel", {10, 232, 80, 28});
    row("1.0 result", 96, "checkResult", {95, 232, 80, 28});
    // The CRC mode's widgets: the list stands where the byte count does, wider for the names.
    row("1.0 crc", 96, "crcRadioButton", {230, 10, 100, 28});
    row("1.0 crc label", 96, "crcKindLabel", {13, 43, 90, 28});
    row("1.0 crc list", 96, "crcKindComboBox", {108, 43, 170, 28});
    row("1.0 wire bytes", 96, "crcWireBytesLabel", {180, 232, 180, 28});
    row("1.5 window", 144, "ToolBoxForm", {0, 0, 570, 405});
    row("1.5 sum", 144, "sumRadioButton", {15, 15, 150, 42});
    row("1.5 xor", 144, "xorRadioButton", {180, 15, 150, 42});
    row("1.5 count label", 144, "checkBitNumLabel", {19, 64, 135, 42});
    // x is 19 + 135 + 7 = 161: label position, label width and the truncated gap. Scaling the
    // finished 108 by 1.5 would give 162.
    row("1.5 count list", 144, "checkBitNumComboBox", {161, 64, 120, 42});
    row("1.5 hint", 144, "inputHintLabel", {19, 125, 300, 42});
    row("1.5 error", 144, "errorLabel", {315, 125, 240, 42});
    row("1.5 input", 144, "calContentPlainTextEdit", {15, 174, 540, 165});
    // y is 174 + 165 + 7 = 346, while 232 * 1.5 would be 348: the truncation losses add up down
    // the form.
    row("1.5 result label", 144, "resultLabel", {15, 346, 120, 42});
    row("1.5 result", 144, "checkResult", {142, 346, 120, 42});
    row("1.5 crc", 144, "crcRadioButton", {345, 15, 150, 42});
    row("1.5 crc list", 144, "crcKindComboBox", {161, 64, 255, 42});
    row("1.5 wire bytes", 144, "crcWireBytesLabel", {269, 346, 270, 42});
}

void TestToolBoxForm::geometry()
{
    QFETCH(qreal, dpi);
    QFETCH(QString, widget);
    QFETCH(QRect, rect);
    // Set before the form is opened, so that the window and form are built under this dpi.
    MainWindow::overrideLogicalDpi(dpi);
    QVERIFY(openToolBox());
    QCOMPARE(geometryIn(form, widget), rect);
}

void TestToolBoxForm::typedInputGivesResult_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("exclusiveOr");
    QTest::addColumn<int>("byteCountIndex");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("error");

    // A refused input must both empty the result and show exactly this text; accepted rows expect
    // an empty error label.
    const QString bad = QStringLiteral("请输入正确的16进制数据");
    QTest::newRow("empty input") << "" << false << 0 << "0x00"
                                 << "";
    QTest::newRow("sum of 01 02 03") << "01 02 03" << false << 0 << "0x06"
                                     << "";
    QTest::newRow("xor of 01 02 03") << "01 02 03" << true << 0 << "0x00"
                                     << "";
    QTest::newRow("FF FF, one byte") << "FF FF" << false << 0 << "0xfe"
                                     << "";
    QTest::newRow("FF FF, two bytes") << "FF FF" << false << 1 << "0x01fe"
                                      << "";
    QTest::newRow("FF FF, four bytes") << "FF FF" << false << 3 << "0x000001fe"
                                       << "";
    // trimmed() drops the last blank, so the text ends on a digit pair. The sum 76500 is 0x12ad4,
    // of which two bytes keep 2ad4.
    QTest::newRow("300 x FF, two bytes")
        << QStringLiteral("FF ").repeated(300).trimmed() << false << 1 << "0x2ad4"
        << "";
    QTest::newRow("pairs on two lines") << "1f\n0A" << false << 0 << "0x29"
                                        << "";
    // One digit on its own counts as a byte, yet the row "1F 0" below refuses a single digit that
    // follows a pair.
    QTest::newRow("single digit") << "A" << false << 0 << "0x0a"
                                  << "";
    QTest::newRow("pairs without blank") << "1F0A" << false << 0 << "" << bad;
    QTest::newRow("short last group") << "1F 0" << false << 0 << "" << bad;
    QTest::newRow("not hex digits") << "GG" << true << 0 << "" << bad;
    // Two characters long like a valid pair, so a check of the length alone would let it through.
    QTest::newRow("bug: signed piece") << "-1" << false << 0 << "" << bad;
    QTest::newRow("bug: lone letter") << "G" << false << 0 << "" << bad;
    // Blanks are not the same as no input: the empty text gives 0x00, this one gives the error.
    QTest::newRow("bug: blanks only") << "  " << false << 0 << "" << bad;
}

void TestToolBoxForm::typedInputGivesResult()
{
    QFETCH(QString, typed);
    QFETCH(bool, exclusiveOr);
    QFETCH(int, byteCountIndex);
    QFETCH(QString, result);
    QFETCH(QString, error);
    QVERIFY(openToolBox());
    auto *input = child<QPlainTextEdit>("calContentPlainTextEdit");
    // "1f\n0A" becomes the keys 1f, Return, 0A. An empty text splits into one empty line, so the
    // loop runs once and sends no key.
    const QStringList lines = typed.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(input, Qt::Key_Return);
        QTest::keyClicks(input, lines.at(i));
    }
    // Confirms that the keys arrived unchanged, which separates a typing failure from a wrong
    // result.
    QCOMPARE(input->toPlainText(), typed);
    // The mode click and the byte count each recompute, so even untouched input gets a result.
    auto *modeButton = child<QRadioButton>(exclusiveOr ? "xorRadioButton" : "sumRadioButton");
    QTest::mouseClick(modeButton, Qt::LeftButton);
    // Has to follow the mode click, which puts the list back to its first entry. Set earlier,
    // index 3 for FF FF would be lost and the result would read 0xfe instead of 0x000001fe.
    child<QComboBox>("checkBitNumComboBox")->setCurrentIndex(byteCountIndex);

    QCOMPARE(child<QLabel>("checkResult")->text(), result);
    QCOMPARE(child<QLabel>("errorLabel")->text(), error);
}

void TestToolBoxForm::modeButtonsRefillTheByteCounts()
{
    QVERIFY(openToolBox());
    auto *counts = child<QComboBox>("checkBitNumComboBox");
    auto *sum = child<QRadioButton>("sumRadioButton");
    auto *exclusiveOr = child<QRadioButton>("xorRadioButton");
    // Reads the list anew at each call, so the same helper shows its content before and after a
    // refill.
    auto items = [counts] {
        QStringList texts;
        for (int i = 0; i < counts->count(); ++i)
            texts << counts->itemText(i);
        return texts;
    };
    QVERIFY(sum->isChecked());
    QCOMPARE(items(), QStringList({"1", "2", "3", "4"}));
    QTest::keyClicks(child<QPlainTextEdit>("calContentPlainTextEdit"), "FF FF");
    counts->setCurrentIndex(3);
    QCOMPARE(child<QLabel>("checkResult")->text(), QStringLiteral("0x000001fe"));

    // Clicking the sum mode again starts the byte count over at 1.
    QTest::mouseClick(sum, Qt::LeftButton);
    QCOMPARE(counts->currentText(), QStringLiteral("1"));
    QCOMPARE(child<QLabel>("checkResult")->text(), QStringLiteral("0xfe"));

    QTest::mouseClick(exclusiveOr, Qt::LeftButton);
    QVERIFY(exclusiveOr->isChecked());
    QVERIFY(!sum->isChecked());
    QCOMPARE(items(), QStringList({"1"}));
    // FF xor FF cancels to 0, and the input typed earlier is still in use after the mode change.
    QCOMPARE(child<QLabel>("checkResult")->text(), QStringLiteral("0x00"));

    QTest::mouseClick(sum, Qt::LeftButton);
    QCOMPARE(items(), QStringList({"1", "2", "3", "4"}));
    QCOMPARE(counts->currentIndex(), 0);
}

// No button is clicked and no key sent, so the result has to come from opening the form itself.
void TestToolBoxForm::firstOpenShowsResultOfEmptyInput()
{
    QVERIFY(openToolBox());
    QCOMPARE(child<QLabel>("checkResult")->text(), QStringLiteral("0x00"));
    QCOMPARE(child<QLabel>("errorLabel")->text(), QString());
}

void TestToolBoxForm::crcModeGivesTheCatalogueValues_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("wire");

    // "123456789" typed as hex: the catalogue's check input.
    const QString digits = QStringLiteral("31 32 33 34 35 36 37 38 39");
    // The wire text lists the CRC's bytes low byte first: 0x4b37 goes out as 37 4b. Only the
    // MODBUS kind has such a text; the other kinds expect an empty label.
    QTest::newRow("MODBUS") << digits << "CRC-16/MODBUS"
                            << "0x4b37"
                            << "发送顺序：37 4b";
    QTest::newRow("CCITT-FALSE") << digits << "CRC-16/CCITT-FALSE"
                                 << "0x29b1"
                                 << "";
    QTest::newRow("CRC-8") << digits << "CRC-8"
                           << "0xf4"
                           << "";
    QTest::newRow("CRC-32") << digits << "CRC-32"
                            << "0xcbf43926"
                            << "";
    QTest::newRow("MODBUS request") << "01 03 00 00 00 0A"
                                    << "CRC-16/MODBUS"
                                    << "0xcdc5"
                                    << "发送顺序：c5 cd";
    // With no data the CRC stays at its initial value 0xffff. Its two bytes are equal, so this row
    // cannot reveal a swapped order.
    QTest::newRow("empty input") << ""
                                 << "CRC-16/MODBUS"
                                 << "0xffff"
                                 << "发送顺序：ff ff";
}

void TestToolBoxForm::crcModeGivesTheCatalogueValues()
{
    QFETCH(QString, typed);
    QFETCH(QString, kind);
    QFETCH(QString, result);
    QFETCH(QString, wire);
    QVERIFY(openToolBox());
    QVERIFY(!child<QComboBox>("crcKindComboBox")->isVisible());
    QTest::mouseClick(child<QRadioButton>("crcRadioButton"), Qt::LeftButton);
    // The byte count gives way to the list of CRCs.
    QVERIFY(!child<QComboBox>("checkBitNumComboBox")->isVisible());
    auto *kinds = child<QComboBox>("crcKindComboBox");
    // isVisible() is true only if the parents are shown too, so this also proves that the hidden
    // checks above were not passing merely because the form was hidden.
    QVERIFY(kinds->isVisible());
    // findText() gives -1 for an unknown name, which clears the selection; the comparison that
    // follows then fails instead of testing another CRC.
    kinds->setCurrentIndex(kinds->findText(kind));
    QCOMPARE(kinds->currentText(), kind);
    // The kind is chosen first, so typing must update the result. The empty row sends no key and
    // relies on the result already shown.
    QTest::keyClicks(child<QPlainTextEdit>("calContentPlainTextEdit"), typed);
    QCOMPARE(child<QLabel>("checkResult")->text(), result);
    QCOMPARE(child<QLabel>("crcWireBytesLabel")->text(), wire);

    // Back to the sum: the byte count returns and the wire bytes go.
    QTest::mouseClick(child<QRadioButton>("sumRadioButton"), Qt::LeftButton);
    QVERIFY(child<QComboBox>("checkBitNumComboBox")->isVisible());
    QVERIFY(!kinds->isVisible());
    QCOMPARE(child<QLabel>("crcWireBytesLabel")->text(), QString());
}

// Creates the QApplication that widgets need, unlike the guiless variant. The moc include after it
// is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestToolBoxForm)
#include "testtoolboxform.moc"
