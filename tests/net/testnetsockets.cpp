/*
 * Runs the TCP client, TCP server and UDP connections over loopback against real peers: socat
 * processes or plain sockets held by the test. A typical test takes a free port, starts the peer,
 * opens the connection with waitOpened() and compares what arrives at each end. Results come as
 * signals, so spies and collectors are attached before open(), and the waits keep the event loop
 * running. Expected messages are built with the functions from netreasons.h, so the tests check
 * which reason is reported rather than its wording.
 */
#include "net/netreasons.h"
#include "net/tcpclientconnection.h"
#include "net/tcpserverconnection.h"
#include "net/udpconnection.h"

#include "net/netservers.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QNetworkDatagram>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <termios.h>

// Raw TCP both ways and UDP against socat, which relays between the socket and a
// pseudo-terminal that the test plays.
class TestNetSockets : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void tcpClientEveryByteBothWays();
    void tcpClientFailures_data();
    void tcpClientFailures();
    void tcpClientConnectTimesOut();
    void tcpClientStoppedServerIsLost();
    void tcpServerOneClientAtATime();
    void tcpServerCannotListen_data();
    void tcpServerCannotListen();
    void udpEveryByteBothWays();
    void udpKeepsDatagramBoundaries();
    void udpLocalPortInUse();
};

namespace {

// The terminal socat made (it appears once socat has its first peer), opened raw by the test.
class SocatTerminal
{
public:
    ~SocatTerminal()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // Waits with qWait() rather than sleeping, so that the connection under test, which lives in
    // this thread, goes on working meanwhile. If the link never appears, the ::open() below fails
    // and the result is false.
    bool open(const QString &link, int timeoutMs = 5000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!QFileInfo::exists(link) && !deadline.hasExpired())
            QTest::qWait(10);
        // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
        fd = ::open(QFile::encodeName(link).constData(), O_RDWR | O_NOCTTY);
        if (fd < 0)
            return false;
        // Without raw mode the terminal would translate line ends, act on control characters such
        // as XON and XOFF, and echo input, so a payload of all byte values would not survive.
        termios tio{};
        tcgetattr(fd, &tio);
        cfmakeraw(&tio);
        // TCSANOW leaves input that is already waiting in place, which the UDP test needs: it
        // sends its payload before it opens the terminal.
        tcsetattr(fd, TCSANOW, &tio);
        return true;
    }
    bool write(const QByteArray &data)
    {
        // A short write counts as failure; the rest is not sent again.
        return ::write(fd, data.constData(), size_t(data.size())) == data.size();
    }
    QByteArray read(int count, int timeoutMs = 5000)
    {
        // Gives back fewer than count bytes on timeout, so asking for one byte with a short
        // timeout checks for silence.
        return readWhileRunning(fd, count, timeoutMs);
    }

private:
    int fd = -1;
};

// The system picks the pseudo-terminal's own name; the link gives it a path in dir that the test
// knows beforehand.
QString ptyAddress(const QTemporaryDir &dir, const QString &name)
{
    return QString("PTY,link=%1,raw,echo=0").arg(dir.filePath(name));
}

/** The client named in a server's message (its port is the system's pick). */
QString peerIn(const QString &text)
{
    return QRegularExpression("127\\.0\\.0\\.1:[0-9]+").match(text).captured();
}

// Opens the connection and returns at the first of opened, failed or the timeout. The spies are
// created before open() so that no signal is missed. A failure is printed with its reason; a
// timeout just gives false.
bool waitOpened(NetConnection &c, int timeoutMs = 5000)
{
    QSignalSpy opened(&c, &NetConnection::opened);
    QSignalSpy failed(&c, &NetConnection::failed);
    c.open(NetLineSettings());
    QDeadlineTimer deadline(timeoutMs);
    while (opened.isEmpty() && failed.isEmpty() && !deadline.hasExpired())
        QTest::qWait(5);
    if (!failed.isEmpty())
        qWarning() << "failed:" << failed.first().first().toString();
    return !opened.isEmpty();
}

// Gathers what the connection reads, in order of arrival. The lambda holds this, so a collector
// must not be moved or copied while connected.
struct Collector
{
    QByteArray bytes;
    // Receiver of the connection: when the collector goes, this goes too and the lambda is
    // disconnected.
    QObject context;
    explicit Collector(NetConnection &c)
    {
        QObject::connect(&c, &NetConnection::readyRead, &context,
                         [this, &c] { bytes += c.read(); });
    }
};

} // namespace

// Qt Test runs this first, and a failure here keeps the other tests from running.
void TestNetSockets::initTestCase()
{
    QVERIFY2(!QStandardPaths::findExecutable("socat").isEmpty(),
             "socat is missing: run scripts/setup.sh");
}

void TestNetSockets::tcpClientEveryByteBothWays()
{
    QTemporaryDir dir;
    const quint16 port = freePort();
    ServerProcess socat;
    // Without fork socat takes a single connection. start() finds the listener in the kernel's
    // table instead of connecting, so that one is left for c.
    QVERIFY(socat.start(
        "socat",
        {QString("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr").arg(port), ptyAddress(dir, "dev")},
        port));
    TcpClientConnection c("127.0.0.1", port);
    Collector received(c);
    QVERIFY(waitOpened(c));
    // Only now, since socat makes the terminal after it has accepted c.
    SocatTerminal device;
    QVERIFY(device.open(dir.filePath("dev")));

    // 64 times 256 values are 16384 bytes, more than the 4096 byte buffer of readWhileRunning(),
    // so the data has to be put together from several reads.
    const QByteArray payload = everyByte(64);
    QCOMPARE(c.write(payload), qint64(payload.size()));
    QCOMPARE(device.read(payload.size()).toHex(), payload.toHex());
    QVERIFY(device.write(payload));
    QTRY_VERIFY_WITH_TIMEOUT(received.bytes.size() >= payload.size(), 5000);
    // The wait above ends as soon as enough bytes are there; this pause lets surplus or repeated
    // ones arrive, so that the exact comparison sees them.
    QTest::qWait(100);
    QCOMPARE(received.bytes.toHex(), payload.toHex());
    // Nothing may come back to the device either, such as an echo of what it sent.
    QCOMPARE(device.read(1, 100), QByteArray());
}

void TestNetSockets::tcpClientFailures_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("reason");

    // freePort() has closed its socket again by now, so nobody listens there and the system
    // refuses the connection.
    const quint16 unused = freePort();
    QTest::newRow("refused") << "127.0.0.1" << int(unused)
                             << netSocketErrorReason(QAbstractSocket::ConnectionRefusedError,
                                                     "127.0.0.1", QString());
    // A name that cannot exist (an empty label) fails before any name server is asked.
    QTest::newRow("host not found")
        << "no..such..host" << 23
        << netSocketErrorReason(QAbstractSocket::HostNotFoundError, "no..such..host", QString());
}

void TestNetSockets::tcpClientFailures()
{
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, reason);
    TcpClientConnection c(host, quint16(port));
    QSignalSpy failed(&c, &NetConnection::failed);
    QSignalSpy opened(&c, &NetConnection::opened);
    c.open(NetLineSettings());
    QCOMPARE(failed.count(), 0); // never inside open()
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 5000);
    QCOMPARE(failed.first().first().toString(), reason);
    QCOMPARE(opened.count(), 0);
    QVERIFY(!c.isOpen());
    // A connection that never opened takes no data: write() gives -1 rather than queueing it.
    QCOMPARE(c.write("x"), qint64(-1));
}

void TestNetSockets::tcpClientConnectTimesOut()
{
    // A listener with a backlog of none that never accepts: once one connection waits in its
    // queue, the system drops every further handshake, and a connect hangs as it does towards a
    // host that is down.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    QVERIFY(listener >= 0);
    // Zeroed, so sin_port is 0 and the system picks the port; getsockname() reads it back below.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QVERIFY(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
    QVERIFY(::listen(listener, 0) == 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);
    const quint16 port = ntohs(address.sin_port);
    QTcpSocket fillers[2];
    for (QTcpSocket &f : fillers)
        f.connectToHost(QHostAddress::LocalHost, port);
    // Gives the fillers time to occupy the queue. Otherwise c could get the free place and
    // connect.
    QTest::qWait(200);

    TcpClientConnection c("127.0.0.1", port);
    // Must be well below the 5000 ms that the test waits for the failure.
    c.setConnectTimeout(500);
    QSignalSpy failed(&c, &NetConnection::failed);
    QElapsedTimer clock;
    clock.start();
    c.open(NetLineSettings());
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 5000);
    // 450 instead of 500 leaves room for a timer that fires slightly early, while an immediate
    // error would still be caught.
    QVERIFY2(clock.elapsed() >= 450, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(failed.first().first().toString(), netConnectTimeoutReason());
    ::close(listener);
}

void TestNetSockets::tcpClientStoppedServerIsLost()
{
    QTemporaryDir dir;
    const quint16 port = freePort();
    ServerProcess socat;
    QVERIFY(socat.start(
        "socat",
        {QString("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr").arg(port), ptyAddress(dir, "dev")},
        port));
    TcpClientConnection c("127.0.0.1", port);
    Collector received(c);
    QSignalSpy lost(&c, &NetConnection::lost);
    QVERIFY(waitOpened(c));
    SocatTerminal device;
    QVERIFY(device.open(dir.filePath("dev")));
    // Keeps data flowing, so that the server goes away in the middle of traffic and not on an idle
    // connection.
    QTimer talker;
    connect(&talker, &QTimer::timeout, this, [&] { device.write(QByteArray(256, 'x')); });
    talker.start(5);
    // More than eight of the 256 byte pieces have come through, so the stream is really running
    // before the server is stopped.
    QTRY_VERIFY_WITH_TIMEOUT(received.bytes.size() > 2048, 5000);
    socat.stop();
    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, 5000);
    talker.stop();
    QCOMPARE(lost.first().first().toString(), netPeerClosedReason());
    QVERIFY(!c.isOpen());
    QCOMPARE(c.write("x"), qint64(-1));
}

// One scenario in steps that build on each other: no client, a first one served, a second refused
// while the first stays, the first gone, a third served, and the server closed.
void TestNetSockets::tcpServerOneClientAtATime()
{
    QTemporaryDir dir;
    const quint16 port = freePort();
    TcpServerConnection server("127.0.0.1", port);
    Collector received(server);
    QSignalSpy clients(&server, &TcpServerConnection::clientConnected);
    QSignalSpy notices(&server, &NetConnection::notice);
    QSignalSpy lost(&server, &NetConnection::lost);
    QVERIFY(waitOpened(server));
    // Open but without a client, the server has nobody to send to, so write() gives -1.
    QCOMPARE(server.write("nobody"), qint64(-1));

    QProcess firstClient;
    // Here socat is the client, relaying between the server and a terminal that the test plays.
    firstClient.start("socat", {ptyAddress(dir, "first"), QString("TCP:127.0.0.1:%1").arg(port)});
    // Writing has to wait for this signal, as without a client the write would fail.
    QTRY_COMPARE_WITH_TIMEOUT(clients.count(), 1, 5000);
    SocatTerminal device;
    QVERIFY(device.open(dir.filePath("first")));
    const QByteArray payload = everyByte(16);
    QCOMPARE(server.write(payload), qint64(payload.size()));
    QCOMPARE(device.read(payload.size()).toHex(), payload.toHex());
    QVERIFY(device.write(payload));
    QTRY_COMPARE_WITH_TIMEOUT(received.bytes.size(), payload.size(), 5000);
    QCOMPARE(received.bytes.toHex(), payload.toHex());

    // A second client is turned away at once: its socat sees the end and quits by itself.
    notices.clear();
    QProcess second;
    second.start("socat", {"-", QString("TCP:127.0.0.1:%1").arg(port)});
    QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(notices.count(), 1, 5000);
    const QString refused = notices.first().first().toString();
    // The client's port is not known beforehand, so it is taken from the message and the whole
    // message is rebuilt around it for the comparison.
    QCOMPARE(refused, netClientRefusedNotice(peerIn(refused)));
    // The refused client was not announced as connected and did not replace the first.
    QCOMPARE(clients.count(), 1);
    QVERIFY(server.hasClient());

    // The first one goes: lost; the server waits for the next, which is served.
    firstClient.terminate();
    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, 5000);
    const QString gone = lost.first().first().toString();
    QCOMPARE(gone, netClientGoneReason(peerIn(gone)));
    QVERIFY(!server.hasClient());
    // For a server, lost means only that the client went: it stays open and goes on listening.
    QVERIFY(server.isOpen());
    QProcess third;
    third.start("socat", {ptyAddress(dir, "third"), QString("TCP:127.0.0.1:%1").arg(port)});
    QTRY_COMPARE_WITH_TIMEOUT(clients.count(), 2, 5000);
    SocatTerminal device3;
    QVERIFY(device3.open(dir.filePath("third")));
    QVERIFY(server.write("again") > 0);
    QCOMPARE(device3.read(5), QByteArray("again"));
    // Closing the server also ends the connection of its current client, so the third socat quits.
    server.close();
    QTRY_COMPARE_WITH_TIMEOUT(third.state(), QProcess::NotRunning, 5000);
}

void TestNetSockets::tcpServerCannotListen_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("reason");
    QTest::newRow("address in use")
        << "127.0.0.1"
        << netSocketErrorReason(QAbstractSocket::AddressInUseError, "127.0.0.1", QString());
    // 300 does not fit into one part of an IPv4 address, so this fails as text.
    QTest::newRow("not an address") << "300.1.2.3" << netBadAddressReason("300.1.2.3");
    // 192.0.2.0/24 is for documentation: no machine has it, so binding to it fails locally.
    QTest::newRow("not this machine's address")
        << "192.0.2.1"
        << netSocketErrorReason(QAbstractSocket::SocketAddressNotAvailableError, "192.0.2.1",
                                QString());
}

void TestNetSockets::tcpServerCannotListen()
{
    QFETCH(QString, address);
    QFETCH(QString, reason);
    // Holds its port in every row, but only "address in use" fails because of it; the other two
    // fail on the address itself.
    QTcpServer occupant;
    QVERIFY(occupant.listen(QHostAddress::LocalHost, 0));
    TcpServerConnection server(address, occupant.serverPort());
    QSignalSpy failed(&server, &NetConnection::failed);
    server.open(NetLineSettings());
    QCOMPARE(failed.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 5000);
    QCOMPARE(failed.first().first().toString(), reason);
    QVERIFY(!server.isOpen());
}

void TestNetSockets::udpEveryByteBothWays()
{
    QTemporaryDir dir;
    const quint16 port = freePort(true);
    ServerProcess socat;
    QVERIFY(socat.start("socat",
                        {QString("UDP-LISTEN:%1,bind=127.0.0.1").arg(port), ptyAddress(dir, "dev")},
                        port, true));
    UdpConnection c("127.0.0.1", port);
    Collector received(c);
    QVERIFY(waitOpened(c));
    // No local port was asked for, so the system must have picked one.
    QVERIFY(c.boundPort() != 0);

    // socat answers whoever sent it the first datagram: that is this one.
    const QByteArray payload = everyByte(4);
    // 1024 bytes, far below what one UDP datagram can carry. It has to go out before the terminal
    // is opened, because socat makes the terminal only when the first datagram comes.
    QCOMPARE(c.write(payload), qint64(payload.size()));
    SocatTerminal device;
    QVERIFY(device.open(dir.filePath("dev")));
    QCOMPARE(device.read(payload.size()).toHex(), payload.toHex());
    QVERIFY(device.write(payload));
    QTRY_VERIFY_WITH_TIMEOUT(received.bytes.size() >= payload.size(), 5000);
    QTest::qWait(100);
    QCOMPARE(received.bytes.toHex(), payload.toHex());
}

void TestNetSockets::udpKeepsDatagramBoundaries()
{
    QUdpSocket peer;
    QVERIFY(peer.bind(QHostAddress(QHostAddress::LocalHost), 0));
    // A fixed local port lets the peer send first, before it has heard from the connection.
    const quint16 localPort = freePort(true);
    UdpConnection c("127.0.0.1", peer.localPort(), localPort);
    QList<QByteArray> frames;
    connect(&c, &NetConnection::readyRead, this, [&] { frames += c.readFrames(); });
    QSignalSpy written(&c, &NetConnection::bytesWritten);
    QVERIFY(waitOpened(c));
    QCOMPARE(c.boundPort(), localPort);

    // Sent before the connection reads: they wait together, and still come apart.
    const QList<QByteArray> sent = {"one", QByteArray("\x00\xff two", 6), "three"};
    // The loop does not return to the event loop between datagrams, so they queue up at the
    // socket. The second one has its length, 6, given explicitly: it starts with a NUL, where a
    // plain string would end.
    for (const QByteArray &d : sent)
        peer.writeDatagram(d, QHostAddress::LocalHost, localPort);
    QTRY_COMPARE_WITH_TIMEOUT(frames.size(), sent.size(), 5000);
    QCOMPARE(frames, sent);

    // Two writes must leave as two datagrams of 2 and 3 bytes, not as one of 5.
    QCOMPARE(c.write("ab"), qint64(2));
    QCOMPARE(c.write("cde"), qint64(3));
    QList<QByteArray> arrived;
    // The macro evaluates this again at each try, and each time at most one waiting datagram is
    // appended, until two are there.
    QTRY_COMPARE_WITH_TIMEOUT((arrived += peer.hasPendingDatagrams()
                                              ? QList<QByteArray>{peer.receiveDatagram().data()}
                                              : QList<QByteArray>{})
                                  .size(),
                              2, 5000);
    QCOMPARE(arrived, (QList<QByteArray>{"ab", "cde"}));
    QTRY_COMPARE_WITH_TIMEOUT(written.count(), 2, 5000);
    // Written bytes are reported per datagram: the second signal carries the 3 of "cde", not the
    // total of 5.
    QCOMPARE(written.at(1).first().toLongLong(), qint64(3));
}

void TestNetSockets::udpLocalPortInUse()
{
    QUdpSocket occupant;
    // Bound to every IPv4 address, so the port clashes whichever of them the connection binds to.
    QVERIFY(occupant.bind(QHostAddress(QHostAddress::AnyIPv4), 0));
    // The remote port does not matter here, as binding the local one already fails.
    UdpConnection c("127.0.0.1", 9, occupant.localPort());
    QSignalSpy failed(&c, &NetConnection::failed);
    c.open(NetLineSettings());
    QCOMPARE(failed.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 5000);
    QCOMPARE(failed.first().first().toString(),
             netSocketErrorReason(QAbstractSocket::AddressInUseError, "127.0.0.1", QString()));
}

QTEST_GUILESS_MAIN(TestNetSockets)
#include "testnetsockets.moc"
