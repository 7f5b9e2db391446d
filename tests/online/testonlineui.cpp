/*
 * Drives the main window against a backend in the test process and checks feedback, version
 * messages and adverts from click to request to visible answer. init() builds a responder, a
 * MyHttpHandle pointed at it and published through globalHttpHandle, and then the window fixture;
 * cleanup() takes them down in the opposite order. Replies come from a lambda that reads
 * versionBody and advertBody when a request arrives, so a test changes an answer by assigning them
 * beforehand. Links passed to QDesktopServices end in a UrlRecorder whose list the tests compare.
 */
#include "mainwindow/mainwindowfixture.h"
#include "online/backendresponder.h"
#include "onlineui/feedbackform.h"
#include "online/myhttphandle.h"
#include "ui/popupmessageboxform.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

const QString testKeyText = QStringLiteral("testKey12345");
// Sixteen ASCII characters, so its UTF-8 form is exactly one AES block, the size CBC needs for its
// initialisation vector.
const QString testIvText = QStringLiteral("testIv0123456789");
// Short enough for the message to fit the pop-up's 300 pixels.
const QString downloadSite = QStringLiteral("https://dl.example");
// Every scheme the advert test feeds in: a link that reaches QDesktopServices lands here and
// never in a real browser or file handler.
const QStringList recordedSchemes{"http", "https", "file", "", "ms-settings", "javascript"};

// SHA-256 turns a key text of whatever length into the 32 bytes that Level256 takes. The client is
// given the text, not this hash, so backendOpen() succeeds only if the client derives its key the
// same way.
QByteArray testKey()
{
    return QCryptographicHash::hash(testKeyText.toUtf8(), QCryptographicHash::Sha256);
}

// Plays the receiving side: undoes base64, decrypts, then removes the PKCS7 padding in a separate
// step, so that a test can compare the bare text with what the user typed.
QByteArray backendOpen(const QByteArray &base64)
{
    const QByteArray plain = AesCipher::decryptOnce(AesCipher::Level256, AesCipher::ModeCBC,
                                                    QByteArray::fromBase64(base64), testKey(),
                                                    testIvText.toUtf8(), AesCipher::PadPKCS7);
    return AesCipher::stripPaddingWith(plain, AesCipher::PadPKCS7);
}

// Encrypts the advert and wraps its base64 in b'...' inside the JSON string, so the client has to
// peel off those three characters before decoding. Base64 uses no quotes or backslashes, so the
// text needs no JSON escaping.
QByteArray advertReplyBody(const QByteArray &advertJson)
{
    const QByteArray sealed =
        AesCipher::encryptOnce(AesCipher::Level256, AesCipher::ModeCBC, advertJson, testKey(),
                               testIvText.toUtf8(), AesCipher::PadPKCS7);
    return R"({"cmd":1,"adres":"b')" + sealed.toBase64() + R"('"})";
}

} // namespace

// QDesktopServices finds its handler by slot name, so open() has to stay a slot of a Q_OBJECT
// class and keep the name passed to setUrlHandler(). Repeated links are kept, in order, which lets
// a test count clicks.
class UrlRecorder : public QObject
{
    Q_OBJECT
public slots:
    void open(const QUrl &url) { opened << url; }

public:
    QList<QUrl> opened;
};

// QtTest runs init() and cleanup() around each data row as well as each plain test, so no row
// inherits the window, requests or links of the row before.
class TestOnlineUi : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void feedbackForm();
    void statisticsAnswerIsNoFeedbackSuccess();
    void unsuccessfulReportThenStatisticsAnswer_data();
    void unsuccessfulReportThenStatisticsAnswer();
    void versionAnswer_data();
    void versionAnswer();
    void advertShownAndClicked();
    void advertLinkOpening_data();
    void advertLinkOpening();
    void emptyHostRequestsNothing();

private:
    FeedBackForm *openFeedbackForm(MainWindow *window);

    // Members are destroyed in reverse order of declaration, so even without cleanup() the window
    // would go before the client, and the client before the backend.
    std::unique_ptr<BackendResponder> backend;
    std::unique_ptr<MyHttpHandle> handle;
    std::unique_ptr<MainWindowFixture> fixture;
    UrlRecorder urls;
    QByteArray versionBody;
    QByteArray advertBody;
};

void TestOnlineUi::initTestCase()
{
    // Registers the compiled-in resources explicitly, which Qt requires when they are linked in
    // from a static library.
    Q_INIT_RESOURCE(resources);
    // versionAnswer_data() builds its expected message from the same site, so the variable is set
    // before the first window is created.
    qputenv("ZINTAR_DOWNLOAD_SITE", downloadSite.toUtf8());
}

void TestOnlineUi::init()
{
    versionBody = R"({"cmd":2,"version":"3.9.1"})";
    advertBody = advertReplyBody(R"({"adTitle":"限时优惠","adAdress":"https://shop.example/a"})");
    backend = std::make_unique<BackendResponder>();
    // Captures this rather than the two bodies: a test that assigns versionBody after init() still
    // gets its own text sent back.
    backend->answer = [this](const RecordedRequest &request) {
        // A report and a statistic are both POSTs and get the same "cmd" 3, so tests tell them
        // apart by the path the backend recorded.
        if (request.method == "POST")
            return CannedReply{200, R"({"cmd":3})"};
        if (request.path.startsWith("/tobackend/adv/"))
            return CannedReply{200, advertBody};
        return CannedReply{200, versionBody};
    };
    handle = std::make_unique<MyHttpHandle>(backend->host(), testKeyText, testIvText);
    // A borrowed pointer; handle keeps ownership, which is why cleanup() clears this before it
    // deletes the client.
    globalHttpHandle = handle.get();
    fixture = std::make_unique<MainWindowFixture>();
    // The recorder is a plain member and lives through all tests, so links from the previous one
    // have to be dropped here.
    urls.opened.clear();
    for (const QString &scheme : recordedSchemes)
        QDesktopServices::setUrlHandler(scheme, &urls, "open");
}

void TestOnlineUi::cleanup()
{
    for (const QString &scheme : recordedSchemes)
        QDesktopServices::unsetUrlHandler(scheme);
    // The window is connected to the client and goes first; the global pointer is cleared next, so
    // it does not point at a deleted client.
    fixture.reset();
    globalHttpHandle = nullptr;
    handle.reset();
    backend.reset();
    // Undoes the proxy set by emptyHostRequestsNothing(). Done here because cleanup() also runs
    // when a test stops at a failed check.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
}

// Opens the form through the window's own slot and returns the first one found among its children,
// or null. A second form would go unnoticed here, which is why feedbackForm() also counts them.
FeedBackForm *TestOnlineUi::openFeedbackForm(MainWindow *window)
{
    window->on_feedBackClick();
    return window->findChild<FeedBackForm *>();
}

void TestOnlineUi::feedbackForm()
{
    MainWindow *window = fixture->createWindow();
    FeedBackForm *form = openFeedbackForm(window);
    QVERIFY(form);
    QVERIFY(form->isVisible());
    QCOMPARE(form->windowTitle(), QStringLiteral("请输入您的Bug反馈或建议"));
    QVERIFY(form->windowFlags().testFlag(Qt::Dialog));
    auto *edit = form->findChild<QPlainTextEdit *>("plainTextEdit");
    auto *commit = form->findChild<QPushButton *>("commitButton");
    auto *result = form->findChild<QLabel *>("sendResultLabel");
    QVERIFY(edit && commit && result);

    // Blanks and line breaks only: refused before anything is sent.
    QTest::keyClicks(edit, "   ");
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClicks(edit, " ");
    QTest::mouseClick(commit, Qt::LeftButton);
    QCOMPARE(result->text(), QStringLiteral("请输入有效内容"));

    edit->insertPlainText(QStringLiteral("串口COM3打不开\n"));
    // Checked without waiting: the edit itself has to clear the earlier message.
    QCOMPARE(result->text(), QString());
    QTest::mouseClick(commit, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(result->text(), QStringLiteral("提交成功"), 10000);
    const QList<RecordedRequest> reports = backend->requestsTo("/tobackend/bugsReport");
    QCOMPARE(reports.size(), 1);
    // Blanks and a line break were typed before the report and another line break follows it, yet
    // the decrypted body must be the report alone.
    QCOMPARE(backendOpen(reports.first().body), QStringLiteral("串口COM3打不开").toUtf8());

    QTest::keyClicks(edit, "x");
    QCOMPARE(result->text(), QString());

    // The same window comes back with its text.
    form->close();
    // edit still points into the form from its first showing; reading it below relies on close()
    // hiding the form and not deleting it.
    QCOMPARE(openFeedbackForm(window), form);
    QCOMPARE(window->findChildren<FeedBackForm *>().size(), 1);
    QVERIFY(form->isVisible());
    QVERIFY(edit->toPlainText().contains(QStringLiteral("串口COM3打不开")));
}

void TestOnlineUi::statisticsAnswerIsNoFeedbackSuccess()
{
    MainWindow *window = fixture->createWindow();
    FeedBackForm *form = openFeedbackForm(window);
    auto *result = form->findChild<QLabel *>("sendResultLabel");
    QSignalSpy accepted(handle.get(), &MyHttpHandle::sendPostFeedBackResult);

    // The backend accepts the statistics post with the same "cmd" 3 as a report; with no report
    // submitted, the form must not claim one went through.
    window->on_sendStartStatisticTimerTimeout();
    // When wait() returns, the signal has already run through its directly connected slots, so an
    // empty label means nothing was claimed, not that the answer is still on its way.
    QVERIFY(accepted.wait(10000));
    QCOMPARE(backend->requestsTo("/tobackend/start").size(), 1);
    QCOMPARE(result->text(), QString());
}

void TestOnlineUi::unsuccessfulReportThenStatisticsAnswer_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("refused with cmd 0") << 200 << QByteArray(R"({"cmd":0})");
    QTest::newRow("not JSON") << 200 << QByteArray("<html>");
    // The body alone would mean success; the status 500 has to outweigh it.
    QTest::newRow("server error") << 500 << QByteArray(R"({"cmd":3})");
}

void TestOnlineUi::unsuccessfulReportThenStatisticsAnswer()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    // Replaces the answer set by init(). status and body are captured by value because the lambda
    // stays in the backend until cleanup(), after this function's locals are gone.
    backend->answer = [status, body](const RecordedRequest &request) {
        if (request.path.startsWith("/tobackend/bugsReport"))
            return CannedReply{status, body};
        return CannedReply{200, R"({"cmd":3})"};
    };
    MainWindow *window = fixture->createWindow();
    FeedBackForm *form = openFeedbackForm(window);
    auto *result = form->findChild<QLabel *>("sendResultLabel");
    QSignalSpy finished(handle.get(), &MyHttpHandle::feedbackPostFinished);
    QSignalSpy accepted(handle.get(), &MyHttpHandle::sendPostFeedBackResult);

    form->findChild<QPlainTextEdit *>("plainTextEdit")->setPlainText("report");
    QTest::mouseClick(form->findChild<QPushButton *>("commitButton"), Qt::LeftButton);
    QVERIFY(finished.wait(10000));
    QCOMPARE(result->text(), QString());

    // The report's answer has come: a later accepted statistics post is not its success.
    window->on_sendStartStatisticTimerTimeout();
    QVERIFY(accepted.wait(10000));
    QCOMPARE(result->text(), QString());
    // The statistics answer must not count as the end of a report, so the signal was emitted once
    // for two posts.
    QCOMPARE(finished.count(), 1);
}

void TestOnlineUi::versionAnswer_data()
{
    const QString newer =
        QStringLiteral("有新版本，请前往") + downloadSite + QStringLiteral("下载");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::newRow("same version") << QByteArray(R"({"cmd":2,"version":"3.9.1"})")
                                  << QStringLiteral("该版本已经是最新版本");
    // The check is for difference, not order: 3.9.0 is lower than the 3.9.1 of the first row and
    // is still announced as new. The text is not trimmed either, as the next row shows.
    QTest::newRow("older counts as new") << QByteArray(R"({"cmd":2,"version":"3.9.0"})") << newer;
    QTest::newRow("trailing blank differs")
        << QByteArray(R"({"cmd":2,"version":"3.9.1 "})") << newer;
    QTest::newRow("version not a string") << QByteArray(R"({"cmd":2,"version":391})") << newer;
}

void TestOnlineUi::versionAnswer()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    versionBody = body;
    MainWindow *window = fixture->createWindow();
    auto *popup = window->findChild<PopUpMessageBoxForm *>();
    QVERIFY(popup);
    QVERIFY(!popup->isVisible());

    handle->checkVersion();
    QTRY_VERIFY_WITH_TIMEOUT(popup->isVisible(), 10000);
    auto *label = popup->findChild<QLabel *>("messageLabel");
    QVERIFY(label);
    QCOMPARE(label->text(), message);
    QCOMPARE(label->styleSheet(), QStringLiteral("color:black"));
    QCOMPARE(popup->size(), QSize(300, 150));
    // The offscreen platform gives pop-ups a two-pixel frame, which may shift the reported spot.
    const QPoint place(window->x() + window->width() / 3, window->y() + window->height() / 3);
    // The distance is |dx| + |dy|, so two pixels off in both directions gives exactly 4. A 900 by
    // 600 window at (90, 60) expects (390, 260), and (392, 262) still passes.
    QVERIFY2((popup->pos() - place).manhattanLength() <= 4,
             qPrintable(QStringLiteral("at %1,%2").arg(popup->x()).arg(popup->y())));
}

void TestOnlineUi::advertShownAndClicked()
{
    // The usual one and two seconds, shortened; the order and the waiting stay.
    OnlineDelays delays;
    delays.advertMs = 100;
    delays.clickStatisticMs = 500;
    fixture->createWindow(delays);
    auto *button = fixture->widget<QPushButton>("advPushButton");
    QCOMPARE(button->text(), QStringLiteral("休息"));

    // Requested by the window itself, a while after it was built.
    QTRY_COMPARE_WITH_TIMEOUT(button->text(), QStringLiteral("限时优惠"), 10000);
    QCOMPARE(backend->requestsTo("/tobackend/adv/").size(), 1);

    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    const QUrl link(QStringLiteral("https://shop.example/a"));
    QCOMPARE(urls.opened, (QList<QUrl>{link, link}));
    // Each click posts its own statistic a while later; a timer never fires early.
    QTest::qWait(200);
    // The 200 ms waited are well under the 500 ms delay, so a post here would mean the click sent
    // it at once. The count of 2 that follows shows that the second click does not replace the
    // first one's timer.
    QCOMPARE(backend->requestsTo("/tobackend/click").size(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(backend->requestsTo("/tobackend/click").size(), 2, 10000);
    QCOMPARE(backend->requestsTo("/tobackend/adv/").size(), 1);
}

void TestOnlineUi::advertLinkOpening_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << "t"
                           << "https://shop.example/a?id=1" << true;
    QTest::newRow("http, empty title") << ""
                                       << "http://shop.example" << true;
    QTest::newRow("local file URL") << "t"
                                    << "file:///etc/passwd" << false;
    // A bare path makes a QUrl with an empty scheme; the empty entry in recordedSchemes is there
    // to catch it if it were opened.
    QTest::newRow("local path") << "t"
                                << "/usr/bin/xterm" << false;
    QTest::newRow("custom scheme") << "t"
                                   << "ms-settings:network" << false;
    QTest::newRow("script") << "t"
                            << "javascript:alert(1)" << false;
    QTest::newRow("no advert yet") << "t"
                                   << "" << false;
}

void TestOnlineUi::advertLinkOpening()
{
    QFETCH(QString, title);
    QFETCH(QString, link);
    QFETCH(bool, opened);
    advertBody = "{}"; // the window's own request changes nothing here
    MainWindow *window = fixture->createWindow();
    auto *button = fixture->widget<QPushButton>("advPushButton");

    window->onNewAdTitleAndAdress(title, link);
    QCOMPARE(button->text(), title);
    QTest::mouseClick(button, Qt::LeftButton);
    // openUrl() calls a registered handler directly, so the list is complete as soon as the click
    // returns.
    QCOMPARE(urls.opened.size(), opened ? 1 : 0);
    if (opened)
        QCOMPARE(urls.opened.first(), QUrl(link));
}

void TestOnlineUi::emptyHostRequestsNothing()
{
    // Every HTTP request, whatever its address, would reach the loopback server through this.
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), backend->port()));
    MyHttpHandle offline(QString(), testKeyText, testIvText);
    globalHttpHandle = &offline;
    int repliesFinished = 0;
    // finished is also emitted for requests that fail, so the counter catches a request that did
    // not get as far as a connection.
    connect(offline.findChild<QNetworkAccessManager *>(), &QNetworkAccessManager::finished, this,
            [&repliesFinished] { ++repliesFinished; });
    OnlineDelays delays;
    delays.advertMs = 50;
    delays.startStatisticMs = 50;
    delays.clickStatisticMs = 50;
    MainWindow *window = fixture->createWindow(delays);
    auto *button = fixture->widget<QPushButton>("advPushButton");
    FeedBackForm *form = openFeedbackForm(window);
    form->findChild<QPlainTextEdit *>("plainTextEdit")->setPlainText("report");

    QTest::mouseClick(form->findChild<QPushButton *>("commitButton"), Qt::LeftButton);
    // The report cannot go anywhere: the form and the main window say so.
    const QString noServer = QStringLiteral("未配置服务器");
    // Read straight after the click, so the refusal has to come without a trip through the event
    // loop.
    QCOMPARE(form->findChild<QLabel *>("sendResultLabel")->text(), noServer);
    QVERIFY(fixture->widget<QLabel>("toastLabel")->isVisible());
    QCOMPARE(fixture->widget<QLabel>("toastLabel")->text(), noServer);
    QTest::mouseClick(button, Qt::LeftButton);
    offline.checkVersion();
    // Past the advert, the start statistic and the click statistic.
    QTest::qWait(300);

    // The two counts complement each other: no socket reached the backend through the proxy, and
    // no request ended in an error on the way.
    QCOMPARE(backend->connections, 0);
    QCOMPARE(repliesFinished, 0);
    QCOMPARE(button->text(), QStringLiteral("休息"));
    QVERIFY(!window->findChild<PopUpMessageBoxForm *>()->isVisible());
    QCOMPARE(form->findChild<QLabel *>("sendResultLabel")->text(), noServer);
    fixture.reset(); // the window goes before the client it is connected to
}

// Real widgets are created, which takes the application object that QTEST_MAIN sets up.
QTEST_MAIN(TestOnlineUi)
#include "testonlineui.moc"
