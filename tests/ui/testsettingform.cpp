/*
 * Checks the interval form in two data-driven tests: where its widgets sit at 96 and 144 dpi, and
 * what a typed text turns into once the button is clicked. Each data row builds its own
 * MainWindowFixture, opens the form through the main window and finds widgets by object name, so a
 * renamed widget fails at run time, not at compile time.
 */
#include "common/formgeometry.h"
#include "mainwindow/mainwindowfixture.h"
#include "ui/settingform.h"

#include <QtTest>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The frame-split interval window, opened through the main window as the menu does. An applied
// value must reach the worker's signal at once and the configuration file.
class TestSettingForm : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { Q_INIT_RESOURCE(resources); }
    // Qt Test runs this after each data row, even a failed one, so the dpi set in geometry() does
    // not carry over into applyingTheField().
    void cleanup() { MainWindow::overrideLogicalDpi(0); }
    void geometry_data();
    void geometry();
    void applyingTheField_data();
    void applyingTheField();

private:
    // The result is null if the window has no such child, so callers check it before use. The form
    // belongs to the window, so the fixture must outlive the pointer.
    static SettingForm *openSettings(MainWindowFixture &f)
    {
        f.window->on_settingBtnClick();
        return f.window->findChild<SettingForm *>();
    }
    // Reads the file afresh instead of trusting f.config. An unopened file gives a null value and
    // a missing key an undefined one; neither equals a number, so the comparison fails.
    static QJsonValue storedInterval(const MainWindowFixture &f)
    {
        QFile file(f.config->filePath());
        if (!file.open(QIODevice::ReadOnly))
            return QJsonValue();
        return QJsonDocument::fromJson(file.readAll()).object().value("splitterInterval");
    }
};

void TestSettingForm::geometry_data()
{
    QTest::addColumn<qreal>("dpi");
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QRect>("rect");

    auto row = [](const char *tag, qreal dpi, const char *name, QRect r) {
        QTest::newRow(tag) << dpi << QString::fromLatin1(name) << r;
    };
    // One row of label, field, unit and button, then the notice across the form. At 1.5 every
    // gap is truncated on its own: 5 -> 7, 1 -> 1, 40 -> 60, 15 -> 22.
    row("1.0 form", 96, "SettingForm", {0, 0, 380, 280});
    row("1.0 label", 96, "autoSpliterSettingLabel", {10, 10, 120, 28});
    row("1.0 field", 96, "autoSplitterSettingLineEdit", {135, 10, 50, 28});
    row("1.0 unit", 96, "autoSplitterSettingUnitLabel", {186, 10, 20, 28});
    row("1.0 button", 96, "autoSplitterSettingBtn", {246, 10, 70, 28});
    row("1.0 notice", 96, "splitterNoticeLabel", {15, 43, 350, 90});
    row("1.5 form", 144, "SettingForm", {0, 0, 570, 420});
    row("1.5 label", 144, "autoSpliterSettingLabel", {15, 15, 180, 42});
    row("1.5 field", 144, "autoSplitterSettingLineEdit", {202, 15, 75, 42});
    // Positions add up truncated parts: 202 + 75 + 1 = 278, whereas scaling the finished 186 would
    // give 279. The button follows at 278 + 30 + 60 = 368.
    row("1.5 unit", 144, "autoSplitterSettingUnitLabel", {278, 15, 30, 42});
    row("1.5 button", 144, "autoSplitterSettingBtn", {368, 15, 105, 42});
    row("1.5 notice", 144, "splitterNoticeLabel", {22, 64, 525, 135});
}

void TestSettingForm::geometry()
{
    QFETCH(qreal, dpi);
    QFETCH(QString, widget);
    QFETCH(QRect, rect);
    // Must precede createWindow() so that the window is built under this dpi.
    MainWindow::overrideLogicalDpi(dpi);
    MainWindowFixture f;
    f.createWindow();
    SettingForm *form = openSettings(f);
    QVERIFY(form);
    QCOMPARE(geometryIn(form, widget), rect);
}

void TestSettingForm::applyingTheField_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("applied"); // -1: the text is ignored
    QTest::addColumn<QString>("fieldAfter");

    QTest::newRow("below the range") << "3" << 5 << "5";
    QTest::newRow("above the range") << "250" << 100 << "100";
    QTest::newRow("inside the range") << "50" << 50 << "50";
    QTest::newRow("lower bound") << "5" << 5 << "5";
    QTest::newRow("empty means default") << "" << 10 << "10";
    QTest::newRow("blanks around") << "  20 " << 20 << "20";
    // Beyond 32 bits reads as 0, which the lower limit raises to 5.
    QTest::newRow("eleven nines") << "99999999999" << 5 << "5";
    // From here on the text is refused whole, not clamped: "-5" is not raised to 5 as "3" is, and
    // the field keeps what was typed.
    QTest::newRow("with a unit") << "20ms" << -1 << "20ms";
    QTest::newRow("negative") << "-5" << -1 << "-5";
    QTest::newRow("fraction") << "1.5" << -1 << "1.5";
    QTest::newRow("plus sign") << "+20" << -1 << "+20";
}

void TestSettingForm::applyingTheField()
{
    QFETCH(QString, typed);
    QFETCH(int, applied);
    QFETCH(QString, fieldAfter);
    MainWindowFixture f;
    // No row applies 42, so finding it afterwards proves that nothing was stored.
    f.config->saveSplitterInterval(42);
    MainWindow *w = f.createWindow();
    SettingForm *form = openSettings(f);
    QVERIFY(form);
    QVERIFY(form->isVisible());
    auto *field = form->findChild<QLineEdit *>("autoSplitterSettingLineEdit");
    // The field starts from the stored interval.
    QCOMPARE(field->text(), QStringLiteral("42"));

    QSignalSpy toWorker(w, &MainWindow::newSplitterInterval);
    QVERIFY(toWorker.isValid());
    // Without this the keys would be added to the 42 already there. In the empty row it alone
    // produces the input.
    field->clear();
    QTest::keyClicks(field, typed);
    QTest::mouseClick(form->findChild<QPushButton *>("autoSplitterSettingBtn"), Qt::LeftButton);

    QCOMPARE(field->text(), fieldAfter);
    if (applied < 0) {
        QCOMPARE(toWorker.count(), 0);
        QCOMPARE(f.config->splitterInterval, 42u);
        QCOMPARE(storedInterval(f), QJsonValue(42));
    } else {
        QCOMPARE(toWorker.count(), 1);
        QCOMPARE(toWorker.at(0).at(0).toString(), QString::number(applied));
        // QCOMPARE needs both sides to have the same type, hence the cast here and the 42u above.
        QCOMPARE(f.config->splitterInterval, uint32_t(applied));
        QCOMPARE(storedInterval(f), QJsonValue(applied));
    }
}

QTEST_MAIN(TestSettingForm)
#include "testsettingform.moc"
