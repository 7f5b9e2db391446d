/*
 * Drives the more menu and the windows behind it with simulated clicks, and checks ownership,
 * reuse, geometry, painting and the version request. All tests but the one for the missing picture
 * build a fresh MainWindowFixture; those that need the menu go through openMenu(), which returns
 * it only if exactly one exists and is visible. A scale is set as a logical DPI before the fixture
 * is created, because the expected sizes belong to a window built at that scale. The DPI override
 * and globalHttpHandle live outside the fixture, so cleanup() resets both after each row.
 */
#include "common/connectwarnings.h"
#include "mainwindow/mainwindowfixture.h"
#include "online/backendresponder.h"
#include "online/myhttphandle.h"
#include "sendingui/multisendform.h"
#include "sendingui/multisenditemform.h"
#include "ui/aboutform.h"
#include "ui/helpform.h"
#include "ui/moremenuform.h"
#include "ui/popupmessageboxform.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QtTest>

#include <memory>

// The more menu as a user meets it: the menu button opens it above itself, each of its eight
// buttons reaches its window or action, and every secondary window is built once and kept.
class TestMoreMenu : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { Q_INIT_RESOURCE(resources); }
    void cleanup();
    void buttonOpensItsWindowOnce_data();
    void buttonOpensItsWindowOnce();
    void multiSendWindowBelongsToTheWindow();
    void versionCheckAsksOnceAndClosesTheMenu_data();
    void versionCheckAsksOnceAndClosesTheMenu();
    void menuGeometry_data();
    void menuGeometry();
    void menuPlacement_data();
    void menuPlacement();
    void menuClosesOnOutsideClickAndReopens();
    void styledFormsDrawTheSheetsBorder_data();
    void styledFormsDrawTheSheetsBorder();
    void helpWindowShowsThePicture_data();
    void helpWindowShowsThePicture();
    void missingHelpPictureLeavesTheWindowEmpty();
    void aboutWindowLayout_data();
    void aboutWindowLayout();
};

namespace {

// Scales are chosen through the logical DPI that the main window reads.
constexpr qreal dpiForScale1 = 96;
// Scale is DPI over 96: 120 / 96 = 1.25 and 144 / 96 = 1.5.
constexpr qreal dpiForScale125 = 120;
constexpr qreal dpiForScale15 = 144;

// The geometry table lists its rectangles by index into this array, so a change of order here has
// to be made there as well. The same holds for aboutLabels and the label table.
const char *const menuButtons[] = {"multiSendBtn", "pushButton",         "toolBoxBtn", "settingBtn",
                                   "feedBackBtn",  "checkNewVersionBtn", "helpeBtn",   "aboutBtn"};
const char *const aboutLabels[] = {"aboutTitleLabel", "authLabel",      "groupNameLabel",
                                   "contactLabel",    "emailLabel",     "qqlabel",
                                   "qqNumLabel",      "attentionLabel", "wechatIconLabel"};

MoreMenuForm *openMenu(MainWindow *w)
{
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("moreFunctionBtn")),
                      Qt::LeftButton);
    // Looking for all menus instead of the first one turns a second, accidentally built menu into
    // a null result, which the callers' checks report.
    const auto menus = w->findChildren<MoreMenuForm *>();
    return menus.size() == 1 && menus.first()->isVisible() ? menus.first() : nullptr;
}

void clickMenuButton(MoreMenuForm *menu, const char *name)
{
    QTest::mouseClick(menu->findChild<QPushButton *>(QLatin1String(name)), Qt::LeftButton);
}

QWidget *firstEditor(QWidget *window)
{
    // A multi-line editor is preferred to a line edit. The result is null for a window that has
    // neither, and the caller then skips the typing.
    if (auto *edit = window->findChild<QPlainTextEdit *>())
        return edit;
    return window->findChild<QLineEdit *>();
}

QString textOf(QWidget *editor)
{
    if (auto *edit = qobject_cast<QPlainTextEdit *>(editor))
        return edit->toPlainText();
    // The editor must be one that firstEditor() returned: not null, and if not a plain text edit,
    // then a line edit. For another type the cast would give null.
    return qobject_cast<QLineEdit *>(editor)->text();
}

bool sameColour(QRgb a, QRgb b)
{
    // The mask drops the alpha byte, so 0xffe1e1e1 and 0x00e1e1e1 count as the same colour.
    return (a & 0xffffff) == (b & 0xffffff);
}
} // namespace

void TestMoreMenu::cleanup()
{
    MainWindow::overrideLogicalDpi(0);
    // The pointer does not own the client. The version test's unique_ptr has already deleted it
    // when cleanup() runs, so the next row must not find the old address.
    globalHttpHandle = nullptr;
}

void TestMoreMenu::buttonOpensItsWindowOnce_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("window");
    // False in all the rows below: these windows hang on the main window, not on the menu whose
    // button opens them.
    QTest::addColumn<bool>("menuOwnsIt");
    // The Qt::WindowType is carried as an int, a type that QTest can store and print without a
    // declaration.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::newRow("multi-send") << "multiSendBtn"
                                << "MultiSendForm" << false << int(Qt::Window) << "多窗口发送";
    QTest::newRow("auto-reply rules")
        << "pushButton"
        << "SendAutoReplyForm" << false << int(Qt::Window) << "自动回复";
    QTest::newRow("tool box") << "toolBoxBtn"
                              << "ToolBoxForm" << false << int(Qt::Dialog) << "工具箱";
    QTest::newRow("settings") << "settingBtn"
                              << "SettingForm" << false << int(Qt::Dialog) << "设置";
    QTest::newRow("feedback") << "feedBackBtn"
                              << "FeedBackForm" << false << int(Qt::Dialog)
                              << "请输入您的Bug反馈或建议";
    QTest::newRow("help") << "helpeBtn"
                          << "HelpForm" << false << int(Qt::Dialog) << "帮助";
}

void TestMoreMenu::buttonOpensItsWindowOnce()
{
    QFETCH(QString, button);
    QFETCH(QString, window);
    QFETCH(bool, menuOwnsIt);
    QFETCH(int, kind);
    QFETCH(QString, title);
    MainWindowFixture f;
    MainWindow *w = f.createWindow();

    // Watching starts before the first click, because that click builds the menu and makes its
    // connections.
    ConnectWarnings watch;
    MoreMenuForm *menu = openMenu(w);
    if (menu)
        clickMenuButton(menu, qPrintable(button));
    // Stopped ahead of the checks, since a failing QVERIFY returns from the function at once. For
    // the same reason a null menu is guarded above and reported only afterwards.
    const QStringList warnings = watch.stop();
    QVERIFY(menu);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));

    auto *shown = w->findChild<QWidget *>(window);
    QVERIFY(shown);
    QVERIFY(shown->isVisible());
    QCOMPARE(shown->parentWidget(), menuOwnsIt ? static_cast<QWidget *>(menu) : w);
    // windowType() gives the type without the other window flags, so extra hints on a window do
    // not disturb the comparison.
    QCOMPARE(int(shown->windowType()), kind);
    QCOMPARE(shown->windowTitle(), title);

    QWidget *editor = firstEditor(shown);
    if (editor)
        QTest::keyClicks(editor, "12");
    // Read back instead of assumed to be "12", so an editor that already held text, or that
    // changes its input, still gives the right value to compare after reopening.
    const QString typed = editor ? textOf(editor) : QString();
    shown->close();
    QVERIFY(!shown->isVisible());
    // Hidden again so that the next openMenu() has to show it. Closing a menu that is already
    // hidden does no harm.
    menu->close();

    QCOMPARE(openMenu(w), menu);
    clickMenuButton(menu, qPrintable(button));
    // The count rules out a second window of the same name, and the pointer comparison rules out
    // one that was deleted and built anew.
    QCOMPARE(w->findChildren<QWidget *>(window).size(), 1);
    QCOMPARE(w->findChild<QWidget *>(window), shown);
    QVERIFY(shown->isVisible());
    if (editor)
        QCOMPARE(textOf(editor), typed);
}

void TestMoreMenu::multiSendWindowBelongsToTheWindow()
{
    MainWindowFixture f;
    MainWindow *w = f.createWindow();

    // Asked for before the menu was ever opened: the window builds it without any menu.
    w->showMultiSendWindow();
    // No menu may have been created on the way, or the window would still depend on it.
    QVERIFY(w->findChildren<MoreMenuForm *>().isEmpty());
    const auto multiSends = w->findChildren<MultiSendForm *>();
    QCOMPARE(multiSends.size(), 1);
    MultiSendForm *multiSend = multiSends.first();
    QVERIFY(multiSend->isVisible());
    QCOMPARE(multiSend->parentWidget(), w);

    multiSend->close();
    MoreMenuForm *menu = openMenu(w);
    QVERIFY(menu);
    clickMenuButton(menu, "multiSendBtn");
    // The menu's button must bring back the window built without the menu. The count that follows
    // shows that no second one was made.
    QVERIFY(multiSend->isVisible());
    QCOMPARE(w->findChildren<MultiSendForm *>().size(), 1);

    // Every row's Send button shares its name with the menu's button; none of them may reach the
    // menu's slot, which would pop the window up again.
    multiSend->close();
    menu->close();
    // click() works on a hidden button, unlike a simulated mouse click that needs a shown one. The
    // window can therefore stay closed, and its reappearing would betray a wrong connection. The
    // form must have at least one row.
    multiSend->rows().first()->findChild<QPushButton *>(QStringLiteral("multiSendBtn"))->click();
    QVERIFY(!multiSend->isVisible());
}

void TestMoreMenu::versionCheckAsksOnceAndClosesTheMenu_data()
{
    QTest::addColumn<bool>("withClient");
    QTest::newRow("loopback backend") << true;
    QTest::newRow("no backend client") << false;
}

void TestMoreMenu::versionCheckAsksOnceAndClosesTheMenu()
{
    QFETCH(bool, withClient);
    BackendResponder backend;
    backend.answer = [](const RecordedRequest &request) {
        // The prefix match accepts whatever follows the path. The version sent is the one the main
        // window's title carries, 3.9.1, which leads to the "already the latest" message expected
        // below.
        if (request.path.startsWith("/tobackend/version"))
            return CannedReply{200, R"({"cmd":2,"version":"3.9.1"})"};
        return CannedReply();
    };
    // Declared after the backend and before the fixture: locals are destroyed in reverse order, so
    // the window goes first, then the client, then the server it talks to.
    std::unique_ptr<MyHttpHandle> client;
    if (withClient) {
        client = std::make_unique<MyHttpHandle>(backend.host(), QStringLiteral("testKey12345"),
                                                QStringLiteral("testIv0123456789"));
        // Set before the window is built, so the client is in place whenever the window's code
        // reads the pointer.
        globalHttpHandle = client.get();
    }
    MainWindowFixture f;
    MainWindow *w = f.createWindow();

    MoreMenuForm *menu = openMenu(w);
    QVERIFY(menu);
    clickMenuButton(menu, "checkNewVersionBtn");
    // Checked without waiting: the menu closes within the click itself, whether or not a client
    // exists.
    QVERIFY(!menu->isVisible());
    auto *toast = f.widget<QLabel>("toastLabel");
    if (!withClient) {
        // No answer can ever come, so the user is told at once instead of waiting for one.
        QVERIFY(toast->isVisible());
        QCOMPARE(toast->text(), QStringLiteral("未配置服务器"));
        return;
    }
    QVERIFY(!toast->isVisible());

    // The box is expected to exist before the reply arrives; only its showing depends on the
    // network.
    auto *answer = w->findChild<PopUpMessageBoxForm *>();
    QVERIFY(answer);
    // The reply comes through the event loop, which this macro keeps running for up to ten seconds
    // until the box is visible.
    QTRY_VERIFY_WITH_TIMEOUT(answer->isVisible(), 10000);
    QCOMPARE(answer->findChild<QLabel *>(QStringLiteral("messageLabel"))->text(),
             QStringLiteral("该版本已经是最新版本"));
    // Counted after the answer has been shown, when the request is sure to have arrived. One click
    // must make one request, not two.
    QCOMPARE(backend.requestsTo("/tobackend/version").size(), 1);
}

void TestMoreMenu::menuGeometry_data()
{
    QTest::addColumn<qreal>("dpi");
    QTest::addColumn<QSize>("menuSize");
    // In the order of menuButtons: the grid's rows top to bottom, left column first.
    QTest::addColumn<QVector<QRect>>("buttons");
    QTest::newRow("scale 1.0") << dpiForScale1 << QSize(240, 190)
                               << QVector<QRect>{{20, 22, 91, 31},  {126, 22, 91, 31},
                                                 {20, 61, 91, 31},  {126, 61, 91, 31},
                                                 {20, 100, 91, 31}, {126, 100, 91, 31},
                                                 {20, 139, 91, 31}, {126, 139, 91, 31}};
    // 190 x 1.25 = 237.5 and 31 x 1.25 = 38.75 are cut, not rounded; the left margin stays 20.
    QTest::newRow("scale 1.25") << dpiForScale125 << QSize(300, 237)
                                << QVector<QRect>{{20, 30, 113, 38},  {151, 30, 113, 38},
                                                  {20, 78, 113, 38},  {151, 78, 113, 38},
                                                  {20, 126, 113, 38}, {151, 126, 113, 38},
                                                  {20, 174, 113, 38}, {151, 174, 113, 38}};
    // 91 x 1.5 = 136.5 is cut to 136 and 31 x 1.5 = 46.5 to 46. A row then starts 46 + 12 = 58
    // below the last: 35, 93, 151, 209. The right column stands at 20 + 136 + 22 = 178.
    QTest::newRow("scale 1.5") << dpiForScale15 << QSize(360, 285)
                               << QVector<QRect>{{20, 35, 136, 46},  {178, 35, 136, 46},
                                                 {20, 93, 136, 46},  {178, 93, 136, 46},
                                                 {20, 151, 136, 46}, {178, 151, 136, 46},
                                                 {20, 209, 136, 46}, {178, 209, 136, 46}};
}

void TestMoreMenu::menuGeometry()
{
    QFETCH(qreal, dpi);
    QFETCH(QSize, menuSize);
    QFETCH(QVector<QRect>, buttons);
    MainWindow::overrideLogicalDpi(dpi);
    MainWindowFixture f;
    MainWindow *w = f.createWindow();

    MoreMenuForm *menu = openMenu(w);
    QVERIFY(menu);
    QCOMPARE(menu->size(), menuSize);
    // Index i pairs a rectangle with a name in menuButtons, so a table row may not hold more
    // rectangles than there are names.
    for (int i = 0; i < buttons.size(); ++i) {
        const auto *button = menu->findChild<QPushButton *>(QLatin1String(menuButtons[i]));
        QVERIFY2(button, menuButtons[i]);
        QCOMPARE(button->geometry(), buttons.at(i));
    }

    // Later functions sit behind a small button in the margin: hidden while there are none,
    // and never moving the grid or the menu's size when there are.
    auto *moreButton = menu->findChild<QToolButton *>(QStringLiteral("moreFunctionsBtn"));
    QVERIFY(moreButton);
    // The main window lists its later functions there; a menu of its own has none.
    QVERIFY(moreButton->isVisible());
    QStringList listed;
    // Texts are compared as a list, so the order of the entries counts as well as their wording.
    for (const QAction *action : menu->moreFunctionsMenu()->actions())
        listed << action->text();
    QCOMPARE(listed, (QStringList{QStringLiteral("脚本…"), QStringLiteral("高亮规则"),
                                  QStringLiteral("文件传输")}));
    // Built without a parent and therefore without the main window's entries. It has to be shown
    // before the check, since a child of a hidden window is never visible and the test would pass
    // for nothing.
    MoreMenuForm bare(1.0f, nullptr);
    bare.show();
    QVERIFY(!bare.findChild<QToolButton *>(QStringLiteral("moreFunctionsBtn"))->isVisible());
    int triggered = 0;
    // Appended behind the entries already listed, which is why last() finds it further down. The
    // lambda holds a reference to the local counter, so the action may be triggered only while
    // this function runs.
    menu->moreFunctionsMenu()->addAction(QStringLiteral("extra"), [&triggered] { ++triggered; });
    menu->close();
    // Closed and opened again with the longer list, then measured a second time: neither the
    // menu's size nor the eight buttons may have moved.
    QCOMPARE(openMenu(w), menu);
    QVERIFY(moreButton->isVisible());
    QCOMPARE(menu->size(), menuSize);
    QVERIFY(menu->rect().contains(moreButton->geometry()));
    for (int i = 0; i < buttons.size(); ++i) {
        const auto *button = menu->findChild<QPushButton *>(QLatin1String(menuButtons[i]));
        QCOMPARE(button->geometry(), buttons.at(i));
        QVERIFY(!button->geometry().intersects(moreButton->geometry()));
    }
    moreButton->click();
    // The popup may appear only after events have been processed, hence the retrying check.
    QTRY_VERIFY(menu->moreFunctionsMenu()->isVisible());
    // Triggered directly, without a click on the entry, so the check does not depend on where the
    // popup lies on the screen.
    menu->moreFunctionsMenu()->actions().last()->trigger();
    QCOMPARE(triggered, 1);
}

void TestMoreMenu::menuPlacement_data()
{
    QTest::addColumn<qreal>("dpi");
    QTest::addColumn<QSize>("windowSize");
    QTest::addColumn<QPoint>("menuPos");
    // The window stands at (100, 80); the menu's right edge is 2 x s inside the window's and its
    // top 258 x s above the window's bottom.
    QTest::newRow("scale 1.0") << dpiForScale1 << QSize(750, 600) << QPoint(608, 422);
    // 100 + 937 - 300 - 2.5 = 734.5 and 80 + 750 - 322.5 = 507.5: the offsets are not cut
    // before they are subtracted, which would give (735, 508).
    QTest::newRow("scale 1.25") << dpiForScale125 << QSize(937, 750) << QPoint(734, 507);
    // At 1.5 the offsets are 3 and 387: 100 + 1125 - 360 - 3 = 862 and 80 + 900 - 387 = 593. At
    // 1.0 they are 2 and 258: 100 + 750 - 240 - 2 = 608 and 80 + 600 - 258 = 422.
    QTest::newRow("scale 1.5") << dpiForScale15 << QSize(1125, 900) << QPoint(862, 593);
}

void TestMoreMenu::menuPlacement()
{
    QFETCH(qreal, dpi);
    QFETCH(QSize, windowSize);
    QFETCH(QPoint, menuPos);
    MainWindow::overrideLogicalDpi(dpi);
    MainWindowFixture f;
    MainWindow *w = f.createWindow();
    // The offscreen platform puts a window's first showing 2 px off, for a frame it then drops.
    MoreMenuForm *menu = openMenu(w);
    QVERIFY(menu);
    menu->close();
    // Moved while the menu is closed, so that the position checked next must come from the new
    // opening.
    w->move(100, 80);
    QCOMPARE(w->pos(), QPoint(100, 80));
    // The expected position is worked out from this size, so a wrong window size is reported here
    // and not as a misplaced menu.
    QCOMPARE(w->size(), windowSize);

    QCOMPARE(openMenu(w), menu);
    QCOMPARE(menu->pos(), menuPos);

    // Moved again on every opening: the menu follows the window.
    menu->close();
    w->move(140, 60);
    QCOMPARE(openMenu(w), menu);
    // The window moved by (140 - 100, 60 - 80) = (40, -20), and the menu must move by the same
    // amount: at scale 1.0 from (608, 422) to (648, 402).
    QCOMPARE(menu->pos(), menuPos + QPoint(40, -20));
}

void TestMoreMenu::menuClosesOnOutsideClickAndReopens()
{
    MainWindowFixture f;
    MainWindow *w = f.createWindow();
    // windowHandle() is null until the native window exists, and the click below is sent to that
    // handle.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    MoreMenuForm *menu = openMenu(w);
    QVERIFY(menu);
    // Qt closes a popup window on a press outside it, so the type is what the rest of this test
    // rests on.
    QCOMPARE(menu->windowType(), Qt::Popup);
    QVERIFY(QTest::qWaitForWindowExposed(menu));

    // A press in the receive area, through the window system as a user's click arrives.
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    // The press travels through the event queue, so the menu may close a little later than the
    // call returns.
    QTRY_VERIFY(!menu->isVisible());

    QCOMPARE(openMenu(w), menu);
    QCOMPARE(w->findChildren<MoreMenuForm *>().size(), 1);
}

void TestMoreMenu::styledFormsDrawTheSheetsBorder_data()
{
    QTest::addColumn<QString>("form");
    QTest::newRow("menu") << "MoreMenuForm";
    QTest::newRow("about") << "AboutForm";
}

void TestMoreMenu::styledFormsDrawTheSheetsBorder()
{
    QFETCH(QString, form);
    MainWindowFixture f;
    MainWindow *w = f.createWindow();
    MoreMenuForm *menu = openMenu(w);
    QVERIFY(menu);
    QWidget *styled = menu;
    if (form == QLatin1String("AboutForm")) {
        clickMenuButton(menu, "aboutBtn");
        // Searched for under the menu, because the about window is the menu's child and not a
        // direct child of the main window.
        styled = menu->findChild<AboutForm *>();
        QVERIFY(styled);
    }

    // Without its own PE_Widget painting a QWidget subclass shows neither the sheet's white nor
    // its #e1e1e1 border.
    const QImage image = styled->grab().toImage();
    // Two opposite corners cover all four edges of the border. The point (3, 3) lies inside it and
    // clear of the buttons and labels, so it shows the plain background.
    QVERIFY(sameColour(image.pixel(0, 0), qRgb(0xe1, 0xe1, 0xe1)));
    QVERIFY(sameColour(image.pixel(image.width() - 1, image.height() - 1), qRgb(0xe1, 0xe1, 0xe1)));
    QVERIFY(sameColour(image.pixel(3, 3), qRgb(0xff, 0xff, 0xff)));
}

void TestMoreMenu::helpWindowShowsThePicture_data()
{
    QTest::addColumn<qreal>("dpi");
    QTest::newRow("scale 1.0") << dpiForScale1;
    // The picture is a bitmap of the window at 1.0; it is shown as it is at every scale.
    QTest::newRow("scale 1.5") << dpiForScale15;
}

void TestMoreMenu::helpWindowShowsThePicture()
{
    QFETCH(qreal, dpi);
    MainWindow::overrideLogicalDpi(dpi);
    MainWindowFixture f;
    MainWindow *w = f.createWindow();

    // Built with the main window, before anyone asks for help.
    auto *help = w->findChild<HelpForm *>();
    QVERIFY(help);
    QVERIFY(!help->isVisible());
    QCOMPARE(help->parentWidget(), w);
    QCOMPARE(help->windowType(), Qt::Dialog);
    QCOMPARE(help->windowTitle(), QStringLiteral("帮助"));

    // Called directly instead of through the menu, which this test never opens. The window shown
    // must be the one found before the call.
    w->on_helpBtnClick();
    QVERIFY(help->isVisible());
    auto *label = help->findChild<QLabel *>(QStringLiteral("helpLabel"));
    // Both rows expect 747 x 591; scaled by 1.5 the picture would be about 1120 x 886. Equal sizes
    // of label and picture also mean that nothing is cut off or stretched.
    QCOMPARE(label->pixmap(Qt::ReturnByValue).size(), QSize(747, 591));
    QCOMPARE(label->size(), QSize(747, 591));
}

void TestMoreMenu::missingHelpPictureLeavesTheWindowEmpty()
{
    // Unregisters the collection that initTestCase() registered, so the form cannot load its
    // picture. The form lives in a scope of its own and is gone before the collection returns.
    Q_CLEANUP_RESOURCE(resources);
    {
        HelpForm help;
        auto *label = help.findChild<QLabel *>(QStringLiteral("helpLabel"));
        QVERIFY(label->pixmap(Qt::ReturnByValue).isNull());
        QVERIFY(label->text().isEmpty());
    }
    // Registered again for what runs next: QTest calls the slots in the order they are declared,
    // and aboutWindowLayout() follows.
    Q_INIT_RESOURCE(resources);
}

void TestMoreMenu::aboutWindowLayout_data()
{
    QTest::addColumn<qreal>("dpi");
    QTest::addColumn<QSize>("size");
    // In the order of aboutLabels.
    QTest::addColumn<QVector<QRect>>("labels");
    // A column of its own, because the size is not simply multiplied: 15 x 1.5 would be 22.5,
    // while the row for 1.5 expects 21.
    QTest::addColumn<int>("titlePixels");
    // Rows are one pixel apart: 50 + 28 + 1 = 79, then 108, 137 and 166. The second column starts
    // at 100 + 50 + 1 = 151.
    QTest::newRow("scale 1.0") << dpiForScale1 << QSize(350, 280)
                               << QVector<QRect>{{100, 10, 150, 28},  {100, 50, 50, 28},
                                                 {151, 50, 150, 28},  {100, 79, 50, 28},
                                                 {151, 79, 150, 28},  {100, 108, 50, 28},
                                                 {151, 108, 150, 28}, {100, 137, 100, 28},
                                                 {125, 166, 100, 100}}
                               << 15;
    // One pixel times 1.5 between the rows: 75 + 42 + 1.5 = 118.5 is cut to 118, and so on.
    QTest::newRow("scale 1.5") << dpiForScale15 << QSize(525, 420)
                               << QVector<QRect>{{150, 15, 225, 42},  {150, 75, 75, 42},
                                                 {226, 75, 225, 42},  {150, 118, 75, 42},
                                                 {226, 118, 225, 42}, {150, 161, 75, 42},
                                                 {226, 161, 225, 42}, {150, 204, 150, 42},
                                                 {187, 247, 150, 150}}
                               << 21;
}

void TestMoreMenu::aboutWindowLayout()
{
    QFETCH(qreal, dpi);
    QFETCH(QSize, size);
    QFETCH(QVector<QRect>, labels);
    QFETCH(int, titlePixels);
    MainWindow::overrideLogicalDpi(dpi);
    MainWindowFixture f;
    MainWindow *w = f.createWindow();

    ConnectWarnings watch;
    MoreMenuForm *menu = openMenu(w);
    if (menu)
        clickMenuButton(menu, "aboutBtn");
    const QStringList warnings = watch.stop();
    QVERIFY(menu);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    QVERIFY(!menu->isVisible());

    // The menu is hidden by now, yet its child stays visible: the about window is a window itself,
    // and hiding a parent does not hide child windows.
    auto *about = menu->findChild<AboutForm *>();
    QVERIFY(about);
    QVERIFY(about->isVisible());
    QCOMPARE(about->windowType(), Qt::Popup);
    // Centred as QStyle::alignedRect centres: half the screen less half the window, each halved
    // on its own (800 / 2 - 525 / 2 = 138 on the 800-pixel test screen).
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Halving the difference in one step would give (800 - 525) / 2 = 137, one pixel to the left
    // of the expected 138. The order of the divisions therefore matters for odd sizes.
    QCOMPARE(about->geometry(), QRect(screen.x() + screen.width() / 2 - size.width() / 2,
                                      screen.y() + screen.height() / 2 - size.height() / 2,
                                      size.width(), size.height()));
    for (int i = 0; i < labels.size(); ++i) {
        const auto *label = about->findChild<QLabel *>(QLatin1String(aboutLabels[i]));
        QVERIFY2(label, aboutLabels[i]);
        // At 1.5 each row starts from the cut position of the one above: 118 + 42 + 1.5 = 161.5
        // gives 161, whereas adding 43.5 twice to 75 would give 162.
        QCOMPARE(label->geometry(), labels.at(i));
    }
    auto *title = about->findChild<QLabel *>(QStringLiteral("aboutTitleLabel"));
    QCOMPARE(title->font().pixelSize(), titlePixels);

    // No picture is shipped for the last row, so it keeps its text.
    auto *wechat = about->findChild<QLabel *>(QStringLiteral("wechatIconLabel"));
    // The pixmap is fetched by value, so a label without a picture gives a null pixmap that can be
    // tested directly.
    QVERIFY(wechat->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(wechat->text(), QStringLiteral("微信号：-"));
}

QTEST_MAIN(TestMoreMenu)
#include "testmoremenu.moc"
