/*
 * Tests of the small message pop-up, first on its own and then as part of a main window. The
 * table-driven test builds one with a message, optionally passes it through showMessage(), and
 * checks the label's text, its colour and the pop-up's size. The other test checks the state in
 * which the main window keeps its own pop-up until it is needed.
 */
#include "mainwindow/mainwindowfixture.h"
#include "ui/popupmessageboxform.h"

#include <QLabel>
#include <QtTest>

class TestPopUpMessage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void colourTextAndSize_data();
    void colourTextAndSize();
    void mainWindowKeepsOneEmptyPopUp();
};

void TestPopUpMessage::initTestCase()
{
    // The style sheet names images compiled into the widget library.
    Q_INIT_RESOURCE(resources);
}

void TestPopUpMessage::colourTextAndSize_data()
{
    QTest::addColumn<bool>("useShowMessage");
    QTest::addColumn<bool>("normalColor");
    QTest::addColumn<QString>("expectedStyle");
    QTest::addColumn<QSize>("expectedSize");
    // A refusal that never went through showMessage must still read as a warning.
    QTest::newRow("built with a message only") << false << false << "color:red" << QSize(237, 55);
    QTest::newRow("normal colour") << true << true << "color:black" << QSize(300, 40);
    QTest::newRow("warning colour") << true << false << "color:red" << QSize(300, 40);
}

void TestPopUpMessage::colourTextAndSize()
{
    QFETCH(bool, useShowMessage);
    QFETCH(bool, normalColor);
    QFETCH(QString, expectedStyle);
    QFETCH(QSize, expectedSize);

    // Declared before the pop-up, so the pop-up is destroyed first and the owner never tries to
    // delete a child that lives on the stack.
    QWidget owner;
    PopUpMessageBoxForm popUp(&owner, QStringLiteral("first"));
    auto *label = popUp.findChild<QLabel *>(QStringLiteral("messageLabel"));
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("first"));
    QVERIFY(popUp.windowFlags().testFlag(Qt::Popup));
    if (useShowMessage) {
        // A black answer followed by a red one must not keep the black.
        popUp.showMessage(!normalColor, QStringLiteral("before"), 10, 10);
        // The earlier call used the opposite colour and 10 x 10, so colour, text and size can
        // match only if this call replaces all three.
        popUp.showMessage(normalColor, QStringLiteral("当前已经是最新版本"), 300, 40);
        QCOMPARE(label->text(), QStringLiteral("当前已经是最新版本"));
    }
    QCOMPARE(label->styleSheet(), expectedStyle);
    QCOMPARE(popUp.size(), expectedSize);
    // showMessage leaves placing and showing to the owner.
    QVERIFY(!popUp.isVisible());

    // setMessage() changes the text alone; the colour set before it must survive.
    popUp.setMessage(QStringLiteral("second"));
    QCOMPARE(label->text(), QStringLiteral("second"));
    QCOMPARE(label->styleSheet(), expectedStyle);
}

void TestPopUpMessage::mainWindowKeepsOneEmptyPopUp()
{
    MainWindowFixture f;
    MainWindow *w = f.createWindow();
    // Limited to direct children, so message pop-ups that belong to nested widgets are not
    // counted.
    const auto popUps =
        w->findChildren<PopUpMessageBoxForm *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(popUps.size(), 1);
    auto *label = popUps.first()->findChild<QLabel *>(QStringLiteral("messageLabel"));
    QVERIFY(label->text().isEmpty());
    // Red is already in place while the text is still empty, so a message set without
    // showMessage() reads as a warning.
    QCOMPARE(label->styleSheet(), QStringLiteral("color:red"));
    QVERIFY(!popUps.first()->isVisible());
}

QTEST_MAIN(TestPopUpMessage)
#include "testpopupmessage.moc"
