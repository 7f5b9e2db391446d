#include "app/debugoutput.h"

#include <QtTest>

#include <thread>
#include <unistd.h>

// Debug lines of the application's thread wait for its event loop to go idle and then leave in
// one write; everything else leaves at once, and the order of the lines is always kept.
class TestDebugOutput : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void linesOfThisThreadWaitForTheLoopToGoIdle();
    void warningsGoAtOnceAfterWhatWasCollected();
    void otherThreadsWriteAtOnceAfterWhatWasCollected();
    void aLongCollectionIsWrittenBeforeTheLoopIdles();

private:
    QByteArray written();
    void runLoopUntilIdle();

    QTemporaryFile capture;
    int savedStderr = -1;
    qint64 readFrom = 0;
};

void TestDebugOutput::initTestCase()
{
    QVERIFY(capture.open());
    std::fflush(stderr);
    savedStderr = dup(STDERR_FILENO);
    QVERIFY(dup2(capture.handle(), STDERR_FILENO) >= 0);
    installBatchedDebugOutput();
}

void TestDebugOutput::cleanupTestCase()
{
    flushBatchedDebugOutput();
    qInstallMessageHandler(nullptr);
    dup2(savedStderr, STDERR_FILENO);
    close(savedStderr);
}

void TestDebugOutput::init()
{
    flushBatchedDebugOutput();
    readFrom = QFileInfo(capture.fileName()).size();
}

QByteArray TestDebugOutput::written()
{
    QFile file(capture.fileName());
    if (!file.open(QIODevice::ReadOnly))
        return "(unreadable)";
    file.seek(readFrom);
    return file.readAll();
}

void TestDebugOutput::runLoopUntilIdle()
{
    // A loop that has to wait for its timer: it goes idle before the timer fires.
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
}

void TestDebugOutput::linesOfThisThreadWaitForTheLoopToGoIdle()
{
    qDebug("one");
    qDebug() << "two" << 2;
    QCOMPARE(written(), QByteArray());
    runLoopUntilIdle();
    QCOMPARE(written(), QByteArray("one\ntwo 2\n"));
}

void TestDebugOutput::warningsGoAtOnceAfterWhatWasCollected()
{
    qDebug("three");
    qWarning("four");
    QCOMPARE(written(), QByteArray("three\nfour\n"));
}

void TestDebugOutput::otherThreadsWriteAtOnceAfterWhatWasCollected()
{
    qDebug("five");
    std::thread other([] { qDebug("six"); });
    other.join();
    QCOMPARE(written(), QByteArray("five\nsix\n"));
}

void TestDebugOutput::aLongCollectionIsWrittenBeforeTheLoopIdles()
{
    // A flood that never lets the loop idle must not pile up without end.
    const QByteArray line(99, 'x');
    for (int i = 0; i < 2000; ++i)
        qDebug("%s", line.constData());
    const QByteArray early = written();
    QVERIFY(early.size() >= 64 * 1024);
    runLoopUntilIdle();
    QCOMPARE(written(), (line + '\n').repeated(2000));
}

QTEST_GUILESS_MAIN(TestDebugOutput)
#include "testdebugoutput.moc"
