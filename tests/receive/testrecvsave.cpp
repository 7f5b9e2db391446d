/*
 * Checks saving to disk: received bytes are written raw from a FrameCache, shown text is written
 * as UTF-8. Each test fills a cache or a string, saves it into its own temporary directory and
 * compares what lands on disk, or checks that the save returns false.
 */
#include "common/frametime.h"
#include "receive/framecache.h"
#include "receive/recvsave.h"

#include <QtTest>

class TestRecvSave : public QObject
{
    Q_OBJECT
private slots:
    void rawSaveHoldsOnlyReceivedBytes();
    void rawSaveHoldsWhatTheCacheStillHas();
    void failedSaveIsReported();
    void shownTextIsUtf8();
};

namespace {
QByteArray fileBytes(const QString &path)
{
    // Opened without QIODevice::Text, so line ends come back as they are stored. The marker keeps
    // a file that cannot be opened from passing for an empty one.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}
} // namespace

void TestRecvSave::rawSaveHoldsOnlyReceivedBytes()
{
    QTemporaryDir dir;
    FrameCache cache;
    // Bytes a text file would change: a zero, CR LF, a lone LF, high bytes, invalid UTF-8.
    cache.append(receivedAt("10:00:00.000", QByteArray("\x00\x01\r\n", 4)));
    cache.append(sentAt("10:00:00.001", QByteArray("PING\r\n")));
    cache.append(receivedAt("10:00:00.002", QByteArray("\xff\xfe\n\xc3", 4)));
    cache.append(Frame{0, Frame::Received, QByteArray("end")});
    const QString path = dir.filePath("raw.bin");
    QVERIFY(saveReceivedBytes(cache, path));
    // The literal is split before "end" because e is a hex digit and would be read into \xc3. The
    // length is 4 + 4 + 3 = 11; the sent PING adds nothing.
    QCOMPARE(fileBytes(path), QByteArray("\x00\x01\r\n\xff\xfe\n\xc3"
                                         "end",
                                         11));

    // Nothing received: an empty file, not an error.
    FrameCache sentOnly;
    sentOnly.append(sentAt("10:00:00.000", QByteArray("x")));
    QVERIFY(saveReceivedBytes(sentOnly, path));
    QCOMPARE(fileBytes(path), QByteArray());
}

void TestRecvSave::rawSaveHoldsWhatTheCacheStillHas()
{
    QTemporaryDir dir;
    const quint64 step = FrameCache::BULK_SIZE_TO_DELETE_IN_RECV_DIS_BACKEND_CACHE;
    FrameCache cache(40000);
    QByteArray all;
    for (int i = 0; i < 80; ++i) {
        // 80 frames of 1000 bytes are twice the limit of 40000, so old ones have to go.
        // Neighbouring frames differ in their letter, so a lost or swapped frame shows.
        const QByteArray frame(1000, char('A' + i % 26));
        cache.append(receivedAt("10:00:00.000", frame));
        all += frame;
    }
    // The cache may run over its limit by up to one deletion step.
    QVERIFY(cache.byteCount() <= 40000 + step);
    const QString path = dir.filePath("raw.bin");
    QVERIFY(saveReceivedBytes(cache, path));
    const QByteArray saved = fileBytes(path);
    QVERIFY(saved.size() < all.size());
    QVERIFY2(all.endsWith(saved), "the newest bytes, in order, without a gap");
}

void TestRecvSave::failedSaveIsReported()
{
    QTemporaryDir dir;
    FrameCache cache;
    cache.append(receivedAt("10:00:00.000", QByteArray("new")));
    QVERIFY(!saveReceivedBytes(cache, dir.filePath("missing/raw.bin")));
    QVERIFY(!saveShownText(QStringLiteral("new"), dir.filePath("missing/shown.txt")));

    // A directory where the file should go: nothing can be written over it.
    QVERIFY(QDir(dir.path()).mkdir("taken"));
    QVERIFY(!saveReceivedBytes(cache, dir.filePath("taken")));
    QVERIFY(QFileInfo(dir.filePath("taken")).isDir());
}

void TestRecvSave::shownTextIsUtf8()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("shown.txt");
    QVERIFY(saveShownText(QStringLiteral("12:00:00.000 收: 温度 25℃\n12:00:01.000 发: ok"), path));
    QByteArray expected = QStringLiteral("12:00:00.000 收: 温度 25℃\n12:00:01.000 发: ok").toUtf8();
#ifdef Q_OS_WIN
    // On Windows the saved text gets CR LF line ends.
    expected.replace("\n", "\r\n");
#endif
    QCOMPARE(fileBytes(path), expected);
}

QTEST_GUILESS_MAIN(TestRecvSave)
#include "testrecvsave.moc"
