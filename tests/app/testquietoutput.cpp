#include "common/ptypair.h"
#include "mainwindow/mainwindowfixture.h"

#include <QtTest>

namespace {
QStringList *collected = nullptr;

void collect(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (collected && type == QtDebugMsg)
        collected->append(message);
}
} // namespace

// A stream of frames writes nothing to the debug output unless the chatty lines are switched on;
// switched on, they read as they always have.
class TestQuietOutput : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { Q_INIT_RESOURCE(resources); }
    void cleanup();
    void framesLogOnlyWhenSwitchedOn_data();
    void framesLogOnlyWhenSwitchedOn();
};

void TestQuietOutput::cleanup()
{
    QLoggingCategory::setFilterRules(QString());
}

void TestQuietOutput::framesLogOnlyWhenSwitchedOn_data()
{
    QTest::addColumn<QString>("rules");
    QTest::addColumn<int>("frameLines");
    QTest::newRow("by default") << QString() << 0;
    QTest::newRow("switched on") << "zintar.verbose.debug=true" << 3;
}

void TestQuietOutput::framesLogOnlyWhenSwitchedOn()
{
    QFETCH(QString, rules);
    QFETCH(int, frameLines);
    QLoggingCategory::setFilterRules(rules);
    PtyPair pty;
    QVERIFY(pty.isValid());
    MainWindowFixture f({{pty.slavePath(), QStringLiteral("virtual")}});
    MainWindow *w = f.createWindow();
    QVERIFY(w->openPortAtStart(pty.slavePath()));
    QTRY_VERIFY_WITH_TIMEOUT(w->portOpen, 5000);

    QStringList lines;
    collected = &lines;
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    for (const char *frame : {"one", "two", "three"}) {
        const int before = w->frameCache().size();
        QVERIFY(pty.write(frame));
        QTRY_COMPARE_WITH_TIMEOUT(w->frameCache().size(), before + 1, 5000);
    }
    qInstallMessageHandler(previous);
    collected = nullptr;
    // The count goes on over the windows of this process, so only the form of the line is known.
    const QRegularExpression frameLine(QStringLiteral("^testCount \\d+$"));
    QCOMPARE(lines.filter(frameLine).size(), frameLines);
    if (frameLines == 0)
        QVERIFY2(lines.isEmpty(), qPrintable(lines.join('\n')));
}

QTEST_MAIN(TestQuietOutput)
#include "testquietoutput.moc"
