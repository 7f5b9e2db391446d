/*
 * Compares the port lists from before and after a rescan, and checks the text built from the
 * difference. Each row gives both lists, the entries expected as removed and added, and the exact
 * message. change() feeds the result of portListChange into portListChangeMessage, so one row
 * covers both steps.
 */
#include "serial/portlistchange.h"

#include <QtTest>

// What a rescan of the system's ports changed, and the toast that tells it.
class TestPortListChange : public QObject
{
    Q_OBJECT
private slots:
    void change_data();
    void change();
};

void TestPortListChange::change_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QString>("message");
    const QString a = QStringLiteral("COM1-USB Serial");
    const QString b = QStringLiteral("COM2-Bluetooth");
    const QString c = QStringLiteral("COM3-CH340");
    QTest::newRow("same") << QStringList{a, b} << QStringList{a, b} << QStringList{}
                          << QStringList{} << QString();
    QTest::newRow("same, other order")
        << QStringList{a, b} << QStringList{b, a} << QStringList{} << QStringList{} << QString();
    // The message names the port without its description. The trailing blanks are part of the
    // expected text.
    QTest::newRow("one gone") << QStringList{a, b} << QStringList{b} << QStringList{a}
                              << QStringList{} << QStringLiteral("COM1 已被移除  ");
    QTest::newRow("one new") << QStringList{a} << QStringList{a, c} << QStringList{}
                             << QStringList{c} << QStringLiteral("新添加COM3 ");
    // Removals are told before additions, whatever their places in the lists.
    QTest::newRow("gone and new") << QStringList{a, b} << QStringList{c, b} << QStringList{a}
                                  << QStringList{c} << QStringLiteral("COM1 已被移除  新添加COM3 ");
    QTest::newRow("all gone, in list order")
        << QStringList{c, a, b} << QStringList{} << QStringList{c, a, b} << QStringList{}
        << QStringLiteral("COM3 COM1 COM2 已被移除  ");
    QTest::newRow("first ports") << QStringList{} << QStringList{a, b} << QStringList{}
                                 << QStringList{a, b} << QStringLiteral("新添加COM1 COM2 ");
    // Whole entries are compared, so a changed description counts as one removal and one addition,
    // and COM1 is named in both parts.
    QTest::newRow("same port, new description")
        << QStringList{a} << QStringList{QStringLiteral("COM1-Other")} << QStringList{a}
        << QStringList{QStringLiteral("COM1-Other")}
        << QStringLiteral("COM1 已被移除  新添加COM1 ");
    // The entry stands twice in the old list but once in the removed list, and so once in the
    // message.
    QTest::newRow("doubled entry named once")
        << QStringList{a, a} << QStringList{} << QStringList{a} << QStringList{}
        << QStringLiteral("COM1 已被移除  ");
}

void TestPortListChange::change()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(QStringList, removed);
    QFETCH(QStringList, added);
    QFETCH(QString, message);
    const PortListChange got = portListChange(before, after);
    QCOMPARE(got.removed, removed);
    QCOMPARE(got.added, added);
    // isEmpty() must agree with both lists: a removal alone or an addition alone already counts as
    // a change.
    QCOMPARE(got.isEmpty(), removed.isEmpty() && added.isEmpty());
    QCOMPARE(portListChangeMessage(got), message);
}

QTEST_GUILESS_MAIN(TestPortListChange)
#include "testportlistchange.moc"
