#include "serial/portplacewatcher.h"
#include "common/ptypair.h"

#include <QtTest>

// The places where ports come and go, watched instead of looked at every second: each arrival
// and departure is told, and nothing is polled unless a place cannot be watched.
class TestPortPlaceWatcher : public QObject
{
    Q_OBJECT
private slots:
    void virtualPortComesAndGoes();
    void deviceAppearsInWatchedPlace();
    void pollsOnlyWhatCannotBeWatched_data();
    void pollsOnlyWhatCannotBeWatched();
};

// A virtual port as ZINTAR_EXTRA_PORTS names it: a link to a pseudo-terminal, made after start,
// whose device goes when its program ends, and which is removed at last.
void TestPortPlaceWatcher::virtualPortComesAndGoes()
{
    QTemporaryDir dir;
    const QString port = dir.filePath(QStringLiteral("vserial"));
    PortPlaceWatcher watcher({}, {port});
    QVERIFY(!watcher.isPolling());
    QSignalSpy changed(&watcher, &PortPlaceWatcher::mayHaveChanged);

    auto pty = std::make_unique<PtyPair>();
    QVERIFY(pty->isValid());
    QVERIFY(QFile::link(pty->slavePath(), port));
    QVERIFY(changed.wait(5000));

    // While the port is there, the rest of its directory (often /tmp) does not wake anyone.
    changed.clear();
    QFile unrelated(dir.filePath(QStringLiteral("build.o")));
    QVERIFY(unrelated.open(QIODevice::WriteOnly));
    unrelated.close();
    QVERIFY(!changed.wait(300));

    pty->hangUp();
    QVERIFY2(changed.wait(5000), "the device under the link went unnoticed");
    QVERIFY(!QFileInfo::exists(port));

    changed.clear();
    QVERIFY(QFile::remove(port));
    QVERIFY(changed.wait(5000));
}

void TestPortPlaceWatcher::deviceAppearsInWatchedPlace()
{
    QTemporaryDir dir;
    PortPlaceWatcher watcher({dir.path()}, {});
    QSignalSpy changed(&watcher, &PortPlaceWatcher::mayHaveChanged);
    QFile device(dir.filePath(QStringLiteral("ttyUSB0")));
    QVERIFY(device.open(QIODevice::WriteOnly));
    device.close();
    QVERIFY(changed.wait(5000));
    changed.clear();
    QVERIFY(device.remove());
    QVERIFY(changed.wait(5000));
}

void TestPortPlaceWatcher::pollsOnlyWhatCannotBeWatched_data()
{
    QTest::addColumn<QString>("place"); // relative to a temporary directory; empty for none
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("polling");
    QTest::newRow("nothing to watch") << ""
                                      << "" << false;
    QTest::newRow("place and port's directory exist") << "."
                                                      << "vserial" << false;
    QTest::newRow("port named in a missing directory") << ""
                                                       << "later/vserial" << true;
    QTest::newRow("missing place") << "gone"
                                   << "" << true;
}

void TestPortPlaceWatcher::pollsOnlyWhatCannotBeWatched()
{
    QFETCH(QString, place);
    QFETCH(QString, port);
    QFETCH(bool, polling);
    QTemporaryDir dir;
    const QStringList places = place.isEmpty() ? QStringList() : QStringList{dir.filePath(place)};
    const QStringList ports = port.isEmpty() ? QStringList() : QStringList{dir.filePath(port)};
    PortPlaceWatcher watcher(places, ports);
    QCOMPARE(watcher.isPolling(), polling);
    if (polling) {
        QSignalSpy changed(&watcher, &PortPlaceWatcher::mayHaveChanged);
        QVERIFY(changed.wait(3 * PortPlaceWatcher::POLL_MS));
    }
}

QTEST_GUILESS_MAIN(TestPortPlaceWatcher)
#include "testportplacewatcher.moc"
