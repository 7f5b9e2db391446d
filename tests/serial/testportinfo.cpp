/*
 * Checks how scanned serial ports become "name-description" entries, how a name the user gives is
 * found among them, and which events call for a new scan. MySerialPortInfo takes its port source
 * and its path probe as callables, so several tests pass lambdas over local lists and change those
 * lists between calls. The data-driven tests run once per row of their _data partner. The test of
 * a vanishing virtual port instead uses a real link, a pseudo-terminal and an environment
 * variable.
 */
#include "serial/devicechange.h"
#include "serial/myserialportinfo.h"

#ifdef Q_OS_LINUX
#include "serial/udevportmonitor.h"
#endif

#include "common/ptypair.h"

#include <QtTest>

class TestPortInfo : public QObject
{
    Q_OBJECT
private slots:
    void listing_data();
    void listing();
    void everyScanEmitsTheWholeList();
    void extraPorts_data();
    void extraPorts();
    void rescanOnlyWhenTheProbeChanges();
    void vanishingAndReturningVirtualPortIsSeen();
    void deviceChangeDecision_data();
    void deviceChangeDecision();
    void udevActionDecision_data();
    void udevActionDecision();
    void udevMonitorStartsWithoutDaemon();
    void portNamedByTheUser_data();
    void portNamedByTheUser();
};

using PortList = QList<PortEntry>;
// Qt then also knows QList of PortEntry as a metatype, which addColumn and QFETCH need to carry a
// PortList.
Q_DECLARE_METATYPE(PortEntry)

void TestPortInfo::listing_data()
{
    QTest::addColumn<PortList>("ports");
    QTest::addColumn<QStringList>("entries");
    // Entries compare character by character: at the fourth one '1' comes before '3', so COM10
    // precedes COM3.
    QTest::newRow("character order, not number order")
        << PortList{{"COM3", "USB"}, {"COM10", "USB"}} << QStringList{"COM10-USB", "COM3-USB"};
    QTest::newRow("no description ends in a dash")
        << PortList{{"COM5", ""}} << QStringList{"COM5-"};
    // The name has to end at the first dash. Cutting at the last one would give "COM7-USB", which
    // listing() rejects because it still holds a dash.
    QTest::newRow("dash inside the description")
        << PortList{{"COM7", "USB-SERIAL CH340"}} << QStringList{"COM7-USB-SERIAL CH340"};
    // 'B' has a lower character code than 'b', so the input order is turned round.
    QTest::newRow("upper case sorts first")
        << PortList{{"ttyb", ""}, {"ttyB", ""}} << QStringList{"ttyB-", "ttyb-"};
    QTest::newRow("no ports") << PortList{} << QStringList{};
}

void TestPortInfo::listing()
{
    QFETCH(PortList, ports);
    QFETCH(QStringList, entries);
    MySerialPortInfo info([ports] { return ports; });
    QCOMPARE(info.refreshPortList(), entries);
    for (const QString &entry : entries)
        QVERIFY(!MySerialPortInfo::portNameOfEntry(entry).contains('-'));
}

void TestPortInfo::everyScanEmitsTheWholeList()
{
    PortList ports{{"COM1", "a"}};
    // Captured by reference, so that the clear() below is seen by the next scan.
    MySerialPortInfo info([&ports] { return ports; });
    QSignalSpy spy(&info, &MySerialPortInfo::serialPortInfoChanged);
    QVERIFY(spy.isValid());
    info.handleTimeout();
    info.refreshPortList(); // unchanged list: still emitted
    ports.clear();
    info.refreshPortList();
    // One signal from handleTimeout(), one from the unchanged refresh and one from the emptied
    // list. The spy was attached after construction, so nothing emitted by the constructor is
    // counted.
    QCOMPARE(spy.count(), 3);
    QCOMPARE(spy.at(1).at(0).toStringList(), QStringList{"COM1-a"});
    QCOMPARE(spy.at(2).at(0).toStringList(), QStringList{});
}

void TestPortInfo::extraPorts_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("skipped");
    QTest::newRow("unset") << QString() << QStringList{} << 0;
    QTest::newRow("two paths") << "/dev/pts/3:/tmp/vserial"
                               << QStringList{"/dev/pts/3", "/tmp/vserial"} << 0;
    // Splitting at the colons gives four pieces, three of them empty; only /dev/pts/4 remains.
    QTest::newRow("empty pieces ignored") << ":/dev/pts/4::" << QStringList{"/dev/pts/4"} << 0;
    // Read back from its entry, this name would end at its own dash and come out as "/tmp/v", so
    // the port is left out and a debug message says so.
    QTest::newRow("a dash cannot round-trip")
        << "/tmp/v-serial:/dev/pts/5" << QStringList{"/dev/pts/5"} << 1;
}

void TestPortInfo::extraPorts()
{
    QFETCH(QString, variable);
    QFETCH(QStringList, names);
    QFETCH(int, skipped);
    // Must come before the call that logs. QtTest fails the test if an announced message never
    // arrives, so this also proves that the skip is reported.
    for (int i = 0; i < skipped; ++i)
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("virtual port skipped"));
    QStringList got;
    for (const PortEntry &port : MySerialPortInfo::extraPorts(variable)) {
        got << port.portName;
        QCOMPARE(MySerialPortInfo::portNameOfEntry(port.portName + '-' + port.description),
                 port.portName);
    }
    QCOMPARE(got, names);
}

void TestPortInfo::rescanOnlyWhenTheProbeChanges()
{
    PortList ports{{"ttyUSB0", "adapter"}};
    // What the probe returns. It is separate from the port list, so the test has to change both
    // together to imitate a real arrival or departure.
    QStringList paths{"ttyS0", "ttyUSB0"};
    int scans = 0;
    MySerialPortInfo info(
        [&] {
            ++scans;
            return ports;
        },
        [&] { return paths; });
    QSignalSpy spy(&info, &MySerialPortInfo::serialPortInfoChanged);
    QVERIFY(spy.isValid());
    QCOMPARE(scans, 1); // at construction

    // Unchanged paths: the descriptions are never asked for and nothing is emitted.
    QVERIFY(!info.rescanIfChanged());
    QVERIFY(!info.rescanIfChanged());
    QCOMPARE(scans, 1);
    // The spy started after the construction scan, so a count of zero means that neither probe led
    // to an emission.
    QCOMPARE(spy.count(), 0);

    ports.append(PortEntry{"ttyUSB1", "second"});
    paths.append("ttyUSB1");
    QVERIFY(info.rescanIfChanged());
    QCOMPARE(scans, 2);
    QCOMPARE(spy.count(), 1);
    // The descriptions come from the full scan, since the probe supplies paths alone.
    QCOMPARE(spy.at(0).at(0).toStringList(), (QStringList{"ttyUSB0-adapter", "ttyUSB1-second"}));
    // The rescan remembered the new paths; otherwise each later probe would scan again.
    QVERIFY(!info.rescanIfChanged());

    // A scan for another reason (a device notification) takes the probe along.
    ports.removeFirst();
    paths.removeOne("ttyUSB0");
    info.refreshPortList();
    QVERIFY(!info.rescanIfChanged());
    // Construction, the added port and the explicit refresh make three; the last probe adds none.
    QCOMPARE(scans, 3);
}

void TestPortInfo::vanishingAndReturningVirtualPortIsSeen()
{
    // A pseudo-terminal behind a fixed link, listed through ZINTAR_EXTRA_PORTS, as socat's
    // link= gives one: the link goes with the program and comes back with the next one.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/zintarXXXXXX"));
    QVERIFY(dir.isValid());
    const QString link = dir.filePath(QStringLiteral("vserialA"));
    // The second path does not exist and must not be listed at any point, so only the link can
    // change the result.
    qputenv("ZINTAR_EXTRA_PORTS", QFile::encodeName(link + ":/nonexistent/ttyZ9"));
    auto first = std::make_unique<PtyPair>();
    QVERIFY(first->isValid());
    QVERIFY(QFile::link(first->slavePath(), link));

    // Built after the variable and the link are in place, so the first scan already holds the port
    // and the next probe finds no change.
    MySerialPortInfo info(MySerialPortInfo::presentExtraPorts,
                          MySerialPortInfo::presentExtraPortPaths);
    QSignalSpy spy(&info, &MySerialPortInfo::serialPortInfoChanged);
    QVERIFY(!info.rescanIfChanged());

    first->hangUp();
    QFile::remove(link);
    QVERIFY(info.rescanIfChanged());
    QCOMPARE(spy.last().at(0).toStringList(), QStringList());

    PtyPair second;
    QVERIFY(second.isValid());
    QVERIFY(QFile::link(second.slavePath(), link));
    QVERIFY(info.rescanIfChanged());
    // The entry is named after the link and not the pseudo-terminal behind it, so it does not
    // depend on which device the second pair gets.
    QCOMPARE(spy.last().at(0).toStringList(), QStringList{link + QStringLiteral("-虚拟串口")});
    QCOMPARE(spy.count(), 2);
    // The variable belongs to the whole process and would otherwise reach the tests that follow.
    qunsetenv("ZINTAR_EXTRA_PORTS");
}

void TestPortInfo::deviceChangeDecision_data()
{
    QTest::addColumn<uint>("message");
    QTest::addColumn<quintptr>("wParam");
    QTest::addColumn<bool>("rescan");
    QTest::newRow("arrival") << uint(0x0219) << quintptr(0x8000) << true;
    QTest::newRow("removal complete") << uint(0x0219) << quintptr(0x8004) << true;
    QTest::newRow("configuration changed") << uint(0x0219) << quintptr(0x0018) << false;
    QTest::newRow("removal pending") << uint(0x0219) << quintptr(0x8003) << false;
    // Carries the same wParam as the arrival row, so it fails if the decision ignores the message
    // number.
    QTest::newRow("another message") << uint(0x0010) << quintptr(0x8000) << false;
}

void TestPortInfo::deviceChangeDecision()
{
    QFETCH(uint, message);
    QFETCH(quintptr, wParam);
    QFETCH(bool, rescan);
    QCOMPARE(deviceChangeNeedsRescan(message, wParam), rescan);
}

void TestPortInfo::udevActionDecision_data()
{
    QTest::addColumn<QByteArray>("action");
    QTest::addColumn<bool>("rescan");
    QTest::newRow("add") << QByteArray("add") << true;
    QTest::newRow("remove") << QByteArray("remove") << true;
    QTest::newRow("change") << QByteArray("change") << false;
    QTest::newRow("bind") << QByteArray("bind") << false;
}

void TestPortInfo::udevActionDecision()
{
    QFETCH(QByteArray, action);
    QFETCH(bool, rescan);
    QCOMPARE(udevActionNeedsRescan(action.constData()), rescan);
    // A null action must be accepted and must not ask for a rescan.
    QVERIFY(!udevActionNeedsRescan(nullptr));
}

void TestPortInfo::udevMonitorStartsWithoutDaemon()
{
#ifdef Q_OS_LINUX
    // Containers run no udev daemon: the monitor must start and stay silent, not fail.
    UdevPortMonitor monitor;
    QSignalSpy spy(&monitor, &UdevPortMonitor::ttyAddedOrRemoved);
    // The event loop has to run here, or a signal raised by a socket event could not show up.
    QTest::qWait(50);
    QCOMPARE(spy.count(), 0);
#else
    QSKIP("udev is Linux only");
#endif
}

void TestPortInfo::portNamedByTheUser_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    // The expected index is a position in this list, so reordering it means changing the rows
    // below.
    const QStringList windows{"COM1-", "COM10-USB-SERIAL CH340", "COM3-USB"};
    QTest::newRow("port name") << windows << "COM3" << 2;
    QTest::newRow("not a prefix of a longer name") << windows << "COM1" << 0;
    QTest::newRow("other letter case") << windows << "com10" << 1;
    QTest::newRow("not listed") << windows << "COM4" << -1;
    QTest::newRow("description is not a name") << windows << "USB" << -1;
    const QStringList unixNames{"/dev/pts/3-虚拟串口", "ttyUSB0-FT232R", "ttyusb0-other"};
    // "ttyUSB0" at index 1 also matches if case is ignored and comes first, so an exact match must
    // be preferred over list order.
    QTest::newRow("exact case wins over other case") << unixNames << "ttyusb0" << 2;
    // The listed name is the bare "ttyUSB0", so the leading "/dev/" must not prevent the match.
    QTest::newRow("device path of a listed port") << unixNames << "/dev/ttyUSB0" << 1;
    // Here the path itself is the listed name, so dropping "/dev/" without trying the full text
    // would miss it.
    QTest::newRow("virtual port by its path") << unixNames << "/dev/pts/3" << 0;
    QTest::newRow("empty list") << QStringList{} << "COM3" << -1;
}

void TestPortInfo::portNamedByTheUser()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, name);
    QFETCH(int, index);
    QCOMPARE(MySerialPortInfo::indexOfPort(entries, name), index);
}

QTEST_GUILESS_MAIN(TestPortInfo)
#include "testportinfo.moc"
