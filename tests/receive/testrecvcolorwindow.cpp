// The receive area's colours in the real window: a device's coloured log, the settings window's
// option, the highlight rules window, noise, and a real shell behind a pseudo-terminal.

#include "../mainwindow/mainwindowfixture.h"
#include "common/frametime.h"

#include "receive/recvsave.h"
#include "receiveui/recvtextedit.h"
#include "receiveui/highlightrulesform.h"
#include "ui/moremenuform.h"
#include "ui/settingform.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The format, as it shows, of the character offset into the first occurrence of needle.
QTextCharFormat formatOf(RecvTextEdit *area, const QString &needle, int offset = 0)
{
    const QTextCursor found = area->document()->find(needle);
    if (found.isNull())
        return QTextCharFormat();
    return area->formatAt(found.selectionStart() + offset);
}

QRgb foregroundOf(RecvTextEdit *area, const QString &needle, int offset = 0)
{
    const QTextCharFormat format = formatOf(area, needle, offset);
    return format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color().rgb()
                                                            : qRgb(0, 0, 0);
}

} // namespace

class TestRecvColorWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void deviceLogInColour();
    void settingOffShowsTheBytes();
    void highlightRulesWindow();
    void noiseNeverHangs();
    void realShell();

private:
    void receiveInPieces(const QByteArray &data, int seed);
    RecvTextEdit *area() const { return fixture->widget<RecvTextEdit>("recvPlainTextEdit"); }

    std::unique_ptr<MainWindowFixture> fixture;
    MainWindow *window = nullptr;
};

void TestRecvColorWindow::init()
{
    Q_INIT_RESOURCE(resources);
    fixture = std::make_unique<MainWindowFixture>();
    window = fixture->createWindow();
}

void TestRecvColorWindow::cleanup()
{
    fixture.reset();
    window = nullptr;
}

void TestRecvColorWindow::receiveInPieces(const QByteArray &data, int seed)
{
    // Frames cut anywhere, as a worker cuts a stream by its gaps.
    QRandomGenerator random{quint32(seed)};
    for (int at = 0; at < data.size();) {
        const int n = int(random.bounded(1, 24));
        window->handleNewRecvFrame(receivedAt("12:00:00.000", data.mid(at, n)));
        at += n;
    }
    window->flushPendingFrames();
}

void TestRecvColorWindow::deviceLogInColour()
{
    const QByteArray log = readFile(QStringLiteral(TEST_DATA_DIR "/esp-idf-boot.log"));
    QVERIFY(log.contains("\x1b[0;31m"));
    QCheckBox *frames = fixture->widget<QCheckBox>("autoSplitterFrameCheckBox");
    if (frames->isChecked())
        frames->click(); // continuous: the log reads as the device wrote it
    receiveInPieces(log, 1);

    const QString text = area()->shownText();
    QVERIFY(text.contains(QLatin1String("E (1342) sensor: i2c read failed: ESP_ERR_TIMEOUT")));
    QVERIFY(!text.contains(QChar(0x1b)));
    QVERIFY(!text.contains(QLatin1String("[0;3")));
    QCOMPARE(foregroundOf(area(), "E (1342)"), qRgb(0xb3, 0, 0));
    QCOMPARE(foregroundOf(area(), "W (318)"), qRgb(0x8a, 0x6a, 0));
    QCOMPARE(foregroundOf(area(), "I (25)"), qRgb(0, 0x7a, 0));
    QCOMPARE(foregroundOf(area(), "rst:0x1"), qRgb(0, 0, 0));

    // Copy and "save shown text" give the text without sequences; the raw save every byte.
    area()->selectAll();
    area()->copy();
    QVERIFY(QGuiApplication::clipboard()->text().contains(QLatin1String("ESP_ERR_TIMEOUT")));
    QVERIFY(!QGuiApplication::clipboard()->text().contains(QChar(0x1b)));
    const QString shownPath = fixture->dir.filePath("shown.txt");
    QVERIFY(saveShownText(area()->shownText(), shownPath));
    QVERIFY(!readFile(shownPath).contains('\x1b'));
    const QString rawPath = fixture->dir.filePath("raw.bin");
    QVERIFY(saveReceivedBytes(window->frameCache(), rawPath));
    QCOMPARE(readFile(rawPath), log);

    // The hex view shows every byte.
    fixture->widget<QCheckBox>("recvHexCheckBox")->click();
    window->flushPendingFrames();
    QVERIFY(area()->shownText().contains(QLatin1String("1b 5b 30 3b 33 31 6d ")));
}

void TestRecvColorWindow::settingOffShowsTheBytes()
{
    window->on_settingBtnClick();
    auto *settings = window->findChild<SettingForm *>();
    QVERIFY(settings);
    auto *box = settings->findChild<QCheckBox *>(QStringLiteral("ansiColorCheckBox"));
    QVERIFY(box && box->isChecked());
    QCOMPARE(box->text(), QStringLiteral("解析ANSI颜色"));
    // Below the notice, inside the window.
    const QLabel *notice = settings->findChild<QLabel *>(QStringLiteral("splitterNoticeLabel"));
    QVERIFY(box->geometry().top() >= notice->geometry().bottom());
    QVERIFY(settings->rect().contains(box->geometry()));

    window->handleNewRecvFrame(receivedAt("12:00:00.000", "\x1b[31mred\x1b[0m\r\n"));
    window->flushPendingFrames();
    QVERIFY(!area()->shownText().contains(QChar(0x1b)));

    box->click();
    QCOMPARE(fixture->config->ansiColor, false);
    QCOMPARE(fixture->config->rootObjectCopy().value("ansiColor").toBool(true), false);
    QVERIFY(area()->shownText().contains(QString(QChar(0x1b)) + "[31mred"));
    QCOMPARE(foregroundOf(area(), "red"), qRgb(0, 0, 0));

    box->click();
    QCOMPARE(fixture->config->ansiColor, true);
    QVERIFY(!area()->shownText().contains(QChar(0x1b)));
    QCOMPARE(foregroundOf(area(), "red"), qRgb(0xb3, 0, 0));
}

void TestRecvColorWindow::highlightRulesWindow()
{
    // Reached through the more menu's list of later functions.
    QTest::mouseClick(fixture->widget<QPushButton>("moreFunctionBtn"), Qt::LeftButton);
    auto *menu = window->findChild<MoreMenuForm *>();
    QVERIFY(menu && menu->isVisible());
    QAction *entry = nullptr;
    for (QAction *action : menu->moreFunctionsMenu()->actions()) {
        if (action->text() == QStringLiteral("高亮规则"))
            entry = action;
    }
    QVERIFY(entry);
    entry->trigger();
    auto *form = window->findChild<HighlightRulesForm *>();
    QVERIFY(form && form->isVisible());
    QVERIFY(!menu->isVisible());
    auto *pattern = form->findChild<QLineEdit *>("highlightPatternLineEdit");
    auto *reason = form->findChild<QLabel *>("highlightErrorLabel");
    auto *add = form->findChild<QPushButton *>("highlightAddBtn");
    auto *mode = form->findChild<QComboBox *>("highlightModeComboBox");
    auto *color = form->findChild<QComboBox *>("highlightColorComboBox");
    QVERIFY(pattern && reason && add && mode && color);

    // Refused where it is typed, with the reason, and not added.
    QTest::keyClicks(pattern, "timeout(");
    QVERIFY(!reason->text().isEmpty());
    add->click();
    QVERIFY(form->rules().isEmpty());
    QVERIFY(fixture->config->highlightRules.isEmpty());

    pattern->setText(QStringLiteral("TIMEOUT"));
    QVERIFY(reason->text().isEmpty());
    color->setCurrentIndex(color->findData(QStringLiteral("#1565c0")));
    add->click();
    QCOMPARE(fixture->config->highlightRules.size(), 1);
    QCOMPARE(fixture->config->highlightRules.first().color, QStringLiteral("#1565c0"));
    QCOMPARE(fixture->config->rootObjectCopy().value("highlightRules").toArray().size(), 1);

    window->handleNewRecvFrame(receivedAt("12:00:00.000", "read failed: timeout\r\n"));
    window->flushPendingFrames();
    QCOMPARE(foregroundOf(area(), "timeout"), qRgb(0x15, 0x65, 0xc0));
    QCOMPARE(foregroundOf(area(), "read"), qRgb(0, 0, 0));

    // A whole-line rule paints the line's background, the time stamp included.
    pattern->setText(QStringLiteral("fail"));
    mode->setCurrentIndex(1);
    color->setCurrentIndex(color->findData(QStringLiteral("#fff59d")));
    add->click();
    QCOMPARE(formatOf(area(), "read").background().color().rgb(), qRgb(0xff, 0xf5, 0x9d));
    QCOMPARE(formatOf(area(), "12:00").background().color().rgb(), qRgb(0xff, 0xf5, 0x9d));

    // At most 32.
    mode->setCurrentIndex(0);
    for (int i = form->rules().size(); i < HighlightRules::MAX_RULES; ++i) {
        pattern->setText(QStringLiteral("r%1").arg(i));
        add->click();
    }
    QCOMPARE(form->rules().size(), HighlightRules::MAX_RULES);
    pattern->setText(QStringLiteral("one more"));
    add->click();
    QCOMPARE(form->rules().size(), HighlightRules::MAX_RULES);
    QVERIFY(reason->text().contains(QLatin1String("32")));

    // Removing one is kept too.
    auto *list = form->findChild<QListWidget *>("highlightRuleListWidget");
    list->setCurrentRow(0);
    form->findChild<QPushButton *>("highlightRemoveBtn")->click();
    QCOMPARE(fixture->config->highlightRules.size(), HighlightRules::MAX_RULES - 1);
    QCOMPARE(fixture->config->highlightRules.first().pattern, QStringLiteral("fail"));
}

void TestRecvColorWindow::noiseNeverHangs()
{
    // A megabyte of random bytes with ESC and the bytes that continue sequences everywhere.
    QRandomGenerator random(29);
    qint64 total = 0;
    while (total < 1024 * 1024) {
        QByteArray frame(int(random.bounded(1, 4097)), Qt::Uninitialized);
        for (char &c : frame) {
            const quint32 r = random.bounded(16);
            c = r < 3   ? '\x1b'
                : r < 6 ? "[];:m\\\x07P0123456789"[random.bounded(18)]
                        : char(random.generate());
        }
        window->handleNewRecvFrame(receivedAt("12:00:00.000", frame));
        total += frame.size();
        if (total % 16 == 0)
            QCoreApplication::processEvents();
    }
    window->flushPendingFrames();
    QCoreApplication::processEvents();
    QCOMPARE(fixture->widget<QLabel>("recvCount")->text(), QString::number(total));
    QVERIFY(!area()->shownText().isEmpty());
}

void TestRecvColorWindow::realShell()
{
    const QString socatPath = QStandardPaths::findExecutable(QStringLiteral("socat"));
    QVERIFY2(!socatPath.isEmpty(), "socat is installed by scripts/setup.sh");
    // The port name is what stands before the first "-" of its list entry: none in the path.
    QTemporaryDir linkDir(QDir::tempPath() + QStringLiteral("/zintarshellXXXXXX"));
    QVERIFY(linkDir.isValid());
    const QString link = linkDir.filePath(QStringLiteral("ttyShell"));
    QVERIFY(QDir(fixture->dir.path()).mkdir(QStringLiteral("colourdir")));

    QProcess socat;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TERM"), QStringLiteral("xterm-256color"));
    env.insert(QStringLiteral("PS1"), QStringLiteral("zt$ "));
    env.insert(QStringLiteral("HOME"), fixture->dir.path());
    env.insert(QStringLiteral("INPUTRC"), QStringLiteral("/dev/null"));
    env.remove(QStringLiteral("LS_COLORS"));
    env.remove(QStringLiteral("GREP_COLORS"));
    socat.setProcessEnvironment(env);
    socat.setWorkingDirectory(fixture->dir.path());
    socat.start(socatPath,
                {QStringLiteral("PTY,link=") + link + QStringLiteral(",rawer"),
                 QStringLiteral("EXEC:bash --norc --noprofile -i,pty,setsid,ctty,stderr")});
    QVERIFY(socat.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(link), 10000);

    fixture->ports = {{link, QStringLiteral("bash")}};
    fixture->portInfo->rescanIfChanged();
    QTRY_COMPARE(fixture->widget<QComboBox>("comPortComboBox")->currentText(), link + "-bash");
    fixture->widget<QPushButton>("openCloseComBtn")->click();
    QTRY_VERIFY_WITH_TIMEOUT(window->portOpen, 10000);

    auto shown = [this] {
        window->flushPendingFrames();
        return area()->shownText();
    };
    auto received = [this] {
        QByteArray all;
        for (int i = 0; i < window->frameCache().size(); ++i) {
            if (window->frameCache().isReceived(i))
                all += window->frameCache().dataAt(i);
        }
        return all;
    };
    auto run = [this](const QByteArray &command) {
        window->sendAndShow(command + "\r", QString::fromUtf8(command));
    };
    // The first prompt may have come before the port was open, or only part of it: opening
    // may drop what waits on the line. What follows is counted from the first answer on.
    run("true");
    QTRY_VERIFY_WITH_TIMEOUT(shown().count(QLatin1String("zt$ ")) >= 1, 15000);
    const int promptsBefore = shown().count(QLatin1String("zt$ "));
    const int pasteOnBefore = received().count("\x1b[?2004h");

    // grep: the match is bold red, the rest of the line plain; the echoed command line holds
    // the pattern in other words, so that only the output reads "beta".
    run("printf 'al\\x70ha\\nbe\\x74a\\n' | grep --color=always et");
    QTRY_VERIFY_WITH_TIMEOUT(shown().contains(QLatin1String("beta")), 15000);
    QCOMPARE(foregroundOf(area(), "beta", 0), qRgb(0, 0, 0));
    QCOMPARE(foregroundOf(area(), "beta", 1), qRgb(0xb3, 0, 0));
    QCOMPARE(formatOf(area(), "beta", 1).fontWeight(), int(QFont::Bold));
    QCOMPARE(formatOf(area(), "beta", 3).fontWeight(), int(QFont::Normal));

    // ls: a directory in its colour (bold blue by default).
    run("ls --color=always -d colourd[i]r");
    QTRY_VERIFY_WITH_TIMEOUT(shown().contains(QLatin1String("colourdir")), 15000);
    QCOMPARE(foregroundOf(area(), "colourdir"), qRgb(0, 0x33, 0xcc));
    QCOMPARE(formatOf(area(), "colourdir").fontWeight(), int(QFont::Bold));

    run("true");
    QTRY_VERIFY_WITH_TIMEOUT(shown().count(QLatin1String("zt$ ")) >= promptsBefore + 3, 15000);
    // The shell switched bracketed paste on at every prompt and off after every line; none of
    // it, nor any colour sequence, shows.
    QVERIFY(received().count("\x1b[?2004h") >= pasteOnBefore + 3);
    QVERIFY(received().count("\x1b[?2004l") >= 3);
    QVERIFY(received().contains("\x1b[01;31m"));
    const QString text = shown();
    QVERIFY2(!text.contains(QChar(0x1b)), qPrintable(text));
    QVERIFY(!text.contains(QLatin1String("[?2004")));
    QVERIFY(!text.contains(QLatin1String("[01;")));

    fixture->widget<QPushButton>("openCloseComBtn")->click();
    QTRY_VERIFY(!window->portOpen);
    socat.terminate();
    if (!socat.waitForFinished(5000))
        socat.kill();
    socat.waitForFinished(5000);
}

QTEST_MAIN(TestRecvColorWindow)
#include "testrecvcolorwindow.moc"
