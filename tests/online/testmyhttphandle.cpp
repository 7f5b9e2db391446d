/*
 * Runs MyHttpHandle against a real local server, BackendResponder, and checks both ends: the
 * requests the server recorded and the signals the client emitted. Qt Test calls init and cleanup
 * around every data row, so each row gets a new server and a new client that share key and IV. A
 * test first sets the server's answer, then starts the request, then lets the event loop run until
 * a signal arrives or no reply object is left, and only then looks at the results. Replies that
 * must be ignored emit nothing, so their tests wait for the reply objects to disappear.
 */
#include "common/verboselines.h"
#include "online/backendresponder.h"
#include "online/myhttphandle.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace {

// init hands these same texts to the client, so that what one side seals the other can open. The
// IV text is 16 bytes, one AES block.
const QString testKeyText = QStringLiteral("testKey12345");
const QString testIvText = QStringLiteral("testIv0123456789");

QByteArray testKey()
{
    return QCryptographicHash::hash(testKeyText.toUtf8(), QCryptographicHash::Sha256);
}

// The backend's side of the seal, independent of the client's code.
QByteArray backendOpen(const QByteArray &base64, QByteArray::Base64Options alphabet)
{
    const QByteArray plain = AesCipher::decryptOnce(
        AesCipher::Level256, AesCipher::ModeCBC, QByteArray::fromBase64(base64, alphabet),
        testKey(), testIvText.toUtf8(), AesCipher::PadPKCS7);
    return AesCipher::stripPaddingWith(plain, AesCipher::PadPKCS7);
}

QByteArray backendSeal(const QByteArray &plain)
{
    return AesCipher::encryptOnce(AesCipher::Level256, AesCipher::ModeCBC, plain, testKey(),
                                  testIvText.toUtf8(), AesCipher::PadPKCS7)
        .toBase64();
}

QByteArray advertReplyBody(const QByteArray &advertJson)
{
    // The token is wrapped in b'...' inside the JSON string. It can be inserted without escaping
    // because Base64 contains neither quotes nor backslashes.
    return R"({"cmd":1,"adres":"b')" + backendSeal(advertJson) + R"('"})";
}

QList<QNetworkReply *> outstandingReplies(const MyHttpHandle &handle)
{
    // The search goes through all descendants, so it also finds replies that belong to the network
    // manager inside the handle. A reply is listed until it is deleted, not just until it
    // finishes, so an empty list also shows that the client cleaned up.
    return handle.findChildren<QNetworkReply *>();
}

// Collects every log line of a test, to prove what never reaches the log.
QStringList *capturedLog = nullptr;
// Qt takes a plain function as message handler, which cannot capture a local list; that is why the
// list is reached through the pointer above.
void captureLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    // Without a list the line is dropped, since this handler passes nothing on.
    if (capturedLog)
        capturedLog->append(message);
}

} // namespace

class TestMyHttpHandle : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void versionReply_data();
    void versionReply();
    void advertRequestAndReply_data();
    void advertRequestAndReply();
    void postsAreSealed_data();
    void postsAreSealed();
    void postReplyOutcome_data();
    void postReplyOutcome();
    void connectionRefusedEmitsNothing();
    void overlappingRequestsEachHandledOnce();
    void noKeyMaterialInTheLog();
    void emptyHostSendsNothing_data();
    void emptyHostSendsNothing();

private:
    std::unique_ptr<BackendResponder> backend;
    // Declared after the server, so it is destroyed before it even without cleanup.
    std::unique_ptr<MyHttpHandle> handle;
};

void TestMyHttpHandle::init()
{
    // The server comes first because the client needs its address.
    backend = std::make_unique<BackendResponder>();
    handle = std::make_unique<MyHttpHandle>(backend->host(), testKeyText, testIvText);
}

void TestMyHttpHandle::cleanup()
{
    // The client goes first, so that no request outlives the server it talks to.
    handle.reset();
    backend.reset();
    // The proxy is a setting of the whole process, and emptyHostSendsNothing changes it. Resetting
    // it here works even when that test fails halfway; otherwise later requests would go to a port
    // that is closed by then.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
}

void TestMyHttpHandle::versionReply_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("emitted");
    QTest::addColumn<QString>("version");
    QTest::newRow("equal version")
        << 200 << QByteArray(R"({"cmd":2,"version":"3.9.1"})") << true << "3.9.1";
    QTest::newRow("different version")
        << 200 << QByteArray(R"({"cmd":2,"version":"4.0.0"})") << true << "4.0.0";
    // This row and those after it differ from an accepted reply in one point each, the type of
    // cmd, the status or the body, and each alone must silence the signal.
    QTest::newRow("cmd as string")
        << 200 << QByteArray(R"({"cmd":"2","version":"4.0.0"})") << false << "";
    QTest::newRow("status 202") << 202 << QByteArray(R"({"cmd":2,"version":"4.0.0"})") << false
                                << "";
    QTest::newRow("status 404") << 404 << QByteArray(R"({"cmd":2,"version":"4.0.0"})") << false
                                << "";
    QTest::newRow("body not JSON") << 200 << QByteArray("<html>maintenance</html>") << false << "";
}

void TestMyHttpHandle::versionReply()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, emitted);
    QFETCH(QString, version);
    // The row's values are captured by reference, so the answer has to be given while this
    // function is still running.
    backend->answer = [&](const RecordedRequest &) { return CannedReply{status, body}; };
    QSignalSpy versions(handle.get(), &MyHttpHandle::newVersion);
    QSignalSpy adverts(handle.get(), &MyHttpHandle::newAdTitleAndAdress);
    QVERIFY(versions.isValid());

    handle->checkVersion();
    // The reply object exists as soon as the call returns, before the event loop has run, so the
    // wait below cannot pass too early.
    QCOMPARE(outstandingReplies(*handle).size(), 1);
    // Waiting for the signal would run into the timeout in the rows that expect none; the reply
    // disappears in every row.
    QTRY_VERIFY_WITH_TIMEOUT(outstandingReplies(*handle).isEmpty(), 10000);

    QCOMPARE(backend->requests.size(), 1);
    const RecordedRequest &request = backend->requests.first();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.path, QByteArray("/tobackend/version"));
    // A GET carries neither a content type nor a body.
    QCOMPARE(request.headerLine("Content-Type"), QByteArray());
    QCOMPARE(request.body, QByteArray());
    QCOMPARE(versions.size(), emitted ? 1 : 0);
    // Only read when a signal is expected, because first() on an empty list is not allowed.
    if (emitted)
        QCOMPARE(versions.first().first().toString(), version);
    QCOMPARE(adverts.size(), 0);
}

void TestMyHttpHandle::advertRequestAndReply_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("address");
    QTest::newRow("decrypted into title and link")
        << advertReplyBody(R"({"adTitle":"新品上市","adAdress":"https://shop.example/a?b=1"})")
        << QStringLiteral("新品上市") << "https://shop.example/a?b=1";
    // Still emitted, so the window knows the answer came, with nothing to show.
    QTest::newRow("token that does not decrypt")
        << QByteArray(R"({"cmd":1,"adres":"b'QUJD'"})") << ""
        << "";
}

void TestMyHttpHandle::advertRequestAndReply()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, title);
    QFETCH(QString, address);
    backend->answer = [&](const RecordedRequest &) { return CannedReply{200, body}; };
    QSignalSpy adverts(handle.get(), &MyHttpHandle::newAdTitleAndAdress);
    QVERIFY(adverts.isValid());

    handle->requestAdvert();
    QVERIFY(adverts.wait(10000));
    QCOMPARE(adverts.size(), 1);
    QCOMPARE(adverts.first().at(0).toString(), title);
    QCOMPARE(adverts.first().at(1).toString(), address);

    QCOMPARE(backend->requests.size(), 1);
    const RecordedRequest &request = backend->requests.first();
    QCOMPARE(request.method, QByteArray("GET"));
    // The number must be plain decimal without leading zeros, and the token must be one sealed
    // block: 22 characters and an unencoded "==".
    const QRegularExpressionMatch path =
        QRegularExpression("^/tobackend/adv/(0|[1-9][0-9]*)/([A-Za-z0-9_-]{22}==)$")
            .match(QString::fromLatin1(request.path));
    QVERIFY2(path.hasMatch(), request.path.constData());
    bool isNumber = false;
    // The pattern also lets through numbers that are too large, such as 4294967296; the conversion
    // reports those through isNumber.
    const quint32 nonce = path.captured(1).toUInt(&isNumber);
    QVERIFY(isNumber);
    // The test does not know the nonce in advance, so it compares the two places that carry it:
    // the readable number in the path and the sealed bytes in the token.
    const QByteArray nonceBytes =
        backendOpen(path.captured(2).toLatin1(), QByteArray::Base64UrlEncoding);
    QCOMPARE(nonceBytes.size(), 4);
    // The lowest byte comes first: 04 03 02 01 reads as 0x01020304, which is 16909060 in the path.
    QCOMPARE(qFromLittleEndian<quint32>(nonceBytes.constData()), nonce);
}

void TestMyHttpHandle::postsAreSealed_data()
{
    // 0 stands for feedback, 1 for the start statistic and 2 for the click statistic; the test
    // chooses the call by it.
    QTest::addColumn<int>("operation");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("payload");
    // Line feed, quotes, "&" and Chinese characters must arrive as they were typed, so any JSON or
    // URL escaping of the feedback would show.
    const QString feedback = QStringLiteral("打开COM3失败\n第二行 & \"quotes\"");
    // Built from the address of the machine running the test, so the row holds on any machine.
    const QByteArray statistics =
        BackendProtocol::statisticsPayload(MyHttpHandle::localMacAddress()).toUtf8();
    QTest::newRow("feedback") << 0 << QByteArray("/tobackend/bugsReport") << feedback.toUtf8();
    QTest::newRow("start statistic") << 1 << QByteArray("/tobackend/start") << statistics;
    QTest::newRow("click statistic") << 2 << QByteArray("/tobackend/click") << statistics;
}

void TestMyHttpHandle::postsAreSealed()
{
    QFETCH(int, operation);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, payload);
    backend->answer = [](const RecordedRequest &) { return CannedReply{200, R"({"cmd":3})"}; };
    QSignalSpy results(handle.get(), &MyHttpHandle::sendPostFeedBackResult);
    QVERIFY(results.isValid());

    if (operation == 0)
        handle->postFeedback(QString::fromUtf8(payload));
    else if (operation == 1)
        handle->postStartStatistic();
    else
        handle->postClickStatistic();
    // The same signal reports all three posts, the statistics as well as the feedback.
    QVERIFY(results.wait(10000));
    QCOMPARE(results.size(), 1);
    QCOMPARE(results.first().first().toBool(), true);

    QCOMPARE(backend->requests.size(), 1);
    const RecordedRequest &request = backend->requests.first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, path);
    // Raw header with the value's own leading blank after the separator's.
    QCOMPARE(request.headerLine("Content-Type"), QByteArray("Content-Type:  text/plain"));
    QVERIFY2(QRegularExpression("^[A-Za-z0-9+/]+=*$")
                 .match(QString::fromLatin1(request.body))
                 .hasMatch(),
             request.body.constData());
    // Padding always adds at least one byte. The feedback text has 37 bytes, so 16 * (37 / 16 + 1)
    // gives 48.
    QCOMPARE(QByteArray::fromBase64(request.body).size(), 16 * (payload.size() / 16 + 1));
    QCOMPARE(backendOpen(request.body, QByteArray::Base64Encoding), payload);
    if (operation != 0) {
        // The line above has shown that the payload equals what was sent, so parsing it here
        // checks the sent text: two fields and no more.
        const QJsonObject sent = QJsonDocument::fromJson(payload).object();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.value("appname").toString(), QStringLiteral("serialport"));
        QCOMPARE(sent.value("macaddr").toString(), MyHttpHandle::localMacAddress());
    }
}

void TestMyHttpHandle::postReplyOutcome_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("cmd 3 with status 202") << 202 << QByteArray(R"({"cmd":3})") << true;
    QTest::newRow("cmd 3 as string") << 200 << QByteArray(R"({"cmd":"3"})") << false;
    QTest::newRow("other cmd") << 200 << QByteArray(R"({"cmd":2,"version":"1"})") << false;
    // The 202 row shows that cmd 3 needs no status 200, yet Qt reports a 500 as a network error,
    // and that must suppress the result.
    QTest::newRow("server error") << 500 << QByteArray(R"({"cmd":3})") << false;
    QTest::newRow("body not JSON") << 200 << QByteArray("ok") << false;
}

void TestMyHttpHandle::postReplyOutcome()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, accepted);
    backend->answer = [&](const RecordedRequest &) { return CannedReply{status, body}; };
    QSignalSpy results(handle.get(), &MyHttpHandle::sendPostFeedBackResult);
    handle->postFeedback("report");
    // A refused post gives no signal at all, so the end of the request is seen from the reply
    // being gone.
    QTRY_VERIFY_WITH_TIMEOUT(outstandingReplies(*handle).isEmpty(), 10000);
    QCOMPARE(backend->requests.size(), 1);
    // A refusal is silence, not a signal carrying false.
    QCOMPARE(results.size(), accepted ? 1 : 0);
}

void TestMyHttpHandle::connectionRefusedEmitsNothing()
{
    quint16 closedPort = 0;
    {
        // The system picks a free port for the probe, and leaving the block closes it again, so
        // the port is valid but nothing listens on it.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    MyHttpHandle refused(QStringLiteral("127.0.0.1:%1").arg(closedPort), testKeyText, testIvText);
    QSignalSpy versions(&refused, &MyHttpHandle::newVersion);
    QSignalSpy adverts(&refused, &MyHttpHandle::newAdTitleAndAdress);
    QSignalSpy results(&refused, &MyHttpHandle::sendPostFeedBackResult);
    refused.checkVersion();
    refused.requestAdvert();
    refused.postFeedback("report");
    // All three requests are under way here, because a refused connection is only reported once
    // the event loop runs.
    QCOMPARE(outstandingReplies(refused).size(), 3);
    QTRY_VERIFY_WITH_TIMEOUT(outstandingReplies(refused).isEmpty(), 10000);
    // Sizes cannot be negative, so a sum of zero means that each of the three is zero.
    QCOMPARE(versions.size() + adverts.size() + results.size(), 0);
}

void TestMyHttpHandle::overlappingRequestsEachHandledOnce()
{
    // Both requests are in flight before either is answered; the earlier one finishes first,
    // while the later one is still the most recent request.
    backend->holdUntil = 2;
    // The answer is chosen by path, since the two requests may reach the server in either order.
    backend->answer = [](const RecordedRequest &request) {
        if (request.path.startsWith("/tobackend/version"))
            return CannedReply{200, R"({"cmd":2,"version":"4.0.0"})"};
        return CannedReply{200, advertReplyBody(R"({"adTitle":"t","adAdress":"http://a"})")};
    };
    QSignalSpy versions(handle.get(), &MyHttpHandle::newVersion);
    QSignalSpy adverts(handle.get(), &MyHttpHandle::newAdTitleAndAdress);

    handle->checkVersion();
    handle->requestAdvert();
    // Taken before the event loop runs, while both replies are sure to exist.
    const QList<QNetworkReply *> replies = outstandingReplies(*handle);
    QCOMPARE(replies.size(), 2);
    struct Life
    {
        int finished = 0;
        int destroyed = 0;
        bool destroyedBeforeFinishing = false;
    };
    // The counters are shared with the connections below, which can still fire after this function
    // has returned early on a failed check. Local variables would be gone by then.
    auto lives = std::make_shared<QVector<Life>>(2);
    for (int i = 0; i < 2; ++i) {
        connect(replies[i], &QNetworkReply::finished, this, [lives, i] { ++(*lives)[i].finished; });
        connect(replies[i], &QObject::destroyed, this, [lives, i] {
            Life &life = (*lives)[i];
            ++life.destroyed;
            // Still zero here means that the reply was deleted without ever having finished.
            life.destroyedBeforeFinishing = life.finished == 0;
        });
    }

    QTRY_COMPARE_WITH_TIMEOUT(versions.size() + adverts.size(), 2, 10000);
    // The signals may come before the replies are deleted, so the destroyed counts need this
    // second wait.
    QTRY_VERIFY_WITH_TIMEOUT(outstandingReplies(*handle).isEmpty(), 10000);
    QCOMPARE(versions.size(), 1);
    QCOMPARE(versions.first().first().toString(), QStringLiteral("4.0.0"));
    QCOMPARE(adverts.size(), 1);
    QCOMPARE(adverts.first().at(0).toString(), QStringLiteral("t"));
    for (const Life &life : qAsConst(*lives)) {
        // A second finish or a missing deletion would show that one reply was handled in place of
        // the other.
        QCOMPARE(life.finished, 1);
        QCOMPARE(life.destroyed, 1);
        QVERIFY(!life.destroyedBeforeFinishing);
    }
}

void TestMyHttpHandle::noKeyMaterialInTheLog()
{
    backend->answer = [](const RecordedRequest &request) {
        if (request.method == "POST")
            return CannedReply{200, R"({"cmd":3})"};
        if (request.path.startsWith("/tobackend/adv/"))
            return CannedReply{200, advertReplyBody(R"({"adTitle":"t","adAdress":"http://a"})")};
        return CannedReply{200, R"({"cmd":2,"version":"4.0.0"})"};
    };
    // The object needs a name to live until the end of the function; an unnamed one would be
    // destroyed in the same statement.
    const VerboseLinesOn verbose;
    QStringList log;
    // The list is set before the handler is installed, and the client is built after both, so
    // lines from its constructor are collected too.
    capturedLog = &log;
    const QtMessageHandler previous = qInstallMessageHandler(captureLog);
    MyHttpHandle logged(backend->host(), testKeyText, testIvText);
    logged.checkVersion();
    logged.requestAdvert();
    logged.postFeedback("report");
    logged.postStartStatistic();
    // The outcome is stored and checked only after the handler is restored. A check that failed
    // here would leave the function with the handler still pointing to a dead local list.
    const bool finished = QTest::qWaitFor(
        [&] { return backend->requests.size() == 4 && outstandingReplies(logged).isEmpty(); },
        10000);
    qInstallMessageHandler(previous);
    capturedLog = nullptr;
    QVERIFY(finished);

    // An empty log would pass the search below without proving anything, so at least one request
    // line must be there.
    QVERIFY2(log.join('\n').contains("request Url"), "the requests are logged");
    // The derived key is as sensitive as its text, so its hex and Base64 forms are searched for as
    // well.
    const QStringList secrets{testKeyText, testIvText, QString::fromLatin1(testKey().toHex()),
                              QString::fromLatin1(testKey().toBase64())};
    for (const QString &line : qAsConst(log)) {
        // Case is ignored because hex digits may be written in capitals.
        for (const QString &secret : secrets)
            QVERIFY2(!line.contains(secret, Qt::CaseInsensitive), qPrintable(line));
    }
}

void TestMyHttpHandle::emptyHostSendsNothing_data()
{
    QTest::addColumn<QString>("host");
    QTest::newRow("empty") << "";
    // Blanks around a host are trimmed, so this must count as no host and not as a strange
    // address.
    QTest::newRow("blanks only") << "   ";
}

void TestMyHttpHandle::emptyHostSendsNothing()
{
    QFETCH(QString, host);
    // Every HTTP request, whatever its address, would reach the loopback server through this.
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), backend->port()));
    MyHttpHandle offline(host, testKeyText, testIvText);
    QVERIFY(!offline.hasBackend());
    int finished = 0;
    // Counted at the manager, so a request that ended in an error would be noticed as well.
    connect(offline.findChild<QNetworkAccessManager *>(), &QNetworkAccessManager::finished, this,
            [&finished] { ++finished; });

    offline.checkVersion();
    offline.requestAdvert();
    offline.postFeedback("report");
    offline.postStartStatistic();
    offline.postClickStatistic();
    // No reply object may exist even directly after the calls, so nothing was started and then
    // cancelled.
    QCOMPARE(outstandingReplies(offline).size(), 0);
    // No signal can announce that nothing happens, so the event loop gets half a second in which a
    // late request could appear.
    QTest::qWait(500);
    QCOMPARE(finished, 0);
    // Counts connections and not requests, so even one that never delivered a complete request
    // would show.
    QCOMPARE(backend->connections, 0);
}

// The network classes need an application object with an event loop, which this provides without a
// display.
QTEST_GUILESS_MAIN(TestMyHttpHandle)
#include "testmyhttphandle.moc"
