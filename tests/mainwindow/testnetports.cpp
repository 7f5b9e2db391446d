/*
 * Drives the main window's network connections from end to end: the tests add an entry through the
 * dialog or the start-up path, open it, and look at toasts, widgets, cached frames and the
 * settings file. The far side is real, either an external server process carrying a
 * pseudo-terminal or a Qt socket inside the test. Opening, receiving and disconnecting happen
 * asynchronously, so results are polled with the event loop running rather than read straight
 * after the action. Toasts share one label, so a test has to see one message before it causes the
 * next. The helpers in the class hold the steps that the tests have in common.
 */
#include "mainwindow/mainwindowfixture.h"
#include "net/netservers.h"
#include "ui/netportform.h"

#include <QtTest>
#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpSocket>

// Network connections through the window: added with the dialog, kept in the settings, opened
// with the open button against real servers on 127.0.0.1, and used as a serial port is.
class TestNetPorts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void lineSettingsReachTheRemotePort_data();
    void lineSettingsReachTheRemotePort();
    void everyByteBothWays_data();
    void everyByteBothWays();
    void datagramIsOneFrame();
    void stoppedServerIsNoticedAndReconnected_data();
    void stoppedServerIsNoticedAndReconnected();
    void silentServerTimesOutWhileTheWindowResponds();
    void failuresSayWhy_data();
    void failuresSayWhy();
    void secondClientIsRefusedInAToast();
    void serverWithoutAClientRefusesToSend();
    void entriesAreKeptAndRemoved();
    void storedEntriesFollowTheTypeRules_data();
    void storedEntriesFollowTheTypeRules();
    void lineWidgetsOnlyWhereTheyApply_data();
    void lineWidgetsOnlyWhereTheyApply();

private:
    /** Adds a connection as the user does: the port box's menu, the dialog, OK. */
    static void addThroughDialog(MainWindowFixture &f, const QString &scheme, const QString &host,
                                 quint16 port)
    {
        f.window->findChild<QAction *>("addNetPortAction")->trigger();
        auto *form = f.window->findChild<NetPortForm *>();
        QVERIFY(form && form->isVisible());
        // The combo box is set by position, so its items must stand in the same order as
        // NetPortForm::schemes().
        form->findChild<QComboBox *>("kindComboBox")
            ->setCurrentIndex(NetPortForm::schemes().indexOf(scheme));
        if (!host.isNull())
            form->findChild<QLineEdit *>("hostLineEdit")->setText(host);
        form->findChild<QLineEdit *>("portLineEdit")->setText(QString::number(port));
        QTest::mouseClick(form->findChild<QPushButton *>("okBtn"), Qt::LeftButton);
    }
    static bool openByButton(MainWindowFixture &f)
    {
        QTest::mouseClick(f.widget<QPushButton>("openCloseComBtn"), Qt::LeftButton);
        // The click only starts the opening. qWaitFor keeps the event loop running until portOpen
        // turns true, and returns false if that takes more than 10 seconds.
        return QTest::qWaitFor([&] { return f.window->portOpen; }, 10000);
    }
    /** Every received byte shown so far, frame after frame. */
    static QByteArray received(MainWindowFixture &f)
    {
        // Frames still pending are flushed into the cache first, so that a test polling this
        // helper does not miss bytes that have already arrived.
        f.window->flushPendingFrames();
        QByteArray bytes;
        const FrameCache &cache = f.window->frameCache();
        for (int i = 0; i < cache.size(); ++i) {
            if (cache.isReceived(i))
                bytes += cache.dataAt(i);
        }
        return bytes;
    }
    /** Frames shown as sent so far. */
    static int sentFrames(MainWindowFixture &f)
    {
        f.window->flushPendingFrames();
        const FrameCache &cache = f.window->frameCache();
        int sent = 0;
        for (int i = 0; i < cache.size(); ++i)
            sent += cache.isReceived(i) ? 0 : 1;
        return sent;
    }
    static QString toastText(MainWindowFixture &f)
    {
        return f.widget<QLabel>("toastLabel")->text();
    }
    static QJsonValue storedNetPorts(MainWindowFixture &f)
    {
        // Reads the file on disk and not the MyConfigure object, so a test sees what another run
        // would load. An unreadable file or an absent key gives a value whose toArray() is empty.
        QFile file(f.config->filePath());
        if (!file.open(QIODevice::ReadOnly))
            return QJsonValue();
        return QJsonDocument::fromJson(file.readAll()).object().value("netPorts");
    }
};

void TestNetPorts::initTestCase()
{
    // A skip in initTestCase() skips the whole class, so one missing program also skips the tests
    // that use Qt sockets alone. The sbin directories are searched separately because an ordinary
    // user's PATH often lacks them.
    for (const char *program : {"ser2net", "sredird", "socat", "stty"}) {
        if (QStandardPaths::findExecutable(program).isEmpty()
            && QStandardPaths::findExecutable(program, {"/usr/sbin", "/sbin"}).isEmpty())
            QSKIP(qPrintable(QString("%1 is not installed").arg(program)));
    }
}

void TestNetPorts::lineSettingsReachTheRemotePort_data()
{
    QTest::addColumn<QString>("server");
    QTest::newRow("ser2net") << "ser2net";
    QTest::newRow("sredird") << "sredird";
}

void TestNetPorts::lineSettingsReachTheRemotePort()
{
    QFETCH(QString, server);
    RemotePort remote;
    QVERIFY(remote.start(server));
    MainWindowFixture f;
    f.createWindow();
    addThroughDialog(f, "rfc2217", "127.0.0.1", remote.port);
    const QString entry = QString("rfc2217://127.0.0.1:%1").arg(remote.port);
    auto *portBox = f.widget<QComboBox>("comPortComboBox");
    auto *baudBox = f.widget<QComboBox>("baudrateComboBox");
    QCOMPARE(portBox->currentText(), entry);
    QVERIFY(baudBox->isEnabled());

    baudBox->setCurrentText("9600");
    QVERIFY(openByButton(f));
    QCOMPARE(toastText(f), entry + "打开成功");
    // stty reads the settings back from the terminal behind the server, which proves they crossed
    // the network. They arrive some time after the window reports the port open, hence the
    // polling. -cstopb means one stop bit and -crtscts no hardware flow control.
    QTRY_VERIFY_WITH_TIMEOUT(
        sttyHas(sttyOf(remote.pty.slavePath()), {"speed", "9600", "-cstopb", "-crtscts"}), 5000);

    // While open, the remote line takes a new rate, flow control and the extra settings at once
    // (a pseudo-terminal keeps eight bits without parity whatever it is told, so stop bits
    // stand for the extra settings).
    QVERIFY(baudBox->isEnabled());
    QVERIFY(!portBox->isEnabled());
    baudBox->setCurrentIndex(baudBox->findText("115200"));
    auto *flowBox = f.widget<QComboBox>("flowCtrComboBox");
    flowBox->setCurrentIndex(flowBox->findText("Hardware"));
    f.window->onMoreSpSettingChanged("8", "2", "None");
    // The "2" passed above must turn -cstopb into cstopb, and "Hardware" must turn -crtscts into
    // crtscts, without the port being reopened.
    QTRY_VERIFY_WITH_TIMEOUT(
        sttyHas(sttyOf(remote.pty.slavePath()), {"speed", "115200", "cstopb", "crtscts"}), 5000);
}

void TestNetPorts::everyByteBothWays_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::newRow("remote serial port") << "rfc2217";
    QTest::newRow("TCP client") << "tcp";
    QTest::newRow("TCP server") << "tcp-server";
    QTest::newRow("UDP") << "udp";
}

void TestNetPorts::everyByteBothWays()
{
    QFETCH(QString, scheme);
    // The device is a pseudo-terminal; socat or ser2net carries it to the network.
    RemotePort remote;
    // The pseudo-terminal comes from remote for all four schemes, even though its own server is
    // started for rfc2217 alone.
    PtyPair &device = remote.pty;
    QVERIFY(device.isValid());
    ServerProcess peer;
    const bool udp = scheme == "udp";
    const quint16 port = freePort(udp);
    const QString deviceEnd = QString("FILE:%1").arg(device.slavePath());
    // For tcp-server nothing is started here: the window is the listening side, so its client can
    // connect only after the port has been opened.
    if (scheme == "rfc2217")
        QVERIFY(remote.start("ser2net"));
    else if (scheme == "tcp")
        QVERIFY(peer.start("socat",
                           {QString("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr").arg(port), deviceEnd},
                           port));
    else if (udp)
        QVERIFY(peer.start("socat", {QString("UDP-LISTEN:%1,bind=127.0.0.1").arg(port), deviceEnd},
                           port, true));

    MainWindowFixture f;
    f.createWindow();
    addThroughDialog(f, scheme, "127.0.0.1", scheme == "rfc2217" ? remote.port : port);
    QVERIFY(openByButton(f));
    QProcess client;
    if (scheme == "tcp-server") {
        // Started after openByButton(), because socat would fail at once if nothing were listening
        // yet. The toast then shows that the window has accepted it, without which the send below
        // would be refused.
        client.start("socat", {deviceEnd, QString("TCP:127.0.0.1:%1").arg(port)});
        QTRY_VERIFY_WITH_TIMEOUT(toastText(f).contains("已连接"), 5000);
    }

    // The window first: a UDP peer answers whoever spoke to it.
    f.window->sendAndShow(everyByte(), "all");
    // Hex is compared so that a failure prints readable bytes, control characters included.
    QCOMPARE(readWhileRunning(device.masterFd(), 256, 5000).toHex(), everyByte().toHex());
    QVERIFY(device.write(everyByte()));
    QTRY_COMPARE_WITH_TIMEOUT(received(f).size(), 256, 5000);
    // Reaching 256 bytes does not show that the stream ended there. The extra wait gives
    // duplicated or echoed bytes time to arrive and fail the exact comparison.
    QTest::qWait(100);
    QCOMPARE(received(f).toHex(), everyByte().toHex());
    // Nothing may come back to the device either: what the window received must not be sent out
    // again.
    QCOMPARE(readWhileRunning(device.masterFd(), 1, 100).toHex(), QByteArray());
    // Ends socat before the QProcess is destroyed, which would otherwise warn about a running
    // process. For the other three schemes it was never started and both calls do nothing.
    client.kill();
    client.waitForFinished();
}

void TestNetPorts::datagramIsOneFrame()
{
    QUdpSocket peer;
    // Port 0 lets the system choose a free port, which localPort() then reports to the dialog.
    QVERIFY(peer.bind(QHostAddress(QHostAddress::LocalHost), 0));
    MainWindowFixture f;
    f.createWindow();
    addThroughDialog(f, "udp", "127.0.0.1", peer.localPort());
    QVERIFY(openByButton(f));
    f.window->sendAndShow("hi", "hi");
    QVERIFY(QTest::qWaitFor([&] { return peer.hasPendingDatagrams(); }, 5000));
    QHostAddress window;
    quint16 windowPort = 0;
    char buffer[16];
    // The datagram from the window serves to learn its address and port, which the two replies
    // below need.
    QCOMPARE(peer.readDatagram(buffer, sizeof buffer, &window, &windowPort), qint64(2));

    // Back to back, well inside the idle gap that would join two chunks of a stream.
    peer.writeDatagram("first", window, windowPort);
    peer.writeDatagram("second", window, windowPort);
    QTRY_COMPARE_WITH_TIMEOUT(received(f), QByteArray("firstsecond"), 5000);
    const FrameCache &cache = f.window->frameCache();
    QStringList frames;
    for (int i = 0; i < cache.size(); ++i) {
        if (cache.isReceived(i))
            frames << QString::fromLatin1(cache.dataAt(i));
    }
    // The joined bytes would look the same if both datagrams had landed in one frame, so the
    // frames are compared one by one.
    QCOMPARE(frames, QStringList({"first", "second"}));
}

void TestNetPorts::stoppedServerIsNoticedAndReconnected_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::newRow("remote serial port") << "rfc2217";
    QTest::newRow("TCP client") << "tcp";
}

void TestNetPorts::stoppedServerIsNoticedAndReconnected()
{
    QFETCH(QString, scheme);
    RemotePort remote;
    QVERIFY(remote.pty.isValid());
    const QString deviceEnd = QString("FILE:%1").arg(remote.pty.slavePath());
    // Chosen once, outside the lambda, so that the restarted server listens where the window tries
    // to reconnect. reuseaddr lets socat bind that port again while the old connection is still
    // winding down.
    const quint16 tcpPort = freePort();
    const auto startServer = [&] {
        // On the first call remote.port is 0 and remote.start() settles the port. On the second it
        // is set, so ser2net is started again with the arguments of its previous run and the same
        // port.
        if (scheme == "rfc2217")
            return remote.port ? remote.server.start("ser2net", remote.server.get()->arguments(),
                                                     remote.port)
                               : remote.start("ser2net");
        return remote.server.start(
            "socat", {QString("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr").arg(tcpPort), deviceEnd},
            tcpPort);
    };
    QVERIFY(startServer());
    const quint16 port = scheme == "rfc2217" ? remote.port : tcpPort;
    const QString entry = QString("%1://127.0.0.1:%2").arg(scheme).arg(port);

    MainWindowFixture f;
    f.createWindow();
    addThroughDialog(f, scheme, "127.0.0.1", port);
    QVERIFY(openByButton(f));
    QVERIFY(remote.pty.write("before"));
    QTRY_COMPARE_WITH_TIMEOUT(received(f), QByteArray("before"), 5000);

    remote.server.stop();
    QTRY_COMPARE_WITH_TIMEOUT(toastText(f), entry + "串口已断开：连接被对方关闭", 5000);
    // A lost connection leaves the window in between: the port is not open, yet the session keeps
    // trying, and the button still reads "close" instead of "open".
    QVERIFY(!f.window->portOpen);
    QVERIFY(f.window->session().isReconnecting());
    QCOMPARE(f.widget<QPushButton>("openCloseComBtn")->text(), QString("关闭串口"));

    QVERIFY(startServer());
    // No click follows the restart, so the window has to reopen the connection by itself.
    QTRY_VERIFY_WITH_TIMEOUT(f.window->portOpen, 10000);
    QCOMPARE(toastText(f), entry + "已重新连接");
    QVERIFY(remote.pty.write("after"));
    // Bytes received before the break stay in the cache, so the text is "beforeafter" and not just
    // "after".
    QTRY_COMPARE_WITH_TIMEOUT(received(f), QByteArray("beforeafter"), 5000);
}

void TestNetPorts::silentServerTimesOutWhileTheWindowResponds()
{
    // Takes the connection and never says a word.
    ServerProcess silent;
    const quint16 port = freePort();
    QVERIFY(silent.start(
        "socat", {QString("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr").arg(port), "EXEC:sleep 60"},
        port));
    MainWindowFixture f;
    f.createWindow();
    addThroughDialog(f, "rfc2217", "127.0.0.1", port);

    // The window's own timer keeps ticking while the open waits.
    QElapsedTimer sinceTick;
    // restart() returns the milliseconds since the previous tick. If opening blocked the event
    // loop for 3 seconds, no tick would run meanwhile and the gap would be about 3000 instead of
    // about 10.
    qint64 longestGap = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this,
            [&] { longestGap = qMax(longestGap, sinceTick.restart()); });
    sinceTick.start();
    ticker.start(10);
    QTest::mouseClick(f.widget<QPushButton>("openCloseComBtn"), Qt::LeftButton);
    const QString expected = QString("rfc2217://127.0.0.1:%1打开失败：服务器没有应答").arg(port);
    QTRY_COMPARE_WITH_TIMEOUT(toastText(f), expected, 15000);
    ticker.stop();
    // The limit is far above the 10 ms interval, so that a busy machine does not fail the test,
    // and far below a wait for a network timeout.
    QVERIFY2(longestGap < 500,
             qPrintable(QString("the window stood still for %1 ms").arg(longestGap)));
    QVERIFY(!f.window->portOpen);
    // Unlike a connection lost after opening, a failed first attempt is not retried, and the
    // button goes back to "open".
    QCOMPARE(f.widget<QPushButton>("openCloseComBtn")->text(), QString("打开串口"));
}

void TestNetPorts::failuresSayWhy_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("occupy");
    // Two rows share this port: in "refused" nothing listens on it, while in "address in use" the
    // test itself occupies it first. Names under .invalid are reserved and never resolve.
    const quint16 port = freePort();
    QTest::newRow("refused") << QString("tcp://127.0.0.1:%1").arg(port) << "连接被拒绝" << false;
    QTest::newRow("host not found") << "tcp://zintar-no-such-host.invalid:7"
                                    << "找不到主机“zintar-no-such-host.invalid”" << false;
    QTest::newRow("address in use")
        << QString("tcp-server://127.0.0.1:%1").arg(port) << "地址已被占用" << true;
}

void TestNetPorts::failuresSayWhy()
{
    QFETCH(QString, url);
    QFETCH(QString, reason);
    QFETCH(bool, occupy);
    // Declared outside the if so that it keeps the port occupied until the test ends.
    QTcpServer other;
    if (occupy)
        QVERIFY(other.listen(QHostAddress::LocalHost, QUrl(url).port()));
    MainWindowFixture f;
    f.createWindow();
    // The command line's way in: --port takes the same forms.
    QVERIFY(f.window->openPortAtStart(url));
    // openPortAtStart() returned true although the opening fails, so its result does not tell the
    // outcome. That arrives later, as a toast.
    QTRY_COMPARE_WITH_TIMEOUT(toastText(f), url + "打开失败：" + reason, 10000);
    QVERIFY(!f.window->portOpen);
    // The address stays selected after the failure.
    QCOMPARE(f.widget<QComboBox>("comPortComboBox")->currentText(), url);
}

void TestNetPorts::secondClientIsRefusedInAToast()
{
    const quint16 port = freePort();
    MainWindowFixture f;
    f.createWindow();
    addThroughDialog(f, "tcp-server", QString(), port);
    QCOMPARE(f.widget<QComboBox>("comPortComboBox")->currentText(),
             QString("tcp-server://127.0.0.1:%1").arg(port));
    QVERIFY(openByButton(f));

    QTcpSocket first;
    first.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(first.waitForConnected(5000));
    QTRY_VERIFY_WITH_TIMEOUT(toastText(f).contains("已连接"), 5000);
    QTcpSocket second;
    second.connectToHost(QHostAddress::LocalHost, port);
    // This succeeds even for the client to be refused, because the system completes the TCP
    // handshake before the window closes the connection.
    QVERIFY(second.waitForConnected(5000));
    // Read now, because Qt resets a socket's local port once it disconnects, and the expected
    // toast names it.
    const quint16 secondPort = second.localPort();
    QTRY_COMPARE_WITH_TIMEOUT(
        toastText(f),
        QString("已拒绝 127.0.0.1:%1 的连接：同一时间只接受一个客户端").arg(secondPort), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(second.state(), QAbstractSocket::UnconnectedState, 5000);
    // Turning the second client away must not disturb the first.
    first.write("one");
    QTRY_COMPARE_WITH_TIMEOUT(received(f), QByteArray("one"), 5000);

    // A client that goes leaves the server listening for the next.
    first.disconnectFromHost();
    QTRY_VERIFY_WITH_TIMEOUT(toastText(f).contains("已断开"), 5000);
    // For a server, a departing client does not close the port, whereas in
    // stoppedServerIsNoticedAndReconnected() the client side loses its connection and portOpen
    // turns false.
    QVERIFY(f.window->portOpen);
    QTcpSocket third;
    third.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(third.waitForConnected(5000));
    QTRY_VERIFY_WITH_TIMEOUT(toastText(f).contains("已连接"), 5000);
    third.write("three");
    QTRY_COMPARE_WITH_TIMEOUT(received(f), QByteArray("onethree"), 5000);
}

void TestNetPorts::serverWithoutAClientRefusesToSend()
{
    const quint16 port = freePort();
    MainWindowFixture f;
    f.createWindow();
    addThroughDialog(f, "tcp-server", QString(), port);
    QVERIFY(openByButton(f));
    auto *sendBtn = f.widget<QPushButton>("sendBtn");
    f.widget<QPlainTextEdit>("sendPlainTextEdit")->setPlainText("hello");
    const QString refused = "没有客户端连接，未发送";

    // Nobody to send to: nothing shown, nothing counted, and the user is told why.
    QTest::mouseClick(sendBtn, Qt::LeftButton);
    // Compared without waiting: the refusal has to be shown during the click itself.
    QCOMPARE(toastText(f), refused);
    // Gives a wrongly queued send time to reach the counter or the frame cache before both are
    // checked for zero.
    QTest::qWait(200);
    QCOMPARE(f.widget<QLabel>("sendCount")->text(), QString("0"));
    QCOMPARE(sentFrames(f), 0);

    // With a client the same send goes out and counts.
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(client.waitForConnected(5000));
    QTRY_VERIFY_WITH_TIMEOUT(toastText(f).contains("已连接"), 5000);
    QTest::mouseClick(sendBtn, Qt::LeftButton);
    // "hello" is 5 bytes, the number that sendCount must show as well.
    QTRY_COMPARE_WITH_TIMEOUT(client.bytesAvailable(), qint64(5), 5000);
    QCOMPARE(client.readAll(), QByteArray("hello"));
    QTRY_COMPARE_WITH_TIMEOUT(f.widget<QLabel>("sendCount")->text(), QString("5"), 5000);
    QCOMPARE(sentFrames(f), 1);

    // Once it left, refused again; the count stays what went out.
    client.disconnectFromHost();
    QTRY_VERIFY_WITH_TIMEOUT(toastText(f).contains("已断开"), 5000);
    QVERIFY(f.window->portOpen);
    QTest::mouseClick(sendBtn, Qt::LeftButton);
    // The toast read "已断开" just before the click, so this match cannot be left over from the first
    // refusal.
    QCOMPARE(toastText(f), refused);
    QTest::qWait(200);
    QCOMPARE(f.widget<QLabel>("sendCount")->text(), QString("5"));
    QCOMPARE(sentFrames(f), 1);
}

void TestNetPorts::entriesAreKeptAndRemoved()
{
    MainWindowFixture f({{QStringLiteral("/dev/ttyS0"), QStringLiteral("serial")}});
    f.createWindow();
    auto *portBox = f.widget<QComboBox>("comPortComboBox");
    addThroughDialog(f, "tcp", "localhost", 5000);
    addThroughDialog(f, "udp", "::1", 6000);
    // A host left out is refused in the dialog, which stays open.
    addThroughDialog(f, "tcp", "", 7000);
    auto *form = f.window->findChild<NetPortForm *>();
    QVERIFY(form->isVisible());
    QCOMPARE(form->findChild<QLabel *>("problemLabel")->text(), QString("请填写主机"));
    form->close();
    const QStringList entries{"tcp://localhost:5000", "udp://[::1]:6000"};
    // Two entries although the dialog was confirmed three times: the one without a host was not
    // stored. The IPv6 address ::1 gets brackets, which keep its colons apart from the one before
    // the port.
    QCOMPARE(storedNetPorts(f).toArray(), QJsonArray::fromStringList(entries));
    QCOMPARE(portBox->count(), 3);
    QCOMPARE(portBox->itemText(0), QString("/dev/ttyS0-serial"));
    QCOMPARE(portBox->currentText(), entries.at(1));

    // Another run shows them again, after the system's ports, and a rescan keeps them.
    f.window.reset();
    // The window is destroyed before the configuration it was using. Assigning the new object
    // deletes the old one, so globalConfigure has to be pointed at the new one before a window is
    // created.
    f.config = std::make_unique<MyConfigure>(f.config->filePath());
    globalConfigure = f.config.get();
    f.createWindow();
    // The old pointer died with the first window and must be looked up again.
    portBox = f.widget<QComboBox>("comPortComboBox");
    QCOMPARE(portBox->itemText(1), entries.at(0));
    QCOMPARE(portBox->itemText(2), entries.at(1));
    f.plug({{QStringLiteral("/dev/ttyS1"), QStringLiteral("serial")}});
    // One system port replaced another, so the count stays at 1 + 2 = 3.
    QCOMPARE(portBox->count(), 3);
    QCOMPARE(portBox->itemText(0), QString("/dev/ttyS1-serial"));

    // The menu removes the chosen connection, never a serial port.
    auto *remove = f.window->findChild<QAction *>("removeNetPortAction");
    portBox->setCurrentIndex(0);
    QVERIFY(!remove->isEnabled());
    portBox->setCurrentIndex(1);
    QVERIFY(remove->isEnabled());
    remove->trigger();
    // Removal reaches the settings file as well as the box, and leaves the other entry alone.
    QCOMPARE(storedNetPorts(f).toArray(), QJsonArray::fromStringList({entries.at(1)}));
    QCOMPARE(portBox->count(), 2);
}

void TestNetPorts::storedEntriesFollowTheTypeRules_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("not an array") << QByteArray("\"tcp://h:1\"") << QStringList();
    QTest::newRow("mixed elements")
        << QByteArray("[1, \"\", \"tcp://h:1\", \"nonsense\", {}, \"TCP://h:1\", \"udp://h:2\"]")
        << QStringList({"tcp://h:1", "udp://h:2"});
}

void TestNetPorts::storedEntriesFollowTheTypeRules()
{
    QFETCH(QByteArray, value);
    QFETCH(QStringList, listed);
    MainWindowFixture f;
    {
        // The inner block closes the file, and so flushes it, before MyConfigure reads it. The
        // fixture built its own configuration before these contents existed, so a second one is
        // made below.
        QFile file(f.dir.filePath("duru.cfg"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\"netPorts\": " + value + ", \"extra\": 1}");
    }
    f.config = std::make_unique<MyConfigure>(f.dir.filePath("duru.cfg"));
    globalConfigure = f.config.get();
    f.createWindow();
    auto *portBox = f.widget<QComboBox>("comPortComboBox");
    QStringList shown;
    // The fixture was given no system ports, so what the box lists can come from the stored
    // entries alone.
    for (int i = 0; i < portBox->count(); ++i)
        shown << portBox->itemText(i);
    QCOMPARE(shown, listed);
}

void TestNetPorts::lineWidgetsOnlyWhereTheyApply_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("remote serial port") << "rfc2217" << true;
    QTest::newRow("TCP client") << "tcp" << false;
    QTest::newRow("TCP server") << "tcp-server" << false;
    QTest::newRow("UDP") << "udp" << false;
}

void TestNetPorts::lineWidgetsOnlyWhereTheyApply()
{
    QFETCH(QString, scheme);
    QFETCH(bool, enabled);
    MainWindowFixture f({{QStringLiteral("/dev/ttyS0"), QStringLiteral("serial")}});
    f.createWindow();
    // Nothing needs to listen on port 5000, since the entry is only selected and never opened.
    addThroughDialog(f, scheme, "127.0.0.1", 5000);
    f.window->findChild<QPushButton *>("moreComSettingBtn")->click();
    auto *popup = f.window->findChild<QWidget *>("MoreSpSettingForm");
    for (QWidget *widget :
         {f.widget<QWidget>("baudrateComboBox"), f.widget<QWidget>("flowCtrComboBox"),
          popup->findChild<QWidget *>("parityComboBox")})
        QCOMPARE(widget->isEnabled(), enabled);
    // Index 0 is the serial port. Choosing it must enable the line settings again, including those
    // in the popup that is still open.
    f.widget<QComboBox>("comPortComboBox")->setCurrentIndex(0);
    QVERIFY(f.widget<QWidget>("baudrateComboBox")->isEnabled());
    QVERIFY(popup->findChild<QWidget *>("parityComboBox")->isEnabled());
    popup->close();
}

// Supplies a main() with a QApplication, which the widgets need. The .moc include below is
// required because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestNetPorts)
#include "testnetports.moc"
