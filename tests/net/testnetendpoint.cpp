/*
 * Checks how the text form of a network address is parsed into a NetEndpoint and printed back. Qt
 * Test runs parse() once for each row that parse_data() adds, handing the values over by column
 * name. For an accepted row the fields are compared one by one, then the endpoint is printed and
 * parsed again, which must give an equal endpoint. For a rejected row the endpoint must still
 * equal a default one. No socket is opened, so hosts in the rows need not exist.
 */
#include "net/netendpoint.h"

#include <QtTest>

// Lets the enum travel in a QVariant, which addColumn() and QFETCH need for the kind column.
Q_DECLARE_METATYPE(NetEndpoint::Kind)

// The names of network connections in the port list and on the command line.
class TestNetEndpoint : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs this with parse() by the _data suffix and does not run it as a test of its
    // own.
    void parse_data();
    void parse();
};

void TestNetEndpoint::parse_data()
{
    // Each row must stream its values in this column order and with these exact types. The ports
    // are int because the literals in the rows are int.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<NetEndpoint::Kind>("kind");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("localPort");
    QTest::addColumn<QString>("printed"); // what netUrl() writes back

    using E = NetEndpoint;
    QTest::newRow("rfc2217") << "rfc2217://192.168.1.20:4001" << true << E::Rfc2217
                             << "192.168.1.20" << 4001 << 0 << "rfc2217://192.168.1.20:4001";
    QTest::newRow("tcp by name") << "tcp://esp-link.local:23" << true << E::TcpClient
                                 << "esp-link.local" << 23 << 0 << "tcp://esp-link.local:23";
    QTest::newRow("tcp-server") << "tcp-server://0.0.0.0:5000" << true << E::TcpServer << "0.0.0.0"
                                << 5000 << 0 << "tcp-server://0.0.0.0:5000";
    // Here printed differs from text: the default address is written out.
    QTest::newRow("tcp-server without address listens on loopback")
        << "tcp-server://:5000" << true << E::TcpServer << "127.0.0.1" << 5000 << 0
        << "tcp-server://127.0.0.1:5000";
    QTest::newRow("udp") << "udp://10.0.0.7:9000" << true << E::Udp << "10.0.0.7" << 9000 << 0
                         << "udp://10.0.0.7:9000";
    QTest::newRow("udp with a local port")
        << "udp://10.0.0.7:9000?local=9001" << true << E::Udp << "10.0.0.7" << 9000 << 9001
        << "udp://10.0.0.7:9000?local=9001";
    // The brackets belong to the text only: host holds the bare address with its scope, and
    // netUrl() puts them back.
    QTest::newRow("IPv6 literal in brackets")
        << "tcp://[fe80::1%eth0]:23" << true << E::TcpClient << "fe80::1%eth0" << 23 << 0
        << "tcp://[fe80::1%eth0]:23";
    QTest::newRow("IPv6 loopback server") << "tcp-server://[::1]:7000" << true << E::TcpServer
                                          << "::1" << 7000 << 0 << "tcp-server://[::1]:7000";
    QTest::newRow("scheme in capitals, spaces around")
        << "  RFC2217://host:2217 " << true << E::Rfc2217 << "host" << 2217 << 0
        << "rfc2217://host:2217";
    QTest::newRow("highest port") << "udp://h:65535" << true << E::Udp << "h" << 65535 << 0
                                  << "udp://h:65535";

    // parse() returns early for a rejected row, so the values after false are only fillers.
    QTest::newRow("serial port name")
        << "/dev/ttyUSB0" << false << E::TcpClient << "" << 0 << 0 << "";
    QTest::newRow("unknown scheme")
        << "http://host:80" << false << E::TcpClient << "" << 0 << 0 << "";
    QTest::newRow("no port") << "tcp://host" << false << E::TcpClient << "" << 0 << 0 << "";
    QTest::newRow("port 0") << "tcp://host:0" << false << E::TcpClient << "" << 0 << 0 << "";
    // One above the highest port; cut down to 16 bits unchecked, it would become 0.
    QTest::newRow("port too large")
        << "tcp://host:65536" << false << E::TcpClient << "" << 0 << 0 << "";
    QTest::newRow("signed port") << "tcp://host:+80" << false << E::TcpClient << "" << 0 << 0 << "";
    // Only the server scheme has a default address.
    QTest::newRow("no host for a client")
        << "tcp://:80" << false << E::TcpClient << "" << 0 << 0 << "";
    // Its colons would hide where the port starts.
    QTest::newRow("IPv6 without brackets")
        << "tcp://::1:80" << false << E::TcpClient << "" << 0 << 0 << "";
    QTest::newRow("brackets around a name")
        << "tcp://[host]:80" << false << E::TcpClient << "" << 0 << 0 << "";
    QTest::newRow("path after the port")
        << "tcp://host:80/x" << false << E::TcpClient << "" << 0 << 0 << "";
    QTest::newRow("space in the host")
        << "tcp://my host:80" << false << E::TcpClient << "" << 0 << 0 << "";
    QTest::newRow("local port on tcp")
        << "tcp://host:80?local=5" << false << E::TcpClient << "" << 0 << 0 << "";
    QTest::newRow("bad local port")
        << "udp://host:80?local=0" << false << E::TcpClient << "" << 0 << 0 << "";
}

void TestNetEndpoint::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(NetEndpoint::Kind, kind);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(int, localPort);
    QFETCH(QString, printed);

    NetEndpoint e;
    QCOMPARE(parseNetUrl(text, &e), ok);
    if (!ok) {
        QCOMPARE(e, NetEndpoint()); // left alone
        return;
    }
    QVERIFY(isNetUrl(text));
    QCOMPARE(e.kind, kind);
    QCOMPARE(e.host, host);
    // Widened to int because QCOMPARE wants the same type on both sides.
    QCOMPARE(int(e.port), port);
    QCOMPARE(int(e.localPort), localPort);
    QCOMPARE(netUrl(e), printed);
    NetEndpoint again;
    // Reading the printed form back catches a field that printing would drop or change.
    QVERIFY(parseNetUrl(printed, &again));
    QCOMPARE(again, e);
}

QTEST_GUILESS_MAIN(TestNetEndpoint)
#include "testnetendpoint.moc"
