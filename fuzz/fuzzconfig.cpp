// The settings file: whatever is on disk, loading never fails, an unreadable file is kept aside
// byte for byte, and what one run saves the next run reads back unchanged.

#include "fuzzcheck.h"

#include "config/myconfigure.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

void dropDebugLines(QtMsgType, const QMessageLogContext &, const QString &) {}

struct Snapshot
{
    PortParams sp;
    bool autoReconnect;
    bool recvHex, sendHex, autoLine, autoSplitFrame;
    QString filterStr;
    float autoSendInterval;
    QStringList history;
    QList<AutoReplyCfg> autoReply;
    QList<MultiSendCfg> multiSend;
    uint32_t splitterInterval;

    bool operator==(const Snapshot &o) const
    {
        return sp == o.sp && autoReconnect == o.autoReconnect && recvHex == o.recvHex
               && sendHex == o.sendHex && autoLine == o.autoLine
               && autoSplitFrame == o.autoSplitFrame && filterStr == o.filterStr
               && autoSendInterval == o.autoSendInterval && history == o.history
               && autoReply == o.autoReply && multiSend == o.multiSend
               && splitterInterval == o.splitterInterval;
    }
};

Snapshot snapshot(const MyConfigure &c)
{
    return {c.spConfig(), c.autoReconnect,  c.recvHex,   c.sendHex,
            c.autoLine,   c.autoSplitFrame, c.filterStr, c.autoSendInterval,
            c.history,    c.autoReply,      c.multiSend, c.splitterInterval};
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Qt 5.15's JSON reader leaks the first value of a key that appears twice in one object when
// that value is an object or an array ({"a": [1], "a": [2]} loses the [1]). The leak is inside
// Qt and small, so it is left out of the leak report; telling it apart needs the whole call
// stack, which the fast unwinder cannot walk through Qt's frames.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:QJsonDocument::fromJson\n";
}

extern "C" const char *__asan_default_options()
{
    return "fast_unwind_on_malloc=0:malloc_context_size=16";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QtMessageHandler installed = qInstallMessageHandler(dropDebugLines);
    Q_UNUSED(installed)
    // Every save ends in a sync to disk; in memory that costs nothing, on a disk it allows a
    // handful of inputs a second.
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/zintar-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/zintar-fuzz-XXXXXX"));
    FUZZ_CHECK(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("duru.cfg"));
    const QByteArray content(reinterpret_cast<const char *>(data), int(size));
    {
        QFile f(path);
        FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(f.write(content) == content.size());
    }

    {
        MyConfigure first(path);
        FUZZ_CHECK(first.isWritable());
        if (first.loadProblem() == MyConfigure::LoadProblem::MovedAside) {
            FUZZ_CHECK(readFile(first.backupPath()) == content);
            FUZZ_CHECK(readFile(path).isEmpty());
            QFile::remove(first.backupPath());
        } else {
            FUZZ_CHECK(first.loadProblem() == MyConfigure::LoadProblem::None);
        }
        const Snapshot loaded = snapshot(first);

        // Every section written back as loaded, then read by a new run.
        first.saveSpConfig();
        first.saveCheckOptConfig();
        first.saveMultiSendConfig(first.multiSend);
        first.saveAutoReplyConfig(first.autoReply);
        first.saveSplitterInterval(first.splitterInterval);
        FUZZ_CHECK(first.lastWriteSucceeded());
        MyConfigure second(path);
        FUZZ_CHECK(second.loadProblem() == MyConfigure::LoadProblem::None);
        FUZZ_CHECK(snapshot(second) == loaded);

        // The same again through a send, which rewrites the history.
        second.addHistory(QStringLiteral("fuzz"));
        FUZZ_CHECK(second.lastWriteSucceeded());
        const Snapshot sent = snapshot(second);
        MyConfigure third(path);
        FUZZ_CHECK(third.loadProblem() == MyConfigure::LoadProblem::None);
        FUZZ_CHECK(snapshot(third) == sent);
    }
    // Nothing else may be left behind: no temporary file, no second backup.
    FUZZ_CHECK(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
               == QStringList{QStringLiteral("duru.cfg")});
    return 0;
}
