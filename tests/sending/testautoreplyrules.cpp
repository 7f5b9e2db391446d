/*
 * Checks the two list functions behind the close of the rule dialog, without a window, a port or a
 * file. firstRuleProblem names the first mistake that blocks the close and the rule it is in, and
 * enabledRules picks the rules that are kept. Both pass over disabled rules, so unfinished ones
 * may stay in the list.
 */
#include "sending/autoreplyrules.h"

#include <QtTest>

class TestAutoReplyRules : public QObject
{
    Q_OBJECT
private slots:
    void firstProblemBlocksTheClose_data();
    void firstProblemBlocksTheClose();
    void onlyEnabledRulesAreKept();
};

// QVariant carries the test columns, so the enumeration must be declared to it before it can be
// one.
Q_DECLARE_METATYPE(AutoReplyRuleProblem::Kind)

namespace {
AutoReplyCfg rule(bool enable, const QString &includeStr, const QString &sendStr, bool hex)
{
    AutoReplyCfg r;
    r.enable = enable;
    r.includeStr = includeStr;
    r.sendStr = sendStr;
    r.hexSend = hex;
    return r;
}
} // namespace

void TestAutoReplyRules::firstProblemBlocksTheClose_data()
{
    using K = AutoReplyRuleProblem;
    QTest::addColumn<QList<AutoReplyCfg>>("rules");
    QTest::addColumn<AutoReplyRuleProblem::Kind>("kind");
    QTest::addColumn<int>("index");
    // Without a problem the index is -1, as there is no rule to point at.
    QTest::newRow("no rules") << QList<AutoReplyCfg>() << K::None << -1;
    QTest::newRow("sound rules") << QList<AutoReplyCfg>{rule(true, "a", "01 02", true),
                                                        rule(true, "b", "text", false)}
                                 << K::None << -1;
    // Disabled rules are dropped at the close, so nothing about them can block it.
    QTest::newRow("disabled empty condition, disabled bad hex")
        << QList<AutoReplyCfg>{rule(false, "", "", false), rule(false, "a", "1F0A", true)}
        << K::None << -1;
    // The index counts from 0 over the whole list, so the second rule gives 1.
    QTest::newRow("enabled empty condition")
        << QList<AutoReplyCfg>{rule(true, "a", "x", false), rule(true, "", "x", false)}
        << K::EmptyCondition << 1;
    // The digits are fine, but byte pairs must be parted by blanks: "1F 0A" would be the accepted
    // form.
    QTest::newRow("hex reply without blanks")
        << QList<AutoReplyCfg>{rule(true, "a", "1F0A", true)} << K::InvalidHexReply << 0;
    QTest::newRow("bug: blanks-only hex reply")
        << QList<AutoReplyCfg>{rule(true, "a", "   ", true)} << K::InvalidHexReply << 0;
    QTest::newRow("bug: signed hex reply")
        << QList<AutoReplyCfg>{rule(true, "a", "01 -1", true)} << K::InvalidHexReply << 0;
    // A single digit stands for a whole byte, and an empty hex reply is no mistake, unlike an
    // empty condition.
    QTest::newRow("one hex digit and an empty hex reply pass")
        << QList<AutoReplyCfg>{rule(true, "a", "A", true), rule(true, "b", "", true)} << K::None
        << -1;
    // A text rule may send anything, hex-looking or not.
    QTest::newRow("bad hex on a text rule")
        << QList<AutoReplyCfg>{rule(true, "a", "zz", false)} << K::None << -1;
    // Rule 0 is skipped as disabled, and rule 1 is reported before the empty condition of rule 2.
    // Its index stays 1, so disabled rules are still counted.
    QTest::newRow("earlier problem wins")
        << QList<AutoReplyCfg>{rule(false, "", "", false), rule(true, "a", "zz", true),
                               rule(true, "", "", false)}
        << K::InvalidHexReply << 1;
}

void TestAutoReplyRules::firstProblemBlocksTheClose()
{
    QFETCH(QList<AutoReplyCfg>, rules);
    QFETCH(AutoReplyRuleProblem::Kind, kind);
    QFETCH(int, index);
    const AutoReplyRuleProblem problem = firstRuleProblem(rules);
    QCOMPARE(problem.kind, kind);
    QCOMPARE(problem.index, index);
}

void TestAutoReplyRules::onlyEnabledRulesAreKept()
{
    // The blanks in " b " and "X " would expose any trimming, and the disabled rule in the middle
    // shows that the others keep their order.
    const QList<AutoReplyCfg> shown{rule(true, " b ", "X ", false), rule(false, "c", "Z", false),
                                    rule(true, "a", "01 02", true)};
    // Order and texts stay exactly as shown: no trimming.
    QCOMPARE(enabledRules(shown), (QList<AutoReplyCfg>{shown.at(0), shown.at(2)}));
}

// Only plain data is handled, so no GUI application object is needed.
QTEST_GUILESS_MAIN(TestAutoReplyRules)
#include "testautoreplyrules.moc"
