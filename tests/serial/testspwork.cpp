#include "serial/spwork.h"

#include "common/modemshim.h"
#include "common/ptypair.h"
#include "common/threadreads.h"
#include "common/verboselines.h"
#include "config/myconfigure.h"
#include "serial/connection.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QThread>
#include <QTime>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <ctime>
#include <memory>
#include <pthread.h>
#include <csignal>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>

// Plays the main window's side of the wiring: the same four signals, connected the same way.
class Driver : public QObject
{
    Q_OBJECT
signals:
    void spStart(QString comPort = QString(), QString baudrate = QString(),
                 QString dataBits = QString(), QString stopBits = QString(),
                 QString parity = QString(), QString hwFlowCtr = QString());
    void spWrite(QByteArray data);
    void spClose();
    void newSplitterInterval(QString interval);
    void spModemLines(bool dtr, bool rts);
    void spSendFile(QString path);
    void spCancelFileSend();
};

namespace {

// Drops a connection when the test function leaves, early return included, so that no slot
// outlives the locals it captured.
struct ScopedConnection
{
    QMetaObject::Connection connection;
    ~ScopedConnection() { QObject::disconnect(connection); }
};

QtMessageHandler previousHandler = nullptr;

void dropDataBitRefusals(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (text != QLatin1String("data bit is not right"))
        previousHandler(type, context, text);
}

struct ShownFrame
{
    QString timeStamp;
    QByteArray data;
};

struct FileSendEnd
{
    qint64 sent;
    qint64 total;
    QString failure;
    bool linkClosed;
};

} // namespace

class TestSpWork : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void startReportsOnceAndStoresParameters_data();
    void startReportsOnceAndStoresParameters();
    void noSerialPortStoresNothing();
    void portHeldElsewhereSaysSo();
    void portLockedElsewhereIsRefused();
    void otherReadersAreNamedAndTakingBytesIsNoLoss();
    void writeDataReachesDevice();
    void writeAndCloseBeforeStartAreHarmless();
    void quietLineFlushesFrame();
    void splitterIntervalReachesRunningWorker_data();
    void splitterIntervalReachesRunningWorker();
    void closeDeliversTheFrameBeingCut();
    void hangUpDeliversEveryByteReadThenReportsLoss();
    void conservesEveryByteOfLongStream();
    void opensWhileGuiThreadSaves();
    void modemLinesAtOpenAndOnRequest_data();
    void modemLinesAtOpenAndOnRequest();
    void fileGoesOutAsItIs();
    void stalledDeviceHoldsLittleAndCancelCountsWhatWentOut();
    void fileSendRefusals();
    void fileCutShortByHangUpSaysSo();

private:
    void launchWorker();
    void openPort();
    void syncWithWorker();
    /** Writes bytes as the device and waits until the port's reading thread has read them. */
    bool writeAndWaitUntilRead(const QByteArray &bytes);
    QJsonObject fileRoot() const;
    QStringList frameData() const;

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<MyConfigure> config;
    std::unique_ptr<PtyPair> pty;
    std::unique_ptr<QThread> thread;
    std::unique_ptr<Driver> driver;
    std::unique_ptr<QObject> relay; // lives on the test thread; the worker's signals hop onto it
    QPointer<SpWork> worker;
    QList<bool> results;
    QStringList failures; // the reasons reported before each failed result
    QStringList notices;  // what each successful open had to say
    int losses = 0;
    QList<ShownFrame> frames;
    QList<qint64> fileProgress;
    QList<FileSendEnd> fileEnds;
};

void TestSpWork::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    config = std::make_unique<MyConfigure>(dir->filePath(QStringLiteral("duru.cfg")));
    pty = std::make_unique<PtyPair>();
    QVERIFY2(pty->isValid(), "openpty failed");
    driver = std::make_unique<Driver>();
    relay = std::make_unique<QObject>();
    results.clear();
    failures.clear();
    notices.clear();
    losses = 0;
    frames.clear();
    fileProgress.clear();
    fileEnds.clear();
}

void TestSpWork::cleanup()
{
    // The closing order of the main window: close, quit, wait; the worker goes with the thread.
    if (thread) {
        emit driver->spClose();
        thread->quit();
        // Going on would destroy a running thread and the fixtures the worker still uses.
        if (!thread->wait(30000))
            qFatal("the worker thread did not stop");
        QVERIFY(worker.isNull());
        thread.reset();
    }
    relay.reset();
    driver.reset();
    config.reset();
    pty.reset();
    dir.reset();
}

void TestSpWork::launchWorker()
{
    thread = std::make_unique<QThread>();
    worker = new SpWork(config.get());
    worker->moveToThread(thread.get());
    connect(driver.get(), &Driver::spStart, worker, &SpWork::start);
    connect(driver.get(), &Driver::spWrite, worker, &SpWork::writeData);
    connect(driver.get(), &Driver::spClose, worker, &SpWork::closeSp);
    connect(driver.get(), &Driver::newSplitterInterval, worker, &SpWork::onNewSplitterInterval);
    connect(driver.get(), &Driver::spModemLines, worker, &SpWork::setModemLines);
    connect(driver.get(), &Driver::spSendFile, worker, &SpWork::sendFile);
    connect(driver.get(), &Driver::spCancelFileSend, worker, &SpWork::cancelFileSend);
    connect(
        worker, &SpWork::fileSendProgress, relay.get(),
        [this](qint64 sent, qint64) { fileProgress << sent; }, Qt::QueuedConnection);
    connect(
        worker, &SpWork::fileSendFinished, relay.get(),
        [this](qint64 sent, qint64 total, const QString &failure, bool linkClosed) {
            fileEnds << FileSendEnd{sent, total, failure, linkClosed};
        },
        Qt::QueuedConnection);
    connect(thread.get(), &QThread::finished, worker, &QObject::deleteLater);
    connect(
        worker, &SpWork::openComResult, relay.get(), [this](bool ok) { results << ok; },
        Qt::QueuedConnection);
    connect(
        worker, &SpWork::openComFailed, relay.get(),
        [this](const QString &reason) { failures << reason; }, Qt::QueuedConnection);
    connect(
        worker, &SpWork::portLost, relay.get(), [this] { ++losses; }, Qt::QueuedConnection);
    connect(
        worker, &SpWork::openComNotice, relay.get(),
        [this](const QString &notice) { notices << notice; }, Qt::QueuedConnection);
    connect(
        worker, &SpWork::newFrame, relay.get(),
        [this](const Frame &frame) {
            // As the receive area shows it.
            frames << ShownFrame{frameTimeText(frame.timeMs), frame.bytes};
        },
        Qt::QueuedConnection);
    thread->start();
}

void TestSpWork::openPort()
{
    launchWorker();
    emit driver->spStart(pty->slavePath(), "115200", "8", "1", "None", "None");
    QTRY_COMPARE_WITH_TIMEOUT(results, QList<bool>{true}, 5000);
}

// Returns once every signal the worker emitted so far has reached the test thread.
void TestSpWork::syncWithWorker()
{
    auto back = std::make_shared<bool>(false);
    QObject *r = relay.get();
    QMetaObject::invokeMethod(
        worker,
        [r, back] {
            QMetaObject::invokeMethod(
                r, [back] { *back = true; }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    QTRY_VERIFY_WITH_TIMEOUT(*back, 5000);
}

QJsonObject TestSpWork::fileRoot() const
{
    QFile file(config->filePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

bool TestSpWork::writeAndWaitUntilRead(const QByteArray &bytes)
{
    const qint64 before = bytesReadByThreads("serial reader");
    if (before < 0
        || ::write(pty->masterFd(), bytes.constData(), size_t(bytes.size())) != bytes.size())
        return false;
    return waitForThreadReads("serial reader", before, bytes.size());
}

QStringList TestSpWork::frameData() const
{
    QStringList out;
    for (const ShownFrame &f : frames)
        out << QString::fromLatin1(f.data);
    return out;
}

void TestSpWork::startReportsOnceAndStoresParameters_data()
{
    // "args": the strings given to start(); fewer than six leaves the rest at their defaults.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("refusal"); // the debug line that names the refused value
    QTest::addColumn<QString>("reason");  // what the worker says before a failed result

    const QString port = QStringLiteral("<pty>"); // replaced by the pseudo-terminal's path
    QTest::newRow("usual settings open")
        << QStringList{port, "115200", "8", "1", "None", "None"} << true << QString() << QString();
    QTest::newRow("other accepted strings open")
        << QStringList{port, "9600", "7", "2", "Even", "Hardware"} << true << QString()
        << QString();
    QTest::newRow("stop bits with trailing blank refused")
        << QStringList{port, "115200", "8", "1 ", "None", "None"} << false
        << "stop bit is not right" << QString();
    QTest::newRow("lower-case parity refused")
        << QStringList{port, "115200", "8", "1", "none", "None"} << false << "parity is not right"
        << QString();
    QTest::newRow("empty data bits refused") << QStringList{port, "115200", "", "1", "None", "None"}
                                             << false << "data bit is not right" << QString();
    QTest::newRow("nine data bits refused") << QStringList{port, "115200", "9", "1", "None", "None"}
                                            << false << "data bit is not right" << QString();
    QTest::newRow("lower-case flow control refused")
        << QStringList{port, "115200", "8", "1", "None", "hardware"} << false
        << "flow ctr is not right" << QString();
    // Data bits are the first value tested, so six empty strings fail there.
    QTest::newRow("no arguments") << QStringList{} << false << "data bit is not right" << QString();
    QTest::newRow("device that does not exist")
        << QStringList{"/nonexistent/ttyZ0", "115200", "8", "1", "None", "None"} << false
        << "Failed to open port /nonexistent/ttyZ0, error: .+"
        << "串口不存在";
}

void TestSpWork::startReportsOnceAndStoresParameters()
{
    QFETCH(QStringList, args);
    QFETCH(bool, ok);
    QFETCH(QString, refusal);
    QFETCH(QString, reason);
    args.replaceInStrings(QStringLiteral("<pty>"), pty->slavePath());

    if (!refusal.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression('^' + refusal + '$'));
    launchWorker();
    if (args.isEmpty()) {
        SpWork *w = worker;
        QMetaObject::invokeMethod(
            worker, [w] { w->start(); }, Qt::QueuedConnection);
    } else {
        emit driver->spStart(args[0], args[1], args[2], args[3], args[4], args[5]);
    }
    QTRY_COMPARE_WITH_TIMEOUT(results.size(), 1, 5000);
    syncWithWorker();
    QCOMPARE(results, QList<bool>{ok});
    QCOMPARE(failures, ok ? QStringList() : QStringList{reason});

    // Stored even when refused, exactly as given.
    while (args.size() < 6)
        args << QString();
    const QJsonObject sp = fileRoot().value("sp").toObject();
    const QStringList stored{
        sp.value("comPort").toString(),      sp.value("baudrate").toString(),
        sp.value("dataBitCount").toString(), sp.value("stopBitCount").toString(),
        sp.value("parity").toString(),       sp.value("hwFlowCtr").toString()};
    QCOMPARE(stored, args);
    // And whether to reconnect and the two modem lines, which the worker leaves alone.
    QCOMPARE(sp.size(), 9);

    // Both objects were made by start() on the worker thread, and the idle timer only after a
    // successful open. The worker is idle now, so its children can be looked at from here.
    const auto ports = worker->findChildren<QSerialPort *>();
    QCOMPARE(ports.size(), 1);
    QCOMPARE(ports.first()->thread(), thread.get());
    QCOMPARE(ports.first()->isOpen(), ok);
    const auto timers = worker->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(timers.size(), ok ? 1 : 0);
    if (ok)
        QCOMPARE(timers.first()->thread(), thread.get());
}

void TestSpWork::noSerialPortStoresNothing()
{
    config->storeSpConfig({"/dev/ttyUSB7", "9600", "7", "2", "Even", "Hardware"});
    const PortParams before = config->spConfig();
    QFile file(config->filePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray fileBefore = file.readAll();
    file.close();

    launchWorker();
    emit driver->spStart("No Serial Port", "115200", "8", "1", "None", "None");
    QTRY_COMPARE_WITH_TIMEOUT(results, QList<bool>{false}, 5000);

    QVERIFY(config->spConfig() == before);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), fileBefore);
}

void TestSpWork::portHeldElsewhereSaysSo()
{
    QSerialPort other(pty->slavePath());
    QVERIFY(other.open(QIODevice::ReadWrite));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Failed to open port "));
    launchWorker();
    emit driver->spStart(pty->slavePath(), "115200", "8", "1", "None", "None");
    QTRY_COMPARE_WITH_TIMEOUT(results, QList<bool>{false}, 5000);
    QCOMPARE(failures, QStringList{"串口被其他程序占用"});
}

void TestSpWork::portLockedElsewhereIsRefused()
{
    // As a terminal that locks its port holds it: an open of its own with an exclusive lock.
    const int other = ::open(QFile::encodeName(pty->slavePath()).constData(), O_RDWR | O_NOCTTY);
    QVERIFY(other >= 0);
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{other};
    QCOMPARE(::flock(other, LOCK_EX | LOCK_NB), 0);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Failed to open port .*locked"));
    launchWorker();
    emit driver->spStart(pty->slavePath(), "115200", "8", "1", "None", "None");
    QTRY_COMPARE_WITH_TIMEOUT(results, QList<bool>{false}, 5000);
    QCOMPARE(failures, QStringList{"串口被其他程序占用"});

    // Once the lock is given back the port opens, and holds the lock itself.
    QCOMPARE(::flock(other, LOCK_UN), 0);
    emit driver->spStart(pty->slavePath(), "115200", "8", "1", "None", "None");
    QTRY_COMPARE_WITH_TIMEOUT(results, (QList<bool>{false, true}), 5000);
    QCOMPARE(::flock(other, LOCK_EX | LOCK_NB), -1);
    QCOMPARE(errno, EWOULDBLOCK);
}

void TestSpWork::otherReadersAreNamedAndTakingBytesIsNoLoss()
{
    // Another program reads the line without a lock, from before the open: it is named once,
    // and the bytes it takes first leave this reader with nothing to read, which is no loss.
    const QByteArray slave = QFile::encodeName(pty->slavePath());
    const pid_t other = fork();
    if (other == 0) {
        prctl(PR_SET_NAME, "sidereader");
        const int fd = ::open(slave.constData(), O_RDWR | O_NOCTTY);
        char buffer[256];
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, -1) > 0 && ::read(fd, buffer, sizeof buffer) < 0 && errno != EAGAIN)
                _exit(1);
        }
    }
    QVERIFY(other > 0);
    struct Stopper
    {
        pid_t pid;
        ~Stopper()
        {
            if (pid > 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        }
    } stopper{other};
    const auto otherName = [other] {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(other));
        return comm.open(QIODevice::ReadOnly) ? comm.readAll().trimmed() : QByteArray();
    };
    QTRY_COMPARE_WITH_TIMEOUT(otherName(), QByteArray("sidereader"), 5000);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^port .* open in other programs too$"));
    openPort();
    syncWithWorker();
    QCOMPARE(notices, QStringList{"串口同时被其他程序打开：sidereader"});

    qint64 got = 0;
    QObject counter;
    connect(
        worker, &SpWork::newFrame, &counter, [&got](const Frame &f) { got += f.bytes.size(); },
        Qt::QueuedConnection);
    for (int i = 0; i < 400; ++i) {
        QVERIFY(pty->write(QByteArray(64, char('a' + i % 26))));
        QThread::usleep(500);
    }
    QTest::qWait(200);
    syncWithWorker();
    QCOMPARE(losses, 0);
    QCOMPARE(results, QList<bool>{true});
    // Once the other reader is gone, every byte is ours again: the port is still being read.
    ::kill(other, SIGKILL);
    ::waitpid(other, nullptr, 0);
    stopper.pid = -1;
    const qint64 before = got;
    QVERIFY(pty->write("after"));
    QTRY_COMPARE_WITH_TIMEOUT(got, before + 5, 5000);
    QCOMPARE(losses, 0);
}

void TestSpWork::writeDataReachesDevice()
{
    openPort();
    QByteArray first("\x00\xff\r\n text", 9);
    QByteArray second(3000, '\0');
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(second.data()), 750);
    emit driver->spWrite(first);
    emit driver->spWrite(second);
    QCOMPARE(pty->read(first.size() + second.size()), first + second);
}

void TestSpWork::writeAndCloseBeforeStartAreHarmless()
{
    // There is no port before start(); these must neither crash nor spoil the later open.
    launchWorker();
    emit driver->spWrite("early");
    emit driver->spClose();
    emit driver->spStart(pty->slavePath(), "115200", "8", "1", "None", "None");
    QTRY_COMPARE_WITH_TIMEOUT(results, QList<bool>{true}, 5000);
    QCOMPARE(pty->readAvailable(200), QByteArray());
}

void TestSpWork::quietLineFlushesFrame()
{
    openPort();

    // Only a lower bound on the delay is safe on a loaded machine: the idle timer cannot fire
    // before 15 ms (less a coarse timer's 5 %) after the chunk, which arrives after the write.
    QElapsedTimer sinceWrite;
    sinceWrite.start();
    QVERIFY(pty->write("hello"));
    QTRY_COMPARE_WITH_TIMEOUT(frames.size(), 1, 5000);
    QVERIFY2(sinceWrite.elapsed() >= 14, qPrintable(QString::number(sinceWrite.elapsed())));
    QCOMPARE(frames.first().data, QByteArray("hello"));

    // Stamped with the local time of hand-over, "hh:mm:ss.zzz".
    const QString stamp = frames.first().timeStamp;
    QVERIFY2(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d$").match(stamp).hasMatch(),
             qPrintable(stamp));
    const int age =
        (QTime::fromString(stamp, "hh:mm:ss.zzz").msecsTo(QTime::currentTime()) + 86400000)
        % 86400000; // across midnight too
    QVERIFY2(age < 5000, qPrintable(stamp));

    // Bytes after the quiet make a frame of their own (a repeated hand-over would show up here
    // as a second "hello").
    QVERIFY(pty->write("world"));
    QTRY_COMPARE_WITH_TIMEOUT(frames.size(), 2, 5000);
    QCOMPARE(frames.at(1).data, QByteArray("world"));
}

void TestSpWork::splitterIntervalReachesRunningWorker_data()
{
    QTest::addColumn<uint32_t>("configured"); // in the store when the worker is made
    QTest::addColumn<QString>("sent");        // sent to the running worker; null: none

    QTest::newRow("taken from the store at construction") << 0u << QString();
    QTest::newRow("new interval on a running worker") << 100u << "0";
    // The main window never sends such text, but it must not leave the old value in place.
    QTest::newRow("text that is no number sets 0") << 100u << "fast";
}

void TestSpWork::splitterIntervalReachesRunningWorker()
{
    QFETCH(uint32_t, configured);
    QFETCH(QString, sent);
    config->splitterInterval = configured;
    openPort();
    if (!sent.isNull()) {
        const VerboseLinesOn verbose;
        QTest::ignoreMessage(QtDebugMsg, qPrintable("new interval " + sent));
        emit driver->newSplitterInterval(sent);
        syncWithWorker();
    }

    // Two chunks a known few milliseconds apart, well inside the 15 ms idle flush: only an
    // interval of 0 cuts between them. The second byte is written once the first has been read,
    // so the two cannot come as one chunk however the machine is loaded.
    QVERIFY(writeAndWaitUntilRead("a"));
    QThread::msleep(4);
    QVERIFY(pty->write("b"));
    QTRY_COMPARE_WITH_TIMEOUT(frameData(), (QStringList{"a", "b"}), 5000);
}

void TestSpWork::closeDeliversTheFrameBeingCut()
{
    openPort();
    // Closed as soon as the bytes have been read, well before the idle flush would cut them on
    // a quiet machine: the frame being cut must still be delivered, once.
    QVERIFY(writeAndWaitUntilRead("tail"));
    QMetaObject::invokeMethod(worker, &SpWork::closeSp, Qt::BlockingQueuedConnection);
    QTRY_COMPARE_WITH_TIMEOUT(frameData(), QStringList{"tail"}, 5000);

    // The port is closed: nothing more is read or written.
    QVERIFY(pty->write("late"));
    emit driver->spWrite("ignored");
    QCOMPARE(pty->readAvailable(300), QByteArray());
    syncWithWorker();
    QCOMPARE(frames.size(), 1);
    QCOMPARE(losses, 0); // closing is not a loss
}

void TestSpWork::hangUpDeliversEveryByteReadThenReportsLoss()
{
    openPort();
    pthread_t workerThread{};
    QMetaObject::invokeMethod(
        worker, [] { return pthread_self(); }, Qt::BlockingQueuedConnection, &workerThread);
    clockid_t workerClock{};
    QCOMPARE(pthread_getcpuclockid(workerThread, &workerClock), 0);

    // The device ends right after the program read the last bytes the system had for it, while
    // the frame is still being cut (the system itself drops what was not read at a hang-up).
    Connection *port = worker->findChild<Connection *>();
    QVERIFY(port);
    QByteArray data(600, '\0');
    QRandomGenerator(12).fillRange(reinterpret_cast<quint32 *>(data.data()), data.size() / 4);
    QList<ShownFrame> framesAtLoss;
    ScopedConnection atLoss{connect(
        worker, &SpWork::portLost, relay.get(), [&] { framesAtLoss = frames; },
        Qt::QueuedConnection)};
    QVERIFY(writeAndWaitUntilRead(data));
    pty->hangUp();
    QTRY_COMPARE_WITH_TIMEOUT(losses, 1, 5000);

    // Every byte read came out as frames before the loss was reported.
    QByteArray delivered;
    for (const ShownFrame &f : framesAtLoss)
        delivered += f.data;
    QCOMPARE(delivered.toHex(), data.toHex());
    syncWithWorker();
    QCOMPARE(frames.size(), framesAtLoss.size());
    QVERIFY(!port->isOpen());

    // Then the thread sleeps: a worker that kept polling the dead line would burn most of a core.
    const auto cpuNs = [workerClock] {
        timespec t{};
        clock_gettime(workerClock, &t);
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    };
    const qint64 before = cpuNs();
    QTest::qWait(1000);
    const qint64 used = cpuNs() - before;
    QVERIFY2(used < 2000000, qPrintable(QStringLiteral("%1 us").arg(used / 1000)));
    QCOMPARE(losses, 1);
}

void TestSpWork::conservesEveryByteOfLongStream()
{
    const int total = 16 * 1024 * 1024;
    QByteArray data(total, '\0');
    QRandomGenerator(20240611).fillRange(reinterpret_cast<quint32 *>(data.data()), total / 4);

    openPort();
    QCryptographicHash received(QCryptographicHash::Sha256);
    qint64 receivedBytes = 0;
    int emptyFrames = 0;
    int frameCount = 0;
    QObject collector; // gone before the counters it writes to
    connect(
        worker, &SpWork::newFrame, &collector,
        [&](const Frame &shown) {
            const QByteArray &frame = shown.bytes;
            received.addData(frame);
            receivedBytes += frame.size();
            emptyFrames += frame.isEmpty() ? 1 : 0;
            ++frameCount;
        },
        Qt::QueuedConnection);

    // The device writes as fast as the line takes it, from its own thread, while this thread
    // keeps collecting frames.
    std::atomic<bool> written{false};
    std::thread device([&] { written = pty->write(data); });
    struct Joiner
    {
        std::thread &t;
        ~Joiner() { t.join(); } // the write gives up by itself if the worker stops reading
    } joiner{device};
    QTRY_VERIFY_WITH_TIMEOUT(receivedBytes >= total, 60000);
    QVERIFY(written);
    syncWithWorker();
    QTest::qWait(50); // an idle flush of any duplicate would come within 15 ms

    QCOMPARE(receivedBytes, qint64(total));
    QCOMPARE(emptyFrames, 0);
    QCOMPARE(received.result().toHex(),
             QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
    qInfo("%d frames", frameCount);
    frames.clear(); // the fixture's copy of the stream is not needed
}

void TestSpWork::opensWhileGuiThreadSaves()
{
    // A store of its own, in memory where the system offers that: without a disk sync in every
    // save, both threads spend their time inside the store, which is where a missing lock shows.
    const bool inMemory = QFileInfo(QStringLiteral("/dev/shm")).isWritable();
    std::unique_ptr<QTemporaryDir> storeDir =
        inMemory ? std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/zintar-test-XXXXXX"))
                 : std::make_unique<QTemporaryDir>();
    QVERIFY(storeDir->isValid());
    MyConfigure store(storeDir->filePath(QStringLiteral("duru.cfg")));
    // A full history of long entries makes every save serialise a large image, so the two
    // threads' saves overlap often.
    const QString longText(1000, 'h');
    for (int i = 0; i < 100; ++i)
        store.history << QStringLiteral("old %1 ").arg(i) + longText;

    // The worker side: each round is a fresh worker on this thread, as each open attempt is.
    // Most attempts are refused after storing, which keeps the thread in the store most of the
    // time; every fiftieth really opens the port.
    const int opens = 3000;
    const QString path = pty->slavePath();
    std::unique_ptr<QThread> opener(QThread::create([&store, path, opens] {
        for (int i = 0; i < opens; ++i) {
            SpWork w(&store);
            w.start(path, QString::number(9600 + i), i % 50 == 49 ? "8" : "x", "1", "None", "None");
        }
    }));

    previousHandler = qInstallMessageHandler(dropDataBitRefusals); // expected, not worth a log
    opener->start();
    // The GUI side saves other sections meanwhile. The lock is not fair, so this loop could keep
    // the opener waiting; the time budget bounds the test, and the opener then finishes alone.
    int saves = 0;
    QElapsedTimer budget;
    budget.start();
    while (!opener->isFinished() && budget.elapsed() < 1500) {
        store.filterStr = QStringLiteral("filter %1").arg(saves);
        store.saveCheckOptConfig();
        store.addHistory(QStringLiteral("sent %1 ").arg(saves) + longText);
        ++saves;
    }
    opener->wait();
    qInstallMessageHandler(previousHandler);
    QVERIFY(saves > 0);

    QFile file(store.filePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QJsonParseError error{};
    const QJsonObject root = QJsonDocument::fromJson(file.readAll(), &error).object();
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    const QJsonObject sp = root.value("sp").toObject();
    QCOMPARE(sp.value("comPort").toString(), path);
    QCOMPARE(sp.value("baudrate").toString(), QString::number(9600 + opens - 1));
    QCOMPARE(root.value("checkOpt").toObject().value("filterStr").toString(),
             QStringLiteral("filter %1").arg(saves - 1));
    QCOMPARE(root.value("history").toArray().first().toString(),
             QStringLiteral("sent %1 ").arg(saves - 1) + longText);
    QCOMPARE(store.spConfig().baudrate, QString::number(9600 + opens - 1));
}

void TestSpWork::modemLinesAtOpenAndOnRequest_data()
{
    QTest::addColumn<QString>("flow");
    QTest::addColumn<bool>("dtr"); // stored before the worker is made
    QTest::addColumn<bool>("rts");
    QTest::addColumn<int>("rtsAfterOpen"); // -1: never set by the worker

    QTest::newRow("both asserted") << "None" << true << true << 1;
    QTest::newRow("both off") << "None" << false << false << 0;
    QTest::newRow("DTR off alone") << "Software" << false << true << 1;
    // Under hardware flow control RTS is the driver's; setting it would only raise an error.
    QTest::newRow("hardware flow leaves RTS alone") << "Hardware" << true << false << -1;
}

void TestSpWork::modemLinesAtOpenAndOnRequest()
{
    QFETCH(QString, flow);
    QFETCH(bool, dtr);
    QFETCH(bool, rts);
    QFETCH(int, rtsAfterOpen);
    if (!ModemShim::active())
        QSKIP("the port's line requests do not reach the test's stand-in");
    ModemShim::forget(pty->slavePath());
    config->setModemLines(dtr, rts);
    launchWorker();
    emit driver->spStart(pty->slavePath(), "115200", "8", "1", "None", flow);
    QTRY_COMPARE_WITH_TIMEOUT(results, QList<bool>{true}, 5000);
    syncWithWorker();
    QCOMPARE(ModemShim::lines(pty->slavePath()).dtr, int(dtr));
    QCOMPARE(ModemShim::lines(pty->slavePath()).rts, rtsAfterOpen);

    emit driver->spModemLines(!dtr, !rts);
    syncWithWorker();
    QCOMPARE(ModemShim::lines(pty->slavePath()).dtr, int(!dtr));
    QCOMPARE(ModemShim::lines(pty->slavePath()).rts, flow == "Hardware" ? -1 : int(!rts));
}

void TestSpWork::fileGoesOutAsItIs()
{
    QByteArray data(1024 * 1024 + 17, '\0');
    QRandomGenerator(16).fillRange(reinterpret_cast<quint32 *>(data.data()), data.size() / 4);
    const QString path = dir->filePath(QStringLiteral("firmware.bin"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(data), qint64(data.size()));
    file.close();

    openPort();
    // The device reads on its own thread for as long as bytes keep coming.
    QByteArray received;
    std::thread device([&] {
        QByteArray chunk;
        while (!(chunk = pty->read(data.size() - received.size(), 3000)).isEmpty()) {
            received += chunk;
            if (received.size() >= data.size())
                break;
        }
    });
    struct Joiner
    {
        std::thread &t;
        ~Joiner() { t.join(); }
    } joiner{device};
    emit driver->spSendFile(path);
    QTRY_COMPARE_WITH_TIMEOUT(fileEnds.size(), 1, 60000);
    QCOMPARE(fileEnds[0].failure, QString());
    QCOMPARE(fileEnds[0].sent, qint64(data.size()));
    QCOMPARE(fileEnds[0].total, qint64(data.size()));
    // Progress only grows and never passes the end.
    for (int i = 1; i < fileProgress.size(); ++i)
        QVERIFY(fileProgress[i] >= fileProgress[i - 1]);
    QVERIFY(fileProgress.isEmpty() || fileProgress.last() <= data.size());

    QTRY_COMPARE_WITH_TIMEOUT(received.size(), data.size(), 10000);
    QCOMPARE(QCryptographicHash::hash(received, QCryptographicHash::Sha256).toHex(),
             QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

void TestSpWork::stalledDeviceHoldsLittleAndCancelCountsWhatWentOut()
{
    QByteArray data(8 * 1024 * 1024, '\0');
    QRandomGenerator(17).fillRange(reinterpret_cast<quint32 *>(data.data()), data.size() / 4);
    const QString path = dir->filePath(QStringLiteral("big.bin"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(data), qint64(data.size()));
    file.close();

    openPort();
    // The device reads nothing: the line fills, the worker must stop reading the file.
    emit driver->spSendFile(path);
    qint64 last = -1;
    QTRY_VERIFY_WITH_TIMEOUT(!fileProgress.isEmpty(), 5000);
    for (int i = 0; i < 50 && fileProgress.last() != last; ++i) {
        last = fileProgress.last();
        QTest::qWait(200);
    }
    QCOMPARE(fileProgress.last(), last);
    // What the system's buffers took, far from the whole file.
    QVERIFY2(last < 1024 * 1024, qPrintable(QString::number(last)));
    QVERIFY(fileEnds.isEmpty());

    emit driver->spCancelFileSend();
    syncWithWorker();
    // The pieces already queued still go out once the device reads again; then the send ends
    // and says how many bytes went out in all: exactly what the device gets.
    const QByteArray received = pty->readAvailable(1000);
    QTRY_COMPARE_WITH_TIMEOUT(fileEnds.size(), 1, 5000);
    QCOMPARE(fileEnds[0].failure, QString());
    QVERIFY(fileEnds[0].sent < data.size());
    QCOMPARE(fileEnds[0].sent, qint64(received.size()));
    QCOMPARE(received, data.left(received.size()));
    // Two pieces at most were queued beyond what the line had taken (1152 bytes each at 115200).
    QVERIFY2(received.size() - last <= 2 * 1152,
             qPrintable(QString::number(received.size() - last)));
}

void TestSpWork::fileSendRefusals()
{
    launchWorker();
    // Before start() there is no port at all.
    emit driver->spSendFile(dir->filePath(QStringLiteral("any.bin")));
    QTRY_COMPARE_WITH_TIMEOUT(fileEnds.size(), 1, 5000);
    QCOMPARE(fileEnds[0].failure, QStringLiteral("串口未打开"));

    emit driver->spStart(pty->slavePath(), "115200", "8", "1", "None", "None");
    QTRY_COMPARE_WITH_TIMEOUT(results, QList<bool>{true}, 5000);
    emit driver->spSendFile(dir->filePath(QStringLiteral("missing.bin")));
    QTRY_COMPARE_WITH_TIMEOUT(fileEnds.size(), 2, 5000);
    QCOMPARE(fileEnds[1].failure, QStringLiteral("文件无法读取"));
    QCOMPARE(fileEnds[1].sent, qint64(0));
    QCOMPARE(pty->readAvailable(200), QByteArray());
}

void TestSpWork::fileCutShortByHangUpSaysSo()
{
    QByteArray data(4 * 1024 * 1024, 'x');
    const QString path = dir->filePath(QStringLiteral("long.bin"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(data), qint64(data.size()));
    file.close();

    openPort();
    // The device reads a little, then goes away in the middle of the file.
    emit driver->spSendFile(path);
    QTRY_VERIFY_WITH_TIMEOUT(!fileProgress.isEmpty(), 5000);
    QVERIFY(pty->read(64 * 1024).size() >= 64 * 1024);
    pty->hangUp();
    QTRY_COMPARE_WITH_TIMEOUT(losses, 1, 5000);
    QCOMPARE(fileEnds.size(), 1);
    QCOMPARE(fileEnds[0].failure, QStringLiteral("串口已关闭"));
    QVERIFY(fileEnds[0].linkClosed);
    QCOMPARE(fileEnds[0].total, qint64(data.size()));
    QVERIFY(fileEnds[0].sent > 0 && fileEnds[0].sent < data.size());
}

QTEST_GUILESS_MAIN(TestSpWork)
#include "testspwork.moc"
