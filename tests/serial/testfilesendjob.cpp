#include "serial/filesendjob.h"
#include "serial/writeledger.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

using Steps = QList<QPair<char, qint64>>; // 'f' file bytes queued, 'o' other bytes, 'w' written
Q_DECLARE_METATYPE(Steps)

// The pieces of a file send: how much of the file is read when, and which of the bytes the port
// reports written were the file's.
class TestFileSendJob : public QObject
{
    Q_OBJECT
private slots:
    void pieceSizeFollowsTheLine_data();
    void pieceSizeFollowsTheLine();
    void readsOnlyWhatThePortIsReadyFor();
    void unreadableFileIsRefused();
    void onlyRegularFilesAreOpened_data();
    void onlyRegularFilesAreOpened();
    void fileCutShortEndsWithAReason();
    void ledgerTellsFileBytesApart_data();
    void ledgerTellsFileBytesApart();

private:
    QString writeFile(const QByteArray &content);
    QTemporaryDir dir;
};

QString TestFileSendJob::writeFile(const QByteArray &content)
{
    const QString path = dir.filePath(QStringLiteral("data.bin"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return path;
}

void TestFileSendJob::pieceSizeFollowsTheLine_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<qint64>("size");
    QTest::newRow("9600: a tenth of a second") << 9600 << qint64(96);
    QTest::newRow("115200") << 115200 << qint64(1152);
    QTest::newRow("slow lines still get 64") << 300 << qint64(64);
    QTest::newRow("fast lines at most 64 KiB") << 12000000 << qint64(65536);
    QTest::newRow("unknown rate") << 0 << qint64(4096);
}

void TestFileSendJob::pieceSizeFollowsTheLine()
{
    QFETCH(int, baud);
    QFETCH(qint64, size);
    QCOMPARE(FileSendJob::pieceSizeFor(baud), size);
}

void TestFileSendJob::readsOnlyWhatThePortIsReadyFor()
{
    QByteArray content(1000, '\0');
    for (int i = 0; i < content.size(); ++i)
        content[i] = char(i * 7);
    const QString path = writeFile(content);
    QVERIFY(!path.isEmpty());
    FileSendJob job;
    QVERIFY(job.open(path, 9600, nullptr)); // pieces of 96 bytes
    QCOMPARE(job.total(), qint64(1000));

    // A port with a piece's worth still to write gets nothing more: memory stays bounded.
    QCOMPARE(job.nextPiece(96), QByteArray());
    QByteArray queued = job.nextPiece(95);
    QCOMPARE(queued.size(), 96);
    while (!job.allQueued()) {
        const QByteArray piece = job.nextPiece(0);
        QVERIFY(!piece.isEmpty());
        QVERIFY(piece.size() <= 96);
        queued += piece;
    }
    QCOMPARE(queued, content); // the bytes as they are, in order, nothing added
    QCOMPARE(job.nextPiece(0), QByteArray());
    QCOMPARE(job.readFailure(), QString());

    FileSendJob cancelled;
    QVERIFY(cancelled.open(path, 9600, nullptr));
    QCOMPARE(cancelled.nextPiece(0).size(), 96);
    cancelled.cancel();
    QVERIFY(cancelled.allQueued());
    QCOMPARE(cancelled.nextPiece(0), QByteArray());
}

void TestFileSendJob::unreadableFileIsRefused()
{
    FileSendJob job;
    QString failure;
    QVERIFY(!job.open(dir.filePath(QStringLiteral("missing.bin")), 9600, &failure));
    QCOMPARE(failure, QStringLiteral("文件无法读取"));
    // A directory opens on some systems but is no file to read.
    QVERIFY(!job.open(dir.path(), 9600, &failure));
}

void TestFileSendJob::onlyRegularFilesAreOpened_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("directory") << "directory";
#ifdef Q_OS_UNIX
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("link to a FIFO") << "link";
    QTest::newRow("endless device") << "/dev/zero";
    QTest::newRow("socket") << "socket";
#endif
}

// Opening a FIFO for reading waits for a writer; a device or a socket has no end. Each is
// refused by looking at the path, before anything opens it.
void TestFileSendJob::onlyRegularFilesAreOpened()
{
    QFETCH(QString, kind);
    QTemporaryDir here;
    QString path = here.filePath(QStringLiteral("special"));
    if (kind == "directory") {
        QVERIFY(QDir().mkdir(path));
    } else if (kind.startsWith('/')) {
        path = kind;
    }
#ifdef Q_OS_UNIX
    if (kind == "fifo" || kind == "link") {
        const QString fifo = here.filePath(QStringLiteral("fifo"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        if (kind == "link")
            QVERIFY(QFile::link(fifo, path));
        else
            path = fifo;
    } else if (kind == "socket") {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        QVERIFY(size_t(name.size()) < sizeof address.sun_path);
        memcpy(address.sun_path, name.constData(), size_t(name.size()));
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ::close(fd);
    }
    // Should the FIFO be opened after all, a writer comes along, so that the test fails instead
    // of waiting for ever.
    std::atomic<bool> done{false};
    std::thread writer([&] {
        while (!done) {
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    struct Join
    {
        std::atomic<bool> &done;
        std::thread &thread;
        ~Join()
        {
            done = true;
            thread.join();
        }
    } join{done, writer};
#endif
    const QString notRegular = QStringLiteral("不是普通文件，无法发送");
    QCOMPARE(FileSendJob::refusalFor(path), notRegular);
    FileSendJob job;
    QString failure;
    QVERIFY(!job.open(path, 9600, &failure));
    QCOMPARE(failure, notRegular);

    // A regular file beside them is fine.
    QCOMPARE(FileSendJob::refusalFor(writeFile("x")), QString());
}

void TestFileSendJob::fileCutShortEndsWithAReason()
{
    const QString path = writeFile(QByteArray(300, 'x'));
    FileSendJob job;
    QVERIFY(job.open(path, 9600, nullptr));
    QCOMPARE(job.nextPiece(0).size(), 96);
    QVERIFY(QFile::resize(path, 100));
    QCOMPARE(job.nextPiece(0).size(), 4);
    QCOMPARE(job.nextPiece(0), QByteArray());
    QVERIFY(job.allQueued());
    QCOMPARE(job.readFailure(), QStringLiteral("文件在发送中变短了"));
}

void TestFileSendJob::ledgerTellsFileBytesApart_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QList<qint64>>("fromFile"); // what each 'w' step returns
    QTest::addColumn<qint64>("pendingFile");

    QTest::newRow("file alone") << Steps{{'f', 100}, {'w', 60}, {'w', 40}} << QList<qint64>{60, 40}
                                << qint64(0);
    // A typed send queued between two pieces goes out between them and is not the file's.
    QTest::newRow("typed send between pieces")
        << Steps{{'f', 100}, {'o', 10}, {'f', 100}, {'w', 95}, {'w', 10}, {'w', 105}}
        << QList<qint64>{95, 5, 100} << qint64(0);
    QTest::newRow("write spanning all three")
        << Steps{{'o', 5}, {'f', 50}, {'o', 5}, {'w', 60}} << QList<qint64>{50} << qint64(0);
    QTest::newRow("more written than queued is ignored")
        << Steps{{'f', 10}, {'w', 30}, {'f', 10}} << QList<qint64>{10} << qint64(10);
    QTest::newRow("nothing queued") << Steps{{'w', 7}} << QList<qint64>{0} << qint64(0);
}

void TestFileSendJob::ledgerTellsFileBytesApart()
{
    QFETCH(Steps, steps);
    QFETCH(QList<qint64>, fromFile);
    QFETCH(qint64, pendingFile);
    WriteLedger ledger;
    QList<qint64> got;
    for (const auto &step : steps) {
        if (step.first == 'w')
            got << ledger.written(step.second);
        else
            ledger.queued(step.second, step.first == 'f');
    }
    QCOMPARE(got, fromFile);
    QCOMPARE(ledger.pendingFromFile(), pendingFile);
}

QTEST_GUILESS_MAIN(TestFileSendJob)
#include "testfilesendjob.moc"
