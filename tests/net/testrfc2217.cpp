#include "net/netreasons.h"
#include "net/rfc2217connection.h"

#include "common/ptypair.h"
#include "net/netservers.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

// A remote serial port through two independent RFC 2217 servers, each in front of a
// pseudo-terminal that plays the device: ser2net, and sredird behind socat.
class TestRfc2217 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void settingsReachTheLine_data();
    void settingsReachTheLine();
    void everyByteBothWays_data();
    void everyByteBothWays();
    void stoppedServerIsLost();
    void refusedOptionGoesOnAsStream();
    void silentServerTimesOut();
};

namespace {

NetLineSettings settings(const QString &baud, const QString &stop = "1",
                         const QString &flow = "None", const QString &data = "8",
                         const QString &parity = "None")
{
    NetLineSettings s;
    s.baudRate = baud;
    s.stopBits = stop;
    s.flowControl = flow;
    s.dataBits = data;
    s.parity = parity;
    return s;
}

bool openAndWait(NetConnection &c, const NetLineSettings &s)
{
    QSignalSpy opened(&c, &NetConnection::opened);
    QSignalSpy failed(&c, &NetConnection::failed);
    c.open(s);
    QDeadlineTimer deadline(10000);
    while (opened.isEmpty() && failed.isEmpty() && !deadline.hasExpired())
        QTest::qWait(10);
    if (!failed.isEmpty())
        qWarning() << "failed:" << failed.first().first().toString();
    return !opened.isEmpty();
}

// Everything the connection reads, kept as it arrives.
struct Collector
{
    QByteArray bytes;
    QObject context;
    explicit Collector(NetConnection &c)
    {
        QObject::connect(&c, &NetConnection::readyRead, &context,
                         [this, &c] { bytes += c.read(); });
    }
};

} // namespace

void TestRfc2217::initTestCase()
{
    for (const char *program : {"ser2net", "sredird", "socat", "stty"}) {
        QVERIFY2(
            !QStandardPaths::findExecutable(program, {"/usr/sbin", "/usr/bin", "/sbin", "/bin"})
                 .isEmpty(),
            qPrintable(QString("%1 is missing: run scripts/setup.sh").arg(program)));
    }
}

void TestRfc2217::settingsReachTheLine_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("ser2net") << "ser2net";
    QTest::newRow("sredird") << "sredird";
}

void TestRfc2217::settingsReachTheLine()
{
    QFETCH(QString, kind);
    RemotePort remote;
    QVERIFY(remote.start(kind));
    Rfc2217Connection c("127.0.0.1", remote.port);
    QList<QPair<int, QByteArray>> answers;
    connect(&c, &Rfc2217Connection::serverAnswered, this,
            [&](quint8 command, const QByteArray &value) {
                answers.append({command, value});
            });
    QSignalSpy notices(&c, &NetConnection::notice);

    QVERIFY(openAndWait(c, settings("9600")));
    QVERIFY(c.comPortActive());
    QVERIFY(c.supports(NetConnection::LineSettings));
    QTRY_VERIFY_WITH_TIMEOUT(
        sttyHas(sttyOf(remote.pty.slavePath()), {"speed", "9600", "-cstopb", "-crtscts", "-ixon"}),
        5000);
    // Each of the line settings was understood: the server answered every one. (A Linux
    // pseudo-terminal keeps 8 data bits and no parity whatever it is told, so those two show
    // only in the answers.)
    for (int command = TelnetCodec::SetBaudRate; command <= TelnetCodec::SetControl; ++command) {
        QTRY_VERIFY_WITH_TIMEOUT(
            std::any_of(answers.begin(), answers.end(),
                        [command](const QPair<int, QByteArray> &a) { return a.first == command; }),
            5000);
    }
    for (const auto &a : answers) {
        if (a.first == TelnetCodec::SetBaudRate)
            QCOMPARE(a.second.left(4).toHex(), QByteArray("00002580"));
    }

    // DTR and RTS first: a server that never acknowledges them must not hold up what follows.
    c.setDtr(false);
    c.setRts(false);
    c.setLineSettings(settings("115200", "2", "Hardware", "7", "Even"));
    QTRY_VERIFY_WITH_TIMEOUT(
        sttyHas(sttyOf(remote.pty.slavePath()), {"speed", "115200", "cstopb", "crtscts"}), 5000);
    c.setDtr(true);
    c.setLineSettings(settings("57600", "1", "Software"));
    QTRY_VERIFY_WITH_TIMEOUT(sttyHas(sttyOf(remote.pty.slavePath()),
                                     {"speed", "57600", "-cstopb", "-crtscts", "ixon", "ixoff"}),
                             5000);
    // Break (on, then off when its time is up) and purge: both servers answer each.
    answers.clear();
    c.sendBreak(50);
    c.clear();
    const auto answered = [&answers](int command) {
        return std::count_if(
            answers.begin(), answers.end(),
            [command](const QPair<int, QByteArray> &a) { return a.first == command; });
    };
    // (sredird also reports its flow control through SET-CONTROL now and then.)
    QTRY_VERIFY_WITH_TIMEOUT(answered(TelnetCodec::SetControl) >= 2, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(answered(TelnetCodec::PurgeData), 1, 5000);
    QVERIFY(c.isOpen());
    QCOMPARE(notices.count(), 0);
}

void TestRfc2217::everyByteBothWays_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("ser2net") << "ser2net";
    QTest::newRow("sredird") << "sredird";
    QTest::newRow("telnet without COM-PORT") << "telnet only";
}

void TestRfc2217::everyByteBothWays()
{
    QFETCH(QString, kind);
    RemotePort remote;
    QVERIFY(remote.start(kind));
    Rfc2217Connection c("127.0.0.1", remote.port);
    Collector received(c);
    QList<int> answered;
    connect(&c, &Rfc2217Connection::serverAnswered, this,
            [&](quint8 command, const QByteArray &) { answered.append(command); });
    QVERIFY(openAndWait(c, settings("115200")));
    // The server sets the line up before the device speaks: until it has done so, the line may
    // still take XON and XOFF as flow control, and the payload holds both.
    if (kind == "telnet only") {
        QTest::qWait(200); // nothing to wait for: such a server sets nothing up
    } else {
        for (int command = TelnetCodec::SetBaudRate; command <= TelnetCodec::SetControl; ++command)
            QTRY_VERIFY_WITH_TIMEOUT(answered.contains(command), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(sttyHas(sttyOf(remote.pty.slavePath()), {"-ixon", "-ixoff"}),
                                 5000);
    }

    // 0xFF, CR NUL, XON and XOFF among them, sixteen times over.
    const QByteArray payload = everyByte(16);
    QCOMPARE(c.write(payload), qint64(payload.size()));
    QCOMPARE(readWhileRunning(remote.pty.masterFd(), payload.size(), 5000).toHex(),
             payload.toHex());

    // The device sends it in pieces, each once the last has arrived: sredird, handed more than
    // its buffer holds at once, now and then repeats a few bytes and drops two kilobytes (seen on
    // a loaded machine, with a plain socket as its client).
    const int piece = 256;
    for (int at = 0; at < payload.size(); at += piece) {
        QVERIFY(remote.pty.write(payload.mid(at, piece)));
        QTRY_VERIFY_WITH_TIMEOUT(received.bytes.size() >= at + piece, 5000);
    }
    QTest::qWait(100); // nothing more may follow
    QCOMPARE(received.bytes.toHex(), payload.toHex());
    // Nothing came twice on the way to the device either.
    QCOMPARE(readWhileRunning(remote.pty.masterFd(), 1, 100).toHex(), QByteArray());
}

void TestRfc2217::stoppedServerIsLost()
{
    RemotePort remote;
    QVERIFY(remote.start("ser2net"));
    Rfc2217Connection c("127.0.0.1", remote.port);
    Collector received(c);
    QSignalSpy lost(&c, &NetConnection::lost);
    QVERIFY(openAndWait(c, settings("115200")));

    // The device keeps talking while the server goes.
    QTimer talker;
    connect(&talker, &QTimer::timeout, this, [&] { remote.pty.write(QByteArray(512, 'x'), 100); });
    talker.start(5);
    QTRY_VERIFY_WITH_TIMEOUT(received.bytes.size() > 4096, 5000);
    remote.server.stop();
    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, 5000);
    talker.stop();
    QCOMPARE(lost.first().first().toString(), netPeerClosedReason());
    QVERIFY(!c.isOpen());

    // The server back on the same port: opening again works.
    received.bytes.clear();
    QVERIFY(remote.server.start("ser2net", remote.server.get()->arguments(), remote.port));
    QVERIFY(openAndWait(c, settings("115200")));
    QTest::qWait(200);
    QVERIFY(remote.pty.write("again"));
    QTRY_VERIFY_WITH_TIMEOUT(received.bytes.endsWith("again"), 5000);
    QCOMPARE(lost.count(), 1);
}

void TestRfc2217::refusedOptionGoesOnAsStream()
{
    RemotePort remote;
    QVERIFY(remote.start("telnet only"));
    Rfc2217Connection c("127.0.0.1", remote.port);
    QSignalSpy notices(&c, &NetConnection::notice);
    QVERIFY(c.supports(NetConnection::LineSettings)); // until the server says otherwise
    QVERIFY(openAndWait(c, settings("9600")));
    QVERIFY(!c.comPortActive());
    QVERIFY(!c.supports(NetConnection::LineSettings));
    QVERIFY(!c.supports(NetConnection::Dtr));
    QCOMPARE(notices.count(), 1);
    QCOMPARE(notices.first().first().toString(), netComPortRefusedNotice());

    // Settings and line controls change nothing now, and say nothing again.
    c.setLineSettings(settings("57600", "2"));
    c.setDtr(false);
    c.sendBreak(10);
    c.clear();
    QVERIFY(c.write("ping") > 0);
    QCOMPARE(readWhileRunning(remote.pty.masterFd(), 4, 5000), QByteArray("ping"));
    QCOMPARE(notices.count(), 1);
}

void TestRfc2217::silentServerTimesOut()
{
    // Takes connections (the system does that for it) and never says a word.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    Rfc2217Connection c("127.0.0.1", silent.serverPort());
    c.setAnswerTimeout(500);
    QSignalSpy opened(&c, &NetConnection::opened);
    QSignalSpy failed(&c, &NetConnection::failed);
    QElapsedTimer clock;
    clock.start();
    c.open(settings("9600"));
    QCOMPARE(failed.count(), 0); // never inside open()
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 5000);
    QVERIFY2(clock.elapsed() >= 450, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(failed.first().first().toString(), netNoAnswerReason());
    QCOMPARE(opened.count(), 0);
    QVERIFY(!c.isOpen());
}

QTEST_GUILESS_MAIN(TestRfc2217)
#include "testrfc2217.moc"
