/*
 * Runs one data-driven test over three forms, with a fresh main window for each row. A row's form
 * name picks how the form is opened and is also the object name used to find it again. The test
 * shows the form, types into an editor if it has one, closes it, then shows it again and expects
 * the same widget with the same text.
 */
#include "common/connectwarnings.h"
#include "mainwindow/mainwindowfixture.h"
#include "toolsui/toolboxform.h"
#include "ui/morespsettingform.h"
#include "ui/settingform.h"

#include <QtTest>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

// How the main window creates and shows the pop-up, the settings window and the tool box: each
// is built once, connects its slots by name without a miss, and keeps what the user typed.
class TestSubWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { Q_INIT_RESOURCE(resources); }
    void createdOnceAndKept_data();
    void createdOnceAndKept();
};

namespace {

void showByMenu(MainWindow *w, const QString &which)
{
    if (which == QLatin1String("ToolBoxForm"))
        w->on_toolBoxClick();
    else if (which == QLatin1String("SettingForm"))
        w->on_settingBtnClick();
    else
        QTest::mouseClick(w->findChild<QPushButton *>("moreComSettingBtn"), Qt::LeftButton);
}

// Prefers a QPlainTextEdit and falls back to a QLineEdit; null means the form has neither, and the
// caller then skips the text check.
QWidget *typeInto(QWidget *form)
{
    if (auto *edit = form->findChild<QPlainTextEdit *>()) {
        QTest::keyClicks(edit, "12 34");
        return edit;
    }
    if (auto *edit = form->findChild<QLineEdit *>()) {
        QTest::keyClicks(edit, "7");
        return edit;
    }
    return nullptr;
}

// Needs a non-null editor from typeInto(), so whatever is not a QPlainTextEdit is a QLineEdit.
QString textOf(QWidget *editor)
{
    if (auto *edit = qobject_cast<QPlainTextEdit *>(editor))
        return edit->toPlainText();
    return qobject_cast<QLineEdit *>(editor)->text();
}
} // namespace

void TestSubWindows::createdOnceAndKept_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("kind");
    QTest::newRow("tool box") << "ToolBoxForm" << QStringLiteral("工具箱") << int(Qt::Dialog);
    QTest::newRow("settings") << "SettingForm" << QStringLiteral("设置") << int(Qt::Dialog);
    QTest::newRow("line settings")
        << "MoreSpSettingForm" << QStringLiteral("Form") << int(Qt::Popup);
}

void TestSubWindows::createdOnceAndKept()
{
    QFETCH(QString, form);
    QFETCH(QString, title);
    QFETCH(int, kind);
    MainWindowFixture f;
    MainWindow *w = f.createWindow();

    // Starts after the window is built, so the watch spans only the first showing.
    ConnectWarnings watch;
    showByMenu(w, form);
    const QStringList warnings = watch.stop();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));

    auto *shown = w->findChild<QWidget *>(form);
    QVERIFY(shown);
    QVERIFY(shown->isVisible());
    QCOMPARE(shown->parentWidget(), w);
    QCOMPARE(shown->windowTitle(), title);
    // windowType() leaves out the hint flags, so the bare type is compared.
    QCOMPARE(int(shown->windowType()), kind);

    QWidget *editor = typeInto(shown);
    // Read back rather than assumed, so text already in the field does not matter.
    const QString typed = editor ? textOf(editor) : QString();
    shown->close();
    QVERIFY(!shown->isVisible());
    showByMenu(w, form);
    // A second copy would make this 2; a replacement would still give 1, hence the pointer
    // comparison next.
    QCOMPARE(w->findChildren<QWidget *>(form).size(), 1);
    QCOMPARE(w->findChild<QWidget *>(form), shown);
    QVERIFY(shown->isVisible());
    if (editor)
        QCOMPARE(textOf(editor), typed);
}

QTEST_MAIN(TestSubWindows)
#include "testsubwindows.moc"
