// A Session over a real pseudo-terminal, with no window: opening and closing, the send paths,
// auto reply, timed sending, a lost device, and a protocol engine taking the stream over.

#include "common/ptypair.h"
#include "config/myconfigure.h"
#include "receive/recvdisplay.h"
#include "receive/recvpipeline.h"
#include "serial/protocolengine.h"
#include "session/session.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

AutoReplyCfg rule(const QString &condition, const QString &reply, bool hex = false)
{
    return AutoReplyCfg{true, condition, reply, hex};
}

/** A receive area that shows nothing: the pipeline's cache and counters are what is checked. */
class NoDisplay : public RecvDisplay
{
public:
    void beginUpdate() override {}
    void append(const RecvRun &) override {}
    int endUpdate(bool) override { return 0; }
    void clear() override {}
    int visibleLines() const override { return 30; }
    void showCounters(quint64, quint64) override {}
};

/**
 * A tiny protocol: asks for data with 'C', reports every chunk it gets and echoes it in upper
 * case, and gives the stream back at an EOT byte (0x04), failing when the chunk held an 'x'.
 */
class EchoEngine : public ProtocolEngine
{
    Q_OBJECT
public:
    void start() override { emit send("C"); }
    void received(const QByteArray &bytes) override
    {
        emit report(QStringLiteral("got %1").arg(QString::fromLatin1(bytes)));
        const int end = bytes.indexOf('\x04');
        emit send(bytes.left(end < 0 ? bytes.size() : end).toUpper());
        if (end >= 0)
            emit finished(bytes.contains('x') ? QStringLiteral("bad") : QString());
    }
};

} // namespace

class TestSession : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void opensSendsAndCloses();
    void openFailureSaysWhy();
    void autoReplyAnswersTheDevice_data();
    void autoReplyAnswersTheDevice();
    void rowsAndTypedTextGoOutOnlyWhileOpen_data();
    void rowsAndTypedTextGoOutOnlyWhileOpen();
    void timedSendingFollowsItsInterval();
    void lostDeviceClosesOrWaits_data();
    void lostDeviceClosesOrWaits();
    void framesReachTheReceiverAndAreFannedOutInOrder();
    void engineTakesTheStreamOverForAWhile();
    void takeOverRefusedWhileClosed();

private:
    bool openSession();
    /** Waits until the received frames hold count bytes in all. */
    bool waitReceived(int count);
    QByteArray receivedBytes() const;

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<MyConfigure> config;
    std::unique_ptr<PtyPair> pty;
    std::unique_ptr<Session> session;
    QList<Frame> received;
};

void TestSession::init()
{
    qRegisterMetaType<SendOrigin>("SendOrigin");
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    config = std::make_unique<MyConfigure>(dir->filePath(QStringLiteral("duru.cfg")));
    pty = std::make_unique<PtyPair>();
    QVERIFY2(pty->isValid(), "openpty failed");
    session = std::make_unique<Session>(config.get());
    received.clear();
    connect(session.get(), &Session::frameReceived, this,
            [this](const Frame &frame) { received << frame; });
}

void TestSession::cleanup()
{
    session.reset();
    pty.reset();
    config.reset();
    dir.reset();
}

bool TestSession::openSession()
{
    QSignalSpy opened(session.get(), &Session::opened);
    session->open({pty->slavePath(), "115200", "8", "1", "None", "None"});
    return opened.wait(10000) && session->isOpen();
}

bool TestSession::waitReceived(int count)
{
    return QTest::qWaitFor([&] { return receivedBytes().size() >= count; }, 5000);
}

QByteArray TestSession::receivedBytes() const
{
    QByteArray all;
    for (const Frame &frame : received)
        all += frame.bytes;
    return all;
}

void TestSession::opensSendsAndCloses()
{
    QVERIFY(openSession());
    // The parameters were stored as the port opened.
    QCOMPARE(config->spConfig().comPort, pty->slavePath());

    QSignalSpy sent(session.get(), &Session::frameSent);
    QSignalSpy counted(session.get(), &Session::bytesSent);
    QVERIFY(session->send("\x01\x02", SendOrigin::Typed, QStringLiteral("01 02")));
    QCOMPARE(pty->read(2), QByteArray("\x01\x02"));
    QCOMPARE(sent.size(), 1);
    const Frame shown = sent.at(0).at(0).value<Frame>();
    QCOMPARE(shown.direction, Frame::Sent);
    QCOMPARE(shown.bytes, QByteArray("01 02")); // the text as typed, not the bytes
    QVERIFY(qAbs(shown.timeMs - frameTimeNow()) < 5000);
    QCOMPARE(counted.size(), 1);
    QCOMPARE(counted.at(0).at(0).toLongLong(), 2);

    // A frame from the device, with its time.
    QVERIFY(pty->write("hello"));
    QVERIFY(waitReceived(5));
    QCOMPARE(receivedBytes(), QByteArray("hello"));
    QCOMPARE(received.first().direction, Frame::Received);
    QVERIFY(qAbs(received.first().timeMs - frameTimeNow()) < 5000);

    session->close();
    QVERIFY(!session->isOpen());
    QVERIFY(!session->send("x", SendOrigin::Typed, QStringLiteral("x")));
    QCOMPARE(pty->readAvailable(200), QByteArray());
}

void TestSession::openFailureSaysWhy()
{
    QSignalSpy failed(session.get(), &Session::failed);
    QSignalSpy opened(session.get(), &Session::opened);
    session->open(
        {dir->filePath(QStringLiteral("nosuchport")), "115200", "8", "1", "None", "None"});
    QVERIFY(failed.wait(10000));
    QCOMPARE(opened.size(), 0);
    QVERIFY(!session->isOpen());
    QVERIFY(!failed.at(0).at(0).toString().isEmpty());
    QCOMPARE(session->openFailure(), failed.at(0).at(0).toString());

    // A refused setting fails too, with nothing more to say.
    session->open({pty->slavePath(), "115200", "9", "1", "None", "None"});
    QVERIFY(failed.wait(10000));
    QCOMPARE(failed.at(1).at(0).toString(), QString());
}

void TestSession::autoReplyAnswersTheDevice_data()
{
    QTest::addColumn<QList<AutoReplyCfg>>("rules");
    QTest::addColumn<bool>("switchedOn");
    QTest::addColumn<bool>("matchHex");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("shownReply");

    QTest::newRow("text rule") << QList<AutoReplyCfg>{rule("ping", "pong")} << true << false
                               << QByteArray("..ping..") << QByteArray("pong") << "pong";
    QTest::newRow("hex rule") << QList<AutoReplyCfg>{rule("go", "01 02 03", true)} << true << false
                              << QByteArray("go") << QByteArray("\x01\x02\x03") << "01 02 03";
    // The first rule in the list wins, not the earliest match in the frame.
    QTest::newRow("list order decides")
        << QList<AutoReplyCfg>{rule("b", "X"), rule("a", "Y")} << true << false << QByteArray("abc")
        << QByteArray("X") << "X";
    QTest::newRow("hex receive mode") << QList<AutoReplyCfg>{rule("1f 0a", "ok")} << true << true
                                      << QByteArray("\x1f\x0a") << QByteArray("ok") << "ok";
    QTest::newRow("hex receive mode is lower case")
        << QList<AutoReplyCfg>{rule("1F 0A", "no")} << true << true << QByteArray("\x1f\x0a")
        << QByteArray() << "";
    // Replies are sent frames; matching them again would answer forever.
    QTest::newRow("reply holding its own condition")
        << QList<AutoReplyCfg>{rule("a", "aaa")} << true << false << QByteArray("a")
        << QByteArray("aaa") << "aaa";
    QTest::newRow("switched off") << QList<AutoReplyCfg>{rule("ping", "pong")} << false << false
                                  << QByteArray("ping") << QByteArray() << "";
}

void TestSession::autoReplyAnswersTheDevice()
{
    QFETCH(QList<AutoReplyCfg>, rules);
    QFETCH(bool, switchedOn);
    QFETCH(bool, matchHex);
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, reply);
    QFETCH(QString, shownReply);

    session->setAutoReplyRules(rules);
    session->setAutoReply(switchedOn);
    session->setReplyMatchesHex(matchHex);
    QVERIFY(openSession());
    QSignalSpy sent(session.get(), &Session::frameSent);

    QVERIFY(pty->write(frame));
    QVERIFY(waitReceived(frame.size()));
    QCOMPARE(pty->read(reply.size()), reply);
    QCOMPARE(pty->readAvailable(300), QByteArray());
    QCOMPARE(sent.size(), reply.isEmpty() ? 0 : 1);
    if (!reply.isEmpty()) {
        QCOMPARE(sent.at(0).at(0).value<Frame>().bytes, shownReply.toUtf8());
        QCOMPARE(sent.at(0).at(1).value<SendOrigin>(), SendOrigin::Reply);
    }
}

void TestSession::rowsAndTypedTextGoOutOnlyWhileOpen_data()
{
    QTest::addColumn<int>("origin");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    // A multi-send row shows its text as typed, not the converted bytes.
    QTest::newRow("hex row") << int(SendOrigin::Row) << QByteArray("\x1f\x0a\x23") << "1F 0A 23";
    QTest::newRow("text row") << int(SendOrigin::Row) << QByteArray("AT\r\n") << "AT\r\n";
    QTest::newRow("history") << int(SendOrigin::History) << QByteArray("ok") << "ok";
    QTest::newRow("timed") << int(SendOrigin::Timed) << QByteArray("t") << "t";
}

void TestSession::rowsAndTypedTextGoOutOnlyWhileOpen()
{
    QFETCH(int, origin);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QSignalSpy sent(session.get(), &Session::frameSent);

    // Refused before the port is open: nothing shown, nothing written.
    QVERIFY(!session->send(bytes, SendOrigin(origin), shown));
    QCOMPARE(sent.size(), 0);

    QVERIFY(openSession());
    QVERIFY(session->send(bytes, SendOrigin(origin), shown));
    QCOMPARE(pty->read(bytes.size()), bytes);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).at(0).value<Frame>().bytes, shown.toUtf8());
    QCOMPARE(sent.at(0).at(1).value<SendOrigin>(), SendOrigin(origin));
}

void TestSession::timedSendingFollowsItsInterval()
{
    QSignalSpy due(session.get(), &Session::timedSendDue);
    session->setRepeatInterval(30);
    session->startTimedSend();
    QVERIFY(session->isTimedSending());
    QTRY_VERIFY_WITH_TIMEOUT(due.size() >= 3, 5000);
    // A new interval applies to the running timer at once.
    session->setRepeatInterval(100000);
    due.clear();
    QTest::qWait(200);
    QCOMPARE(due.size(), 0);
    QVERIFY(session->isTimedSending());
    session->stopTimedSend();
    QVERIFY(!session->isTimedSending());
}

void TestSession::lostDeviceClosesOrWaits_data()
{
    QTest::addColumn<bool>("autoReconnect");
    QTest::newRow("closes") << false;
    QTest::newRow("waits for the device") << true;
}

void TestSession::lostDeviceClosesOrWaits()
{
    QFETCH(bool, autoReconnect);
    config->setAutoReconnect(autoReconnect);
    QVERIFY(openSession());
    QSignalSpy lost(session.get(), &Session::lost);
    QSignalSpy stopped(session.get(), &Session::workerStopped);

    // What the device sent before it went away still arrives, before the loss.
    QVERIFY(pty->write("last words"));
    QVERIFY(waitReceived(10));
    pty->hangUp();
    QVERIFY(lost.wait(10000));
    QCOMPARE(receivedBytes(), QByteArray("last words"));
    QVERIFY(!session->isOpen());
    QVERIFY(stopped.size() >= 1);
    QCOMPARE(session->isReconnecting(), autoReconnect);

    // Closing ends the waiting.
    session->close();
    QVERIFY(!session->isReconnecting());
}

void TestSession::framesReachTheReceiverAndAreFannedOutInOrder()
{
    NoDisplay display;
    RecvPipeline pipeline(&display);
    session->setReceiver(&pipeline);
    session->setAutoReplyRules({rule("ping", "pong")});
    session->setAutoReply(true);
    QVERIFY(openSession());

    for (const QByteArray &chunk : {QByteArray("one"), QByteArray("ping"), QByteArray("three")}) {
        QVERIFY(pty->write(chunk));
        // Quiet between chunks, so that each is a frame of its own.
        QTest::qWait(60);
    }
    QVERIFY(waitReceived(12));
    QCOMPARE(receivedBytes(), QByteArray("onepingthree"));
    QCOMPARE(pty->read(4), QByteArray("pong"));
    // The receiver cached every frame, the reply right after the frame it answers.
    pipeline.flushPendingFrames();
    const FrameCache &cache = pipeline.frameCache();
    QStringList cached;
    for (int i = 0; i < cache.size(); ++i)
        cached << (cache.isReceived(i) ? "<" : ">") + QString::fromLatin1(cache.dataAt(i));
    QCOMPARE(cached, (QStringList{"<one", "<ping", ">pong", "<three"}));
    session->setReceiver(nullptr);
}

void TestSession::engineTakesTheStreamOverForAWhile()
{
    QVERIFY(openSession());
    QSignalSpy reports(session.get(), &Session::engineReport);
    QSignalSpy finished(session.get(), &Session::engineFinished);

    QVERIFY(pty->write("before"));
    QVERIFY(waitReceived(6));

    session->takeOver(new EchoEngine);
    QVERIFY(session->isTakenOver());
    QCOMPARE(pty->read(1), QByteArray("C"));
    // While the engine holds the stream, received bytes go to it, not into frames.
    QVERIFY(pty->write("abc"));
    QCOMPARE(pty->read(3), QByteArray("ABC"));
    QTRY_COMPARE(reports.size(), 1);
    QCOMPARE(reports.at(0).at(0).toString(), QStringLiteral("got abc"));
    QVERIFY(pty->write("de\x04"));
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.at(0).at(0).toString(), QString());
    QCOMPARE(pty->read(2), QByteArray("DE"));
    QVERIFY(!session->isTakenOver());
    QCOMPARE(receivedBytes(), QByteArray("before"));

    // Given back: frames again.
    QVERIFY(pty->write("after"));
    QVERIFY(waitReceived(11));
    QCOMPARE(receivedBytes(), QByteArray("beforeafter"));

    // An engine that fails says why; one taking over meanwhile is refused.
    session->takeOver(new EchoEngine);
    QCOMPARE(pty->read(1), QByteArray("C"));
    session->takeOver(new EchoEngine);
    QCOMPARE(finished.size(), 2);
    QVERIFY(!finished.at(1).at(0).toString().isEmpty());
    QVERIFY(session->isTakenOver());
    QVERIFY(pty->write("x\x04"));
    QTRY_COMPARE(finished.size(), 3);
    QCOMPARE(finished.at(2).at(0).toString(), QStringLiteral("bad"));
}

void TestSession::takeOverRefusedWhileClosed()
{
    QSignalSpy finished(session.get(), &Session::engineFinished);
    QPointer<EchoEngine> engine = new EchoEngine;
    session->takeOver(engine);
    QCOMPARE(finished.size(), 1);
    QVERIFY(!finished.at(0).at(0).toString().isEmpty());
    QVERIFY(engine.isNull());

    // A close ends a takeover too.
    QVERIFY(openSession());
    session->takeOver(new EchoEngine);
    QCOMPARE(pty->read(1), QByteArray("C"));
    session->close();
    QCOMPARE(finished.size(), 2);
    QVERIFY(!session->isTakenOver());
}

QTEST_GUILESS_MAIN(TestSession)
#include "testsession.moc"
