#include "common/ptypair.h"
#include "mainwindow/mainwindowfixture.h"
#include "scriptui/scriptform.h"
#include "ui/moremenuform.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace {
void quiet(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    if (type != QtDebugMsg)
        fprintf(stderr, "%s\n", qPrintable(msg));
}
} // namespace

// The script window of the main window, reached from the more menu, against a pseudo-terminal
// playing the device: its scripts open the panel's port, talk to the device through the session,
// and the receive area shows both ways.
class TestScriptWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void scriptTalksToDeviceThroughTheSession();
    void stopEndsEndlessLoopWhileWindowAnswers();
    void errorShowsItsLine_data();
    void errorShowsItsLine();
    void keptScriptsRoundTripAndBounds();

private:
    ScriptForm *openScriptWindow();
    /** Runs the source in the window and waits for the run's end; false on a timeout. */
    bool runToEnd(const QString &source, int timeoutMs = 10000);
    QString readDevice(int timeoutMs);
    QString logText() const;
    QString statusText() const;

    std::unique_ptr<PtyPair> pty;
    std::unique_ptr<MainWindowFixture> f;
    MainWindow *w = nullptr;
    ScriptForm *form = nullptr;
    QtMessageHandler previousHandler = nullptr;
};

void TestScriptWindow::init()
{
    previousHandler = qInstallMessageHandler(quiet);
    pty = std::make_unique<PtyPair>();
    QVERIFY(pty->isValid());
    f = std::make_unique<MainWindowFixture>(QList<PortEntry>{{pty->slavePath(), "x"}});
    w = f->createWindow();
    form = openScriptWindow();
    QVERIFY(form);
}

void TestScriptWindow::cleanup()
{
    form = nullptr;
    f.reset();
    pty.reset();
    qInstallMessageHandler(previousHandler);
}

ScriptForm *TestScriptWindow::openScriptWindow()
{
    // As the user gets there: the more menu, its further functions, "脚本…".
    QTest::mouseClick(f->widget<QPushButton>("moreFunctionBtn"), Qt::LeftButton);
    auto *menu = w->findChild<MoreMenuForm *>();
    if (!menu)
        return nullptr;
    QAction *entry = nullptr;
    for (QAction *action : menu->moreFunctionsMenu()->actions()) {
        if (action->text() == QStringLiteral("脚本…"))
            entry = action;
    }
    if (!entry)
        return nullptr;
    entry->trigger();
    menu->hide();
    auto *scriptForm = w->findChild<ScriptForm *>();
    return scriptForm && scriptForm->isVisible() ? scriptForm : nullptr;
}

bool TestScriptWindow::runToEnd(const QString &source, int timeoutMs)
{
    form->findChild<QPlainTextEdit *>("scriptEdit")->setPlainText(source);
    QTest::mouseClick(form->findChild<QPushButton *>("scriptRunBtn"), Qt::LeftButton);
    QElapsedTimer timer;
    timer.start();
    while (form->isRunning() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The log comes in periods; the last lines with the end.
    QCoreApplication::processEvents();
    return !form->isRunning();
}

QString TestScriptWindow::readDevice(int timeoutMs)
{
    QByteArray got;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        pollfd p{pty->masterFd(), POLLIN, 0};
        if (poll(&p, 1, 10) > 0) {
            char buffer[256];
            const ssize_t n = ::read(pty->masterFd(), buffer, sizeof buffer);
            if (n > 0)
                got.append(buffer, int(n));
            if (got.contains('\n'))
                break;
        }
    }
    return QString::fromUtf8(got);
}

QString TestScriptWindow::logText() const
{
    return form->findChild<QPlainTextEdit *>("scriptLogEdit")->toPlainText();
}

QString TestScriptWindow::statusText() const
{
    return form->findChild<QLabel *>("scriptStatusLabel")->text();
}

void TestScriptWindow::scriptTalksToDeviceThroughTheSession()
{
    form->findChild<QPlainTextEdit *>("scriptEdit")
        ->setPlainText("port.open();\n"
                       "send('PING\\r\\n');\n"
                       "var answer = expect(/PONG \\d+/, 5000);\n"
                       "log('got ' + answer);\n"
                       "exit(3);\n");
    QTest::mouseClick(form->findChild<QPushButton *>("scriptRunBtn"), Qt::LeftButton);
    // The script opened the panel's port: the panel says so.
    QTRY_VERIFY_WITH_TIMEOUT(w->portOpen, 5000);
    QCOMPARE(f->widget<QPushButton>("openCloseComBtn")->text(), QStringLiteral("关闭串口"));
    QCOMPARE(readDevice(5000), QStringLiteral("PING\r\n"));
    QCOMPARE(::write(pty->masterFd(), "PONG 7\r\n", 8), ssize_t(8));
    QTRY_VERIFY_WITH_TIMEOUT(!form->isRunning(), 10000);
    QCOMPARE(logText(), QStringLiteral("got PONG 7"));
    QCOMPARE(statusText(), QStringLiteral("已结束，退出码 3"));
    // The receive area shows the script's send as a sent frame and the device's answer.
    w->flushPendingFrames();
    const FrameCache &cache = w->frameCache();
    QCOMPARE(cache.size(), 2);
    QVERIFY(!cache.isReceived(0));
    QCOMPARE(cache.dataAt(0), QByteArray("PING\r\n"));
    QVERIFY(cache.isReceived(1));
    QCOMPARE(cache.dataAt(1), QByteArray("PONG 7\r\n"));
}

void TestScriptWindow::stopEndsEndlessLoopWhileWindowAnswers()
{
    form->findChild<QPlainTextEdit *>("scriptEdit")
        ->setPlainText("var n = 0;\nwhile (true) { ++n; if (n % 100000 == 0) log(n); }\n");
    QTest::mouseClick(form->findChild<QPushButton *>("scriptRunBtn"), Qt::LeftButton);
    QVERIFY(form->isRunning());
    // Meanwhile the window answers: a window that waited for the script would not see its 10 ms
    // timer fire at all; a busy machine may only delay some of the ticks.
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
    ticker.start(10);
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(500);
    ticker.stop();
    QVERIFY2(ticks >= 5,
             qPrintable(QStringLiteral("%1 ticks in %2 ms").arg(ticks).arg(clock.elapsed())));
    QTRY_VERIFY(!logText().isEmpty());
    QVERIFY(!form->findChild<QPushButton *>("scriptRunBtn")->isEnabled());

    QElapsedTimer timer;
    timer.start();
    QTest::mouseClick(form->findChild<QPushButton *>("scriptStopBtn"), Qt::LeftButton);
    while (form->isRunning() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    const qint64 elapsed = timer.elapsed();
    QVERIFY(!form->isRunning());
    QVERIFY2(elapsed < 100, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
    QCOMPARE(statusText(), QStringLiteral("已停止"));
    QVERIFY(form->findChild<QPushButton *>("scriptRunBtn")->isEnabled());
}

void TestScriptWindow::errorShowsItsLine_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("line");
    QTest::newRow("uncaught error") << "log('a');\nlog('b');\nnoSuchFunction();\nlog('c');" << 3;
    QTest::newRow("failed expect") << "\nexpect(/never/, 200);" << 2;
    QTest::newRow("send while closed") << "send('x');" << 1;
}

void TestScriptWindow::errorShowsItsLine()
{
    QFETCH(QString, source);
    QFETCH(int, line);
    QVERIFY(runToEnd(source));
    const QString mark = QStringLiteral("第 %1 行出错").arg(line);
    QVERIFY2(statusText().startsWith(mark), qPrintable(statusText()));
    QVERIFY2(logText().contains(mark), qPrintable(logText()));
    // The cursor stands on the line, for the fix.
    auto *editor = form->findChild<QPlainTextEdit *>("scriptEdit");
    QCOMPARE(editor->textCursor().blockNumber(), line - 1);
}

void TestScriptWindow::keptScriptsRoundTripAndBounds()
{
    auto *recent = form->findChild<QComboBox *>("scriptRecentComboBox");
    // A script too big to keep runs, but is not kept.
    const QString big = "// " + QString(MyConfigure::MAX_SCRIPT_BYTES, QLatin1Char('x')) + "\n";
    QVERIFY(runToEnd(big));
    QCOMPARE(f->config->scripts, QStringList());
    for (int i = 0; i < MyConfigure::MAX_SCRIPTS + 2; ++i)
        QVERIFY(runToEnd(QStringLiteral("log(%1);").arg(i)));
    // Running one again moves it to the front instead of keeping it twice.
    QVERIFY(runToEnd(QStringLiteral("log(5);")));
    QStringList expected{"log(5);"};
    for (int i = MyConfigure::MAX_SCRIPTS + 1; expected.size() < MyConfigure::MAX_SCRIPTS; --i) {
        if (i != 5)
            expected << QStringLiteral("log(%1);").arg(i);
    }
    QCOMPARE(f->config->scripts, expected);
    QCOMPARE(recent->count(), MyConfigure::MAX_SCRIPTS);
    QCOMPARE(recent->itemText(0), QStringLiteral("log(5);"));

    // Choosing one puts it back into the editor.
    recent->setCurrentIndex(3);
    emit recent->activated(3);
    QCOMPARE(form->findChild<QPlainTextEdit *>("scriptEdit")->toPlainText(), expected.at(3));

    // The file holds them for the next start.
    MyConfigure reread(f->config->filePath());
    QCOMPARE(reread.scripts, expected);

    // A hand-edited list is held to the same bounds: wrong types, empty, oversize and repeated
    // entries are left out, and no more than the most are read.
    QJsonArray edited{1, QJsonValue::Null, "", big, "a();", "a();"};
    for (int i = 0; i < 20; ++i)
        edited.append(QStringLiteral("b(%1);").arg(i));
    QFile file(f->dir.filePath("edited.cfg"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(QJsonObject{{"scripts", edited}}).toJson());
    file.close();
    MyConfigure fromEdited(file.fileName());
    QCOMPARE(fromEdited.scripts.size(), MyConfigure::MAX_SCRIPTS);
    QCOMPARE(fromEdited.scripts.first(), QStringLiteral("a();"));
    QCOMPARE(fromEdited.scripts.last(), QStringLiteral("b(8);"));
}

QTEST_MAIN(TestScriptWindow)
#include "testscriptwindow.moc"
