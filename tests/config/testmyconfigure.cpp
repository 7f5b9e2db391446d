/*
 * Checks how MyConfigure loads, keeps and saves settings, using real files inside a temporary
 * directory. The usual path is to write a prepared file, construct a store on it, compare its
 * members with the expected ones, save, and then read the raw file or construct a second store,
 * which stands for a restart. QTest builds a fresh directory around each data row, so rows share
 * no files. Cases that need a resource limit or another user's permissions run the store in a
 * forked child, which reports back through its exit status and, in one test, a pipe. Expected
 * debug messages have to be announced before the store is constructed, because loading happens in
 * the constructor.
 */
#include "config/myconfigure.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Everything the store loads, gathered so that one QCOMPARE shows every member on failure.
struct Settings
{
    // These initialisers are plain zero values, not the store's defaults: those come from
    // sectionDefaults() and keyDefaults(). Tests start from a bare Settings when they expect
    // wrong-typed values to read as empty, false or 0.
    PortParams sp;
    bool recvHex = false;
    bool sendHex = false;
    bool autoLine = false;
    bool autoSplitFrame = false;
    QString filterStr;
    float autoSendInterval = 0;
    QStringList history;
    QList<AutoReplyCfg> autoReply;
    QList<MultiSendCfg> multiSend;
    uint32_t splitterInterval = 0;

    // A new member has to be added here, in toString() and in snapshot(), or a difference in it
    // goes unnoticed. The append check, the language and the port flags are not part of the
    // comparison; they have tests of their own. The float is compared exactly, which works because
    // the expected intervals are whole numbers.
    bool operator==(const Settings &o) const
    {
        return sp == o.sp && recvHex == o.recvHex && sendHex == o.sendHex && autoLine == o.autoLine
               && autoSplitFrame == o.autoSplitFrame && filterStr == o.filterStr
               && autoSendInterval == o.autoSendInterval && history == o.history
               && autoReply == o.autoReply && multiSend == o.multiSend
               && splitterInterval == o.splitterInterval;
    }
};

// QTest finds this overload through the argument's namespace, so it has to stay in the same
// namespace as Settings. Without it a failed comparison could not show the values.
char *toString(const Settings &s)
{
    QStringList rules;
    for (const AutoReplyCfg &r : s.autoReply) {
        rules << QStringLiteral("{%1,'%2','%3',%4}")
                     .arg(r.enable)
                     .arg(r.includeStr, r.sendStr)
                     .arg(r.hexSend);
    }
    QStringList rows;
    for (const MultiSendCfg &m : s.multiSend) {
        rows << QStringLiteral("{'%1',%2}").arg(m.str).arg(m.hex);
    }
    // The member calls bind tighter than the plus signs, so each of the three pieces is filled in
    // before they are joined. That is why the markers start again at %1 in each piece.
    const QString text =
        QStringLiteral("\n  sp=[%1|%2|%3|%4|%5|%6]\n  recvHex=%7 sendHex=%8 autoLine=%9")
            .arg(s.sp.comPort, s.sp.baudrate, s.sp.dataBitCount, s.sp.stopBitCount, s.sp.parity,
                 s.sp.hwFlowCtr)
            .arg(s.recvHex)
            .arg(s.sendHex)
            .arg(s.autoLine)
        + QStringLiteral(" autoSplitFrame=%1 filterStr='%2' autoSendInterval=%3")
              .arg(s.autoSplitFrame)
              .arg(s.filterStr)
              .arg(double(s.autoSendInterval))
        + QStringLiteral("\n  history=[%1]\n  autoReply=[%2]\n  multiSend=[%3]\n  interval=%4")
              .arg(s.history.join(QLatin1Char(',')), rules.join(QLatin1Char(',')),
                   rows.join(QLatin1Char(',')))
              .arg(s.splitterInterval);
    // QTest releases the returned text with delete[], so it must be a heap copy such as qstrdup()
    // makes, not a pointer into the temporary byte array.
    return qstrdup(text.toUtf8().constData());
}

// The port parameters go through the spConfig() accessor, the rest is read straight from the
// public members. Use it only while no other thread is changing the store; the concurrency test
// therefore reads through the accessors instead.
Settings snapshot(const MyConfigure &c)
{
    Settings s;
    s.sp = c.spConfig();
    s.recvHex = c.recvHex;
    s.sendHex = c.sendHex;
    s.autoLine = c.autoLine;
    s.autoSplitFrame = c.autoSplitFrame;
    s.filterStr = c.filterStr;
    s.autoSendInterval = c.autoSendInterval;
    s.history = c.history;
    s.autoReply = c.autoReply;
    s.multiSend = c.multiSend;
    s.splitterInterval = c.splitterInterval;
    return s;
}

// What a missing section, an unreadable file or an unparsable file gives.
Settings sectionDefaults()
{
    // recvHex stays false here, although a present "checkOpt" section without that key gives true.
    // The two sets of defaults differ on purpose in these tests and must not be merged.
    Settings s;
    s.sp = {QString(), "115200", "8", "1", "None", "None"};
    s.autoSplitFrame = true;
    s.autoSendInterval = 1000;
    s.splitterInterval = 10;
    return s;
}

// What present "sp" and "checkOpt" sections without any keys give.
Settings keyDefaults()
{
    // Only three values differ from a missing section: a file holding {} loads an interval of 1000
    // with recvHex off, while {"checkOpt": {}} loads an interval of 1 with recvHex on and
    // autoSplitFrame off. The port parameters and the splitter interval are the same in both
    // cases.
    Settings s = sectionDefaults();
    s.recvHex = true;
    s.autoSplitFrame = false;
    s.autoSendInterval = 1;
    return s;
}

AutoReplyCfg rule(bool enable, const QString &includeStr, const QString &sendStr, bool hexSend)
{
    AutoReplyCfg r;
    r.enable = enable;
    r.includeStr = includeStr;
    r.sendStr = sendStr;
    r.hexSend = hexSend;
    return r;
}

MultiSendCfg row(const QString &str, bool hex)
{
    MultiSendCfg m;
    m.str = str;
    m.hex = hex;
    return m;
}

// Derives all six fields from one number, so a mixture of two calls can be recognised.
// portParams(4) gives COM4, 4, d4, s4, p4 and f4. The baud rate is the bare number, which lets the
// concurrency test rebuild the whole expected set from that field alone.
PortParams portParams(int i)
{
    const QString n = QString::number(i);
    return {"COM" + n, n, "d" + n, "s" + n, "p" + n, "f" + n};
}

} // namespace

// QTest keeps data columns as meta-type values, so addColumn and QFETCH need both types declared.
// The macro specialises a Qt template and therefore has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Settings)
Q_DECLARE_METATYPE(MyConfigure::LoadProblem)

class TestMyConfigure : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void loadAppliesDefaultsAndTypeRules_data();
    void loadAppliesDefaultsAndTypeRules();
    void storedIntervalOutOfRangeLoadsDefault_data();
    void storedIntervalOutOfRangeLoadsDefault();
    void fileUntouchedUntilFirstSave_data();
    void fileUntouchedUntilFirstSave();
    void failedOpenNeverWrites();
    void roundTripKeepsEverySection();
    void portFlagsAreOnUnlessStoredOff_data();
    void portFlagsAreOnUnlessStoredOff();
    void appendCheckReadsOnlyItsThreeValues_data();
    void appendCheckReadsOnlyItsThreeValues();
    void unknownKeysSurviveOnlyOutsideRebuiltSections();
    void languageKeyReadsZhEnOrEmpty_data();
    void languageKeyReadsZhEnOrEmpty();
    void addHistoryOrdersTrimsAndDedupes_data();
    void addHistoryOrdersTrimsAndDedupes();
    void addHistoryKeepsNewest100();
    void saveFailingHalfwayKeepsOldFile();
    void unparsableFileIsMovedAsideNotWiped_data();
    void unparsableFileIsMovedAsideNotWiped();
    void unusableFileIsLeftAlone_data();
    void unusableFileIsLeftAlone();
    void readOnlyDirectoryWritesInPlace_data();
    void readOnlyDirectoryWritesInPlace();
    void readOnlyFileIsReadAndTold_data();
    void readOnlyFileIsReadAndTold();
    void filesArePrivate();
    void staleTemporaryFilesAreRemoved();
    void concurrentSavesStayConsistent_data();
    void concurrentSavesStayConsistent();

private:
    // Dereferences dir, so it may be called only between init() and cleanup(). Several tests
    // compare the directory listing with this very file name, so the two have to change together.
    QString cfgPath() const { return dir->filePath(QStringLiteral("duru.cfg")); }
    void writeCfg(const QByteArray &content);
    QByteArray readCfg() const;
    QJsonObject readCfgObject() const;

    QScopedPointer<QTemporaryDir> dir;
};

void TestMyConfigure::init()
{
    // QTest calls init() before each data row, not just once per test function, so a file or
    // backup left by one row cannot influence the next.
    dir.reset(new QTemporaryDir);
    QVERIFY(dir->isValid());
}

void TestMyConfigure::cleanup()
{
    // Deleting the QTemporaryDir also removes the directory with its contents. Tests that take
    // away a folder's write permission have to give it back before this point, or the files in it
    // could not be deleted.
    dir.reset();
}

void TestMyConfigure::writeCfg(const QByteArray &content)
{
    // The file is closed when f goes out of scope, so the content has been flushed by the time the
    // caller constructs a store on it. An existing file is truncated in place and keeps its
    // permissions, which filesArePrivate() relies on.
    QFile f(cfgPath());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(content), content.size());
}

QByteArray TestMyConfigure::readCfg() const
{
    // A file that cannot be opened and an empty file both give an empty array. A test that has to
    // tell them apart must check for existence as well.
    QFile f(cfgPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QJsonObject TestMyConfigure::readCfgObject() const
{
    // Text that does not parse gives an empty object, in which every lookup yields an undefined
    // value. Comparisons against a concrete JSON value then fail instead of passing by accident.
    return QJsonDocument::fromJson(readCfg()).object();
}

void TestMyConfigure::loadAppliesDefaultsAndTypeRules_data()
{
    QTest::addColumn<bool>("createFile");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("debugLine");
    QTest::addColumn<Settings>("expected");

    // Expected when the text does not parse at all. Rows whose text is valid JSON leave the column
    // empty, even if the document is an array or its sections have the wrong type.
    const QString jsonError = QStringLiteral("configure json error!");

    QTest::newRow("first start, no file")
        << false << QByteArray() << jsonError << sectionDefaults();
    QTest::newRow("empty file") << true << QByteArray() << jsonError << sectionDefaults();
    // Cut off after a value: nothing of the readable prefix may be taken over.
    QTest::newRow("broken JSON") << true << QByteArray(R"({"sp": {"comPort": "COM3", )")
                                 << jsonError << sectionDefaults();
    // An array is valid JSON, so no message is expected, but it is not the object the store looks
    // for. The COM3 and 50 inside it must not be picked up.
    QTest::newRow("array instead of object")
        << true << QByteArray(R"([{"sp": {"comPort": "COM3"}, "splitterInterval": 50}])")
        << QString() << sectionDefaults();
    QTest::newRow("every section missing")
        << true << QByteArray("{}") << QString() << sectionDefaults();
    QTest::newRow("keys missing inside present sections")
        << true << QByteArray(R"({"sp": {}, "checkOpt": {}, "history": [], "autoReply": [],
                          "multiSend": []})")
        << QString() << keyDefaults();

    {
        // A section of the wrong type counts as present but empty, so the key defaults apply.
        QTest::newRow("sections of the wrong type")
            << true << QByteArray(R"({"sp": "COM3", "checkOpt": 5, "history": "abc",
                              "autoReply": {"enable": true}, "multiSend": 3,
                              "splitterInterval": "20"})")
            << QString() << [] {
                   // The interval default of 10 applies only when the key is absent. A present key
                   // that is not a number, here the text "20", reads as 0.
                   Settings s = keyDefaults();
                   s.splitterInterval = 0;
                   return s;
               }();
    }
    {
        // Starts from zero values because a key of the wrong type does not fall back to its
        // default: "baudrate": true gives an empty string, not 115200, and "recvHex": "yes" gives
        // false, not true. List entries of the wrong type keep their place as empty entries, so
        // the 5 and the null in the history become two empty strings between a and b.
        Settings s;
        s.history = QStringList{"a", "", "", "b"};
        s.autoReply = {AutoReplyCfg(), rule(false, "", "ok", true)};
        s.multiSend = {MultiSendCfg(), row("AB", false)};
        s.splitterInterval = 0;
        s.autoSendInterval = 1000; // "500" reads as 0, which is out of range
        QTest::newRow("values of the wrong type") << true << QByteArray(R"({
                "sp": {"comPort": 5, "baudrate": true, "dataBitCount": 8, "stopBitCount": null,
                       "parity": [], "hwFlowCtr": {}},
                "checkOpt": {"recvHex": "yes", "sendHex": 1, "autoLine": null,
                             "autoSplitFrame": "true", "filterStr": 7, "autoSendInterval": "500"},
                "history": ["a", 5, null, "b"],
                "autoReply": [7, {"enable": "x", "includeStr": 1, "sendStr": "ok",
                                  "hexSend": true}],
                "multiSend": ["s", {"str": "AB", "hex": 1}],
                "splitterInterval": true})") << QString()
                                                  << s;
    }
    {
        // Both fractions read as 0, but only the send interval is checked against a range
        // afterwards. So 333.5 becomes 0 and then 1000, while the splitter interval of 10.5 stays
        // at 0.
        Settings s = keyDefaults();
        s.sp.comPort = "COM7";
        s.autoSendInterval = 1000; // 333.5 reads as 0, which is out of range
        s.splitterInterval = 0;
        QTest::newRow("numbers with a fraction read as 0")
            << true
            << QByteArray(R"({"sp": {"comPort": "COM7"}, "checkOpt": {"autoSendInterval": 333.5},
                              "splitterInterval": 10.5})")
            << QString() << s;
    }
    {
        // The value is read as a signed number and stored in 32 unsigned bits, so -1 becomes
        // 4294967295. roundTripKeepsEverySection() relies on the same wrap in the other direction.
        Settings s = sectionDefaults();
        s.splitterInterval = 4294967295u;
        QTest::newRow("negative interval wraps unsigned")
            << true << QByteArray(R"({"splitterInterval": -1})") << QString() << s;
    }
    {
        // Each value differs from what its absent key would give, for example recvHex false
        // against true and parity Even against None, so a key that the loader does not read shows
        // up. The empty object in the auto-reply list checks that a rule without keys loads as
        // switched off and empty.
        Settings s;
        s.sp = {"COM3", "9600", "7", "1.5", "Even", "Hardware"};
        s.recvHex = false;
        s.sendHex = true;
        s.autoLine = true;
        s.autoSplitFrame = true;
        s.filterStr = QStringLiteral("过滤");
        s.autoSendInterval = 250;
        s.history = QStringList{"newest", "older"};
        s.autoReply = {rule(true, "OK", "01 02", true), rule(false, "", "", false)};
        s.multiSend = {row("hello", false), row("1F", true)};
        s.splitterInterval = 50;
        QTest::newRow("every key present") << true << QByteArray(R"({
                "sp": {"comPort": "COM3", "baudrate": "9600", "dataBitCount": "7",
                       "stopBitCount": "1.5", "parity": "Even", "hwFlowCtr": "Hardware"},
                "checkOpt": {"recvHex": false, "sendHex": true, "autoLine": true,
                             "autoSplitFrame": true, "filterStr": "过滤", "autoSendInterval": 250},
                "history": ["newest", "older"],
                "autoReply": [{"enable": true, "includeStr": "OK", "sendStr": "01 02",
                               "hexSend": true}, {}],
                "multiSend": [{"str": "hello", "hex": false}, {"str": "1F", "hex": true}],
                "splitterInterval": 50})") << QString()
                                           << s;
    }
}

void TestMyConfigure::loadAppliesDefaultsAndTypeRules()
{
    QFETCH(bool, createFile);
    QFETCH(QByteArray, content);
    QFETCH(QString, debugLine);
    QFETCH(Settings, expected);

    if (createFile) {
        writeCfg(content);
    }
    // ignoreMessage() also makes the test fail if the message never arrives, so these rows check
    // that the store reports the problem. An empty column registers nothing and therefore says
    // nothing about messages.
    if (!debugLine.isEmpty()) {
        QTest::ignoreMessage(QtDebugMsg, debugLine.toUtf8().constData());
    }
    MyConfigure store(cfgPath());
    QCOMPARE(snapshot(store), expected);
    // Also holds for the broken JSON row: the damaged text has been moved to a backup by then and
    // an empty file stands in its place, so saving may go on.
    QVERIFY(store.isWritable());
}

void TestMyConfigure::storedIntervalOutOfRangeLoadsDefault_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<float>("interval");

    // A 0 ms period floods the port through a 0 ms timer.
    QTest::newRow("bug: zero") << QByteArray("0") << 1000.0f;
    QTest::newRow("bug: fraction reads as 0") << QByteArray("0.5") << 1000.0f;
    QTest::newRow("bug: string reads as 0") << QByteArray(R"("500")") << 1000.0f;
    // Values outside the range fall back to 1000 and are not clamped to the nearer limit: -5 does
    // not become 1, and 10001 does not become 10000.
    QTest::newRow("negative") << QByteArray("-5") << 1000.0f;
    QTest::newRow("above 10 s") << QByteArray("10001") << 1000.0f;
    QTest::newRow("huge") << QByteArray("1e12") << 1000.0f;
    // Both ends belong to the accepted range of 1 to 10000, so these two rows pin the comparisons
    // against an off-by-one change.
    QTest::newRow("lowest kept") << QByteArray("1") << 1.0f;
    QTest::newRow("highest kept") << QByteArray("10000") << 10000.0f;
    QTest::newRow("ordinary") << QByteArray("333") << 333.0f;
}

void TestMyConfigure::storedIntervalOutOfRangeLoadsDefault()
{
    QFETCH(QByteArray, value);
    QFETCH(float, interval);
    // The value is spliced in as raw JSON, so a row can supply any token, quotes included. For the
    // first row the file reads {"checkOpt": {"autoSendInterval": 0}}.
    writeCfg(R"({"checkOpt": {"autoSendInterval": )" + value + "}}");
    MyConfigure store(cfgPath());
    QCOMPARE(store.autoSendInterval, interval);
}

void TestMyConfigure::fileUntouchedUntilFirstSave_data()
{
    QTest::addColumn<bool>("createFile");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("debugLine");

    QTest::newRow("first start creates an empty file")
        << false << QByteArray() << QStringLiteral("configure json error!");
    // Nothing in it to keep: no backup is made of a file that holds no settings.
    QTest::newRow("blanks only") << true << QByteArray(" \n\t\n")
                                 << QStringLiteral("configure json error!");
    QTest::newRow("array document") << true << QByteArray("[1, 2]") << QString();
}

void TestMyConfigure::fileUntouchedUntilFirstSave()
{
    QFETCH(bool, createFile);
    QFETCH(QByteArray, content);
    QFETCH(QString, debugLine);

    if (createFile) {
        writeCfg(content);
    }
    if (!debugLine.isEmpty()) {
        QTest::ignoreMessage(QtDebugMsg, debugLine.toUtf8().constData());
    }
    MyConfigure store(cfgPath());
    // Loading creates a file that did not exist but writes nothing into it, and leaves an existing
    // one byte for byte as it was. The existence check is needed because readCfg() returns the
    // same empty array for an absent file.
    QVERIFY(QFile::exists(cfgPath()));
    QCOMPARE(readCfg(), content);

    // The first save replaces the whole file with an object holding only what was saved.
    store.saveSpConfig();
    QVERIFY(store.lastWriteSucceeded());
    // Only the saved section appears. The defaults of the other sections stay in memory, so a
    // later start still treats them as absent, and nothing of a former array document survives.
    QCOMPARE(readCfgObject().keys(), QStringList{"sp"});
    QCOMPARE(readCfgObject().value("sp").toObject().value("baudrate").toString(),
             QStringLiteral("115200"));
}

void TestMyConfigure::failedOpenNeverWrites()
{
    // A directory that does not exist cannot be opened even as root.
    const QString path = dir->filePath(QStringLiteral("missing/duru.cfg"));
    // The text is matched letter for letter against what the store prints, so this spelling has to
    // follow the store's message and not the dictionary.
    QTest::ignoreMessage(QtDebugMsg, "could't open projects json");
    MyConfigure store(path);
    QCOMPARE(snapshot(store), sectionDefaults());
    QVERIFY(!store.isWritable());
    QCOMPARE(store.loadProblem(), MyConfigure::LoadProblem::NotWritable); // the user is told

    // Goes through four different save calls, since each of them has to respect the failed open.
    // None may create the absent directory either.
    store.storeSpConfig(portParams(1));
    store.saveCheckOptConfig();
    store.addHistory("abc");
    store.saveSplitterInterval(50);
    QVERIFY(!store.lastWriteSucceeded());
    QVERIFY(!QFileInfo::exists(dir->filePath(QStringLiteral("missing"))));
    // The in-memory values still serve this run.
    QCOMPARE(store.spConfig(), portParams(1));
    QCOMPARE(store.history, QStringList{"abc"});
}

void TestMyConfigure::roundTripKeepsEverySection()
{
    Settings expected;
    {
        QTest::ignoreMessage(QtDebugMsg, "configure json error!");
        MyConfigure store(cfgPath());
        // None of the port values is a default, so a field that was not saved would come back
        // different. The inner block ends the first store's life before the second one loads the
        // file.
        store.storeSpConfig({"COM12", "921600", "5", "2", "Mark", "Software"});
        store.recvHex = true;
        store.sendHex = true;
        store.autoLine = true;
        store.autoSplitFrame = false;
        // Characters outside ASCII and embedded quotes check that the text is encoded and escaped
        // on saving and restored on loading.
        store.filterStr = QStringLiteral("温度 \"quoted\"");
        store.autoSendInterval = 333.33f;
        store.saveCheckOptConfig();
        store.addHistory(QStringLiteral("第一"));
        store.addHistory("AA BB");
        store.saveAutoReplyConfig(
            {rule(true, "ping", "pong", false), rule(false, "a", "1F", true)});
        store.saveMultiSendConfig({row("x", false), row("", true)});
        store.saveSplitterInterval(4294967295u); // stored as -1, wraps back on load
        QVERIFY(store.lastWriteSucceeded());

        expected = snapshot(store);
        expected.autoSendInterval = 333; // the file keeps whole milliseconds

        // The file is the indented, key-sorted form of the in-memory image.
        QCOMPARE(readCfg(), QJsonDocument(store.rootObjectCopy()).toJson(QJsonDocument::Indented));
        // Looks at the stored number itself: 333.33 is written as 333. If the fraction reached the
        // file, the next load would read it as 0 and fall back to 1000.
        const QJsonObject opt = readCfgObject().value("checkOpt").toObject();
        QCOMPARE(opt.value("autoSendInterval").toDouble(), 333.0);
    }
    MyConfigure reloaded(cfgPath());
    QCOMPARE(snapshot(reloaded), expected);
}

void TestMyConfigure::portFlagsAreOnUnlessStoredOff_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("content"); // %1 stands for the key
    QTest::addColumn<bool>("on");
    // Whether to reconnect and the two modem lines follow the same rule.
    for (const char *key : {"autoReconnect", "dtr", "rts"}) {
        // Putting the key in front keeps the 24 row names distinct, for example "dtr: null" and
        // "rts: null". The content keeps its %1 here, and the test fills in the key. Inside this
        // function the lambda hides the row() helper from above.
        auto row = [key](const char *what, const char *content, bool on) {
            QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(key, what)))
                << QString::fromLatin1(key) << QByteArray(content) << on;
        };
        row("no file content", "", true);
        row("section missing", "{}", true);
        row("key missing", R"({"sp": {"comPort": "COM3"}})", true);
        // Unlike the other flags, a value of the wrong type does not switch it off.
        row("text", R"({"sp": {"%1": "false"}})", true);
        // Only a stored false switches a flag off. The number 0 does not count as false here,
        // whereas a wrong-typed "recvHex" does read as false.
        row("number", R"({"sp": {"%1": 0}})", true);
        row("null", R"({"sp": {"%1": null}})", true);
        row("stored off", R"({"sp": {"%1": false}})", false);
        row("stored on", R"({"sp": {"%1": true}})", true);
    }
}

void TestMyConfigure::portFlagsAreOnUnlessStoredOff()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, content);
    QFETCH(bool, on);
    // Replacing works in place, so it is done on a copy of the column value. Rows without the
    // marker pass through unchanged.
    writeCfg(QByteArray(content).replace("%1", key.toLatin1()));
    if (content.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, "configure json error!");
    const auto flag = [&key](const MyConfigure &c) {
        return key == "dtr" ? c.dtr : key == "rts" ? c.rts : c.autoReconnect;
    };
    MyConfigure store(cfgPath());
    QCOMPARE(flag(store), on);

    // Kept when a port is opened (the worker rebuilds the section), and read back as stored.
    if (key == "autoReconnect")
        store.setAutoReconnect(!on);
    else
        store.setModemLines(key == "dtr" ? !on : store.dtr, key == "rts" ? !on : store.rts);
    // The flag has just been set to the opposite of what was loaded, so simply keeping the old
    // JSON would be noticed. With "dtr": false in the file, dtr is turned on and has to be found
    // as true after the rebuild, although portParams() carries no such flag. An absent key would
    // compare as undefined and fail as well.
    store.storeSpConfig(portParams(4));
    QCOMPARE(readCfgObject().value("sp").toObject().value(key), QJsonValue(!on));
    MyConfigure reloaded(cfgPath());
    QCOMPARE(flag(reloaded), !on);
}

void TestMyConfigure::appendCheckReadsOnlyItsThreeValues_data()
{
    QTest::addColumn<QByteArray>("stored"); // the JSON value of "appendCheck"; empty: no key
    QTest::addColumn<int>("read");
    QTest::newRow("missing") << QByteArray() << 0;
    QTest::newRow("none") << QByteArray("0") << 0;
    QTest::newRow("sum") << QByteArray("1") << 1;
    QTest::newRow("MODBUS") << QByteArray("2") << 2;
    QTest::newRow("next number") << QByteArray("3") << 0;
    QTest::newRow("negative") << QByteArray("-1") << 0;
    // 1.5 is refused and not cut down to 1, and the text "2" is not converted. Anything other than
    // the exact numbers 0, 1 and 2 reads as 0.
    QTest::newRow("fraction") << QByteArray("1.5") << 0;
    QTest::newRow("text") << QByteArray("\"2\"") << 0;
    QTest::newRow("boolean") << QByteArray("true") << 0;
}

void TestMyConfigure::appendCheckReadsOnlyItsThreeValues()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, read);
    // An empty column writes a "checkOpt" section without the key, which checks the key's own
    // default and not that of an absent section.
    writeCfg(stored.isEmpty() ? QByteArray(R"({"checkOpt": {}})")
                              : R"({"checkOpt": {"appendCheck": )" + stored + "}}");
    MyConfigure store(cfgPath());
    QCOMPARE(int(store.appendCheck), read);

    // Survives a save of its section and a restart.
    store.appendCheck = AppendCheck::Crc16Modbus;
    store.saveCheckOptConfig();
    QCOMPARE(readCfgObject().value("checkOpt").toObject().value("appendCheck"), QJsonValue(2));
    QCOMPARE(MyConfigure(cfgPath()).appendCheck, AppendCheck::Crc16Modbus);
}

void TestMyConfigure::unknownKeysSurviveOnlyOutsideRebuiltSections()
{
    writeCfg(R"({"extra": {"kept": [1, 2]}, "sp": {"comPort": "COM3", "extra": "x"}})");
    MyConfigure store(cfgPath());

    // Saving one section replaces only that section in the in-memory image of the file. An unknown
    // key inside "sp" therefore survives this save and disappears only when "sp" itself is rebuilt
    // below.
    store.saveCheckOptConfig();
    QJsonObject root = readCfgObject();
    QCOMPARE(root.value("extra").toObject().value("kept").toArray(), QJsonArray({1, 2}));
    QCOMPARE(root.value("sp").toObject().value("extra").toString(), QStringLiteral("x"));

    // Opening a port rebuilds "sp" from the members alone.
    store.storeSpConfig(portParams(2));
    root = readCfgObject();
    QVERIFY(!root.value("sp").toObject().contains("extra"));
    QCOMPARE(root.value("sp").toObject().value("comPort").toString(), QStringLiteral("COM2"));
    QVERIFY(root.contains("extra"));
    QVERIFY(root.contains("checkOpt"));

    MyConfigure reloaded(cfgPath());
    // The unknown key is part of the image again after a restart, so saves made by the next run
    // keep it too.
    QVERIFY(reloaded.rootObjectCopy().contains("extra"));
}

void TestMyConfigure::languageKeyReadsZhEnOrEmpty_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("language");
    QTest::newRow("missing") << QByteArray(R"({"sp": {}})") << "";
    QTest::newRow("english") << QByteArray(R"({"language": "en"})") << "en";
    QTest::newRow("chinese") << QByteArray(R"({"language": "zh"})") << "zh";
    QTest::newRow("follow the system") << QByteArray(R"({"language": ""})") << "";
    QTest::newRow("unknown language") << QByteArray(R"({"language": "fr"})") << "";
    QTest::newRow("locale name, not a choice") << QByteArray(R"({"language": "en_US"})") << "";
    QTest::newRow("upper case") << QByteArray(R"({"language": "EN"})") << "";
    QTest::newRow("number") << QByteArray(R"({"language": 1})") << "";
    QTest::newRow("inside a section") << QByteArray(R"({"sp": {"language": "en"}})") << "";
}

void TestMyConfigure::languageKeyReadsZhEnOrEmpty()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, language);
    writeCfg(content);
    MyConfigure store(cfgPath());
    QCOMPARE(store.language, language);

    // The program never writes the key, and every save keeps it as the user wrote it.
    const QJsonValue written = readCfgObject().value("language");
    // Saves two sections in turn. For "fr" the member is empty, yet the file must still say "fr",
    // so the member must not be written back. Where the key is absent, both lookups give
    // undefined, which shows that no save adds it.
    store.saveCheckOptConfig();
    store.storeSpConfig(portParams(1));
    QCOMPARE(readCfgObject().value("language"), written);
}

void TestMyConfigure::addHistoryOrdersTrimsAndDedupes_data()
{
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QStringList>("history");

    QTest::newRow("newest first") << QStringList{"abc", "xyz"} << QStringList{"xyz", "abc"};
    QTest::newRow("resend moves to front after trimming")
        << QStringList{"abc", "xyz", " abc "} << QStringList{"abc", "xyz"};
    // Duplicates are found by exact comparison, so texts differing only in case are separate
    // entries.
    QTest::newRow("case-sensitive") << QStringList{"abc", "ABC"} << QStringList{"ABC", "abc"};
    QTest::newRow("tabs and line ends trimmed")
        << QStringList{"\t01 02\r\n", "01 02"} << QStringList{"01 02"};
    // The send button refuses only a box without characters; blanks become an empty entry.
    QTest::newRow("blank text stored empty, once")
        << QStringList{"  ", "a", "\n"} << QStringList{"", "a"};
    // Longer sends are sent and shown, but every save would rewrite them.
    QTest::newRow("64 KiB kept") << QStringList{"a", QString(65536, 'x')}
                                 << QStringList{QString(65536, 'x'), "a"};
    // Trimming comes before measuring: the text sent has 65538 characters, but 65536 remain after
    // the two blanks are removed, which is exactly the limit.
    QTest::newRow("blanks around do not count")
        << QStringList{" " + QString(65536, 'x') + " "} << QStringList{QString(65536, 'x')};
    QTest::newRow("bug: longer not kept")
        << QStringList{"a", QString(65537, 'x')} << QStringList{"a"};
    // This character takes three bytes in UTF-8, so 21846 of them make 65538 bytes, just above
    // 65536, although the character count is far below it.
    QTest::newRow("counted in UTF-8 bytes")
        << QStringList{"a", QString(21846, QChar(0x6e29))} << QStringList{"a"};
}

void TestMyConfigure::addHistoryOrdersTrimsAndDedupes()
{
    QFETCH(QStringList, sent);
    QFETCH(QStringList, history);

    writeCfg("{}");
    MyConfigure store(cfgPath());
    for (const QString &text : sent) {
        store.addHistory(text);
    }
    QCOMPARE(store.history, history);

    // A second store shows that order, trimming and the size limit reached the file too, not just
    // the list in memory.
    MyConfigure reloaded(cfgPath());
    QCOMPARE(reloaded.history, history);
}

void TestMyConfigure::addHistoryKeepsNewest100()
{
    QJsonArray hundred;
    // Counts down because the newest entry comes first: t99 heads the list and t0 ends it. Adding
    // t100 to these hundred entries therefore pushes out t0 and leaves t1 as the last one.
    for (int i = 99; i >= 0; --i) {
        hundred.append(QStringLiteral("t%1").arg(i));
    }
    writeCfg(QJsonDocument(QJsonObject{{"history", hundred}}).toJson());
    MyConfigure store(cfgPath());
    QCOMPARE(store.history.size(), 100);

    store.addHistory("t100");
    QCOMPARE(store.history.size(), 100);
    QCOMPARE(store.history.first(), QStringLiteral("t100"));
    QCOMPARE(store.history.last(), QStringLiteral("t1"));
    QCOMPARE(readCfgObject().value("history").toArray().size(), 100);

    // A resend of a kept entry must not push anything else out.
    store.addHistory("t1");
    // The old copy of t1 has to be removed before the list is cut to length. Cutting first would
    // drop an entry that should stay and leave only 99.
    QCOMPARE(store.history.size(), 100);
    QCOMPARE(store.history.first(), QStringLiteral("t1"));
    QCOMPARE(store.history.last(), QStringLiteral("t2"));
}

void TestMyConfigure::saveFailingHalfwayKeepsOldFile()
{
    {
        QTest::ignoreMessage(QtDebugMsg, "configure json error!");
        MyConfigure store(cfgPath());
        store.storeSpConfig(portParams(3));
        store.addHistory("old");
        QVERIFY(store.lastWriteSucceeded());
    }
    const QByteArray before = readCfg();
    QVERIFY(before.size() > 0);

    // The child may write at most 1 KiB per file, so the 8 KiB it tries to save is cut off
    // mid-write with EFBIG, whatever the user's permissions are.
    // The store itself must ignore SIGXFSZ: with the default action the kernel kills the
    // process at the first byte past the limit.
    const rlim_t limit = 1024;
    const QString longText(8192, QLatin1Char('x'));
    // The limit is set in a child because it applies to a whole process and a lowered hard limit
    // cannot normally be raised again. The parent can then repeat the same save without it.
    const pid_t pid = fork();
    QVERIFY(pid >= 0);
    if (pid == 0) {
        qInstallMessageHandler(nullptr); // keep the test logger of the parent out of the child
        // Signal dispositions are inherited across fork, so an ignored SIGXFSZ from the parent's
        // environment would hide whether the store takes care of the signal itself.
        signal(SIGXFSZ, SIG_DFL);
        const rlimit rl{limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &rl) != 0) {
            _exit(3);
        }
        MyConfigure store(cfgPath());
        store.addHistory(longText);
        // The child ends with 0 when the save was correctly reported as failed, 2 when it was
        // claimed as a success and 3 when the limit could not be set. _exit() skips destructors,
        // which matters here: running them would let the child delete the temporary directory that
        // the parent still uses.
        _exit(store.lastWriteSucceeded() ? 2 : 0);
    }
    int status = 0;
    QCOMPARE(waitpid(pid, &status, 0), pid);
    QVERIFY2(WIFEXITED(status), "the saving child crashed");
    QVERIFY2(WEXITSTATUS(status) != 2, "the failed save was reported as a success");
    QCOMPARE(WEXITSTATUS(status), 0);

    // The old file has to be unchanged to the byte, which rules out truncating it before the new
    // content is complete. The listing includes hidden entries, so a half-written temporary file
    // would be found as well.
    QCOMPARE(readCfg(), before);
    QCOMPARE(QDir(dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"duru.cfg"});

    // Without the limit the same save goes through.
    MyConfigure store(cfgPath());
    store.addHistory(longText);
    QVERIFY(store.lastWriteSucceeded());
    QCOMPARE(MyConfigure(cfgPath()).history.first(), longText);
}

void TestMyConfigure::unparsableFileIsMovedAsideNotWiped_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("stray comma") << QByteArray(
        R"({"history": ["a", "b",], "multiSend": [{"str": "x", "hex": false}]})");
    QTest::newRow("invalid byte in a history entry") << QByteArray("{\"history\": [\"a\xff\"]}");
    QTest::newRow("cut off") << QByteArray(R"({"sp": {"comPort": "COM3", )");
    // The explicit length is needed because the data starts with a zero byte, at which a plain C
    // string would end.
    QTest::newRow("binary garbage") << QByteArray("\x00\x01\x02\xfe", 4);
}

void TestMyConfigure::unparsableFileIsMovedAsideNotWiped()
{
    QFETCH(QByteArray, content);
    writeCfg(content);
    QTest::ignoreMessage(QtDebugMsg, "configure json error!");
    MyConfigure store(cfgPath());
    // This run starts from the defaults, and says where the file went.
    QCOMPARE(snapshot(store), sectionDefaults());
    // The backup lies beside the original and carries the date and time, 8 and 6 digits, in its
    // name. The path under which the settings are loaded and saved stays in use, now with an empty
    // file.
    QCOMPARE(store.loadProblem(), MyConfigure::LoadProblem::MovedAside);
    const QFileInfo backup(store.backupPath());
    QCOMPARE(backup.dir(), QDir(dir->path()));
    QVERIFY2(
        QRegularExpression("^duru\\.cfg\\.bad-\\d{8}-\\d{6}$").match(backup.fileName()).hasMatch(),
        qPrintable(backup.fileName()));
    QCOMPARE(readCfg(), QByteArray());

    store.addHistory("new");
    QVERIFY(store.lastWriteSucceeded());
    QCOMPARE(MyConfigure(cfgPath()).history, QStringList{"new"});
    QFile kept(backup.filePath());
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // The backup must hold the original bytes even after a save has written new settings, as it is
    // the only copy of what the user had.
    QCOMPARE(kept.readAll(), content);

    // A second damaged file in the same second gets a name of its own.
    writeCfg(content + "x");
    QTest::ignoreMessage(QtDebugMsg, "configure json error!");
    MyConfigure again(cfgPath());
    QCOMPARE(again.loadProblem(), MyConfigure::LoadProblem::MovedAside);
    QVERIFY(again.backupPath() != store.backupPath());
    QFile second(again.backupPath());
    QVERIFY(second.open(QIODevice::ReadOnly));
    QCOMPARE(second.readAll(), content + "x");
    QCOMPARE(kept.size(), qint64(content.size()));
}

void TestMyConfigure::unusableFileIsLeftAlone_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<MyConfigure::LoadProblem>("problem");
    // Each of these hung the start (FIFO), read gigabytes (/dev/zero) or took seconds.
    QTest::newRow("bug: FIFO") << "fifo" << MyConfigure::LoadProblem::NotRegularFile;
    QTest::newRow("bug: link to /dev/zero") << "zero" << MyConfigure::LoadProblem::NotRegularFile;
    QTest::newRow("directory") << "dir" << MyConfigure::LoadProblem::NotRegularFile;
    QTest::newRow("bug: over 16 MiB") << "big" << MyConfigure::LoadProblem::TooBig;
}

void TestMyConfigure::unusableFileIsLeftAlone()
{
    QFETCH(QString, kind);
    QFETCH(MyConfigure::LoadProblem, problem);
    const QByteArray path = QFile::encodeName(cfgPath());
    if (kind == "fifo") {
        // Opening a FIFO for reading normally blocks until someone opens it for writing, and
        // nobody does so here. The test can finish only if the store does not wait on it.
        QCOMPARE(mkfifo(path.constData(), 0600), 0);
    } else if (kind == "zero") {
        // The link itself is an ordinary directory entry, but its target is a device that never
        // ends. The file type has to be judged by the target, not by the link.
        QVERIFY(QFile::link("/dev/zero", cfgPath()));
    } else if (kind == "dir") {
        QVERIFY(QDir(dir->path()).mkdir("duru.cfg"));
    } else {
        QFile big(cfgPath());
        QVERIFY(big.open(QIODevice::WriteOnly));
        big.write("{\"history\": [\"");
        // One byte past the limit, the smallest size that must be refused. Reading the size is
        // enough to decide, so the gap behind the short beginning never has to be loaded.
        QVERIFY(big.resize(MyConfigure::MAX_FILE_SIZE + 1)); // sparse, so quick to make
    }
    const QFileInfo before(cfgPath());

    MyConfigure store(cfgPath());
    QCOMPARE(store.loadProblem(), problem);
    QCOMPARE(snapshot(store), sectionDefaults());
    QVERIFY(!store.isWritable());
    // Saves have to be refused for the rest of the run. Otherwise the defaults loaded here would
    // replace something the store never read.
    store.storeSpConfig(portParams(1));
    store.addHistory("abc");
    QVERIFY(!store.lastWriteSucceeded());

    // Untouched, and nothing made beside it.
    const QFileInfo after(cfgPath());
    QCOMPARE(after.isSymLink(), before.isSymLink());
    QCOMPARE(after.isFile(), before.isFile());
    QCOMPARE(after.isDir(), before.isDir());
    if (kind == "big")
        QCOMPARE(after.size(), MyConfigure::MAX_FILE_SIZE + 1);
    // QDir::System is needed to list the FIFO, which QDir leaves out without it.
    QCOMPARE(QDir(dir->path())
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
             QStringList{"duru.cfg"});
}

void TestMyConfigure::readOnlyDirectoryWritesInPlace_data()
{
    QTest::addColumn<bool>("fileWritable");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("saved");
    const QByteArray sound = R"({"history": ["old"]})";
    QTest::newRow("writable file") << true << sound << true;
    QTest::newRow("read-only file") << false << sound << false;
    // It cannot be moved aside there, so no save may replace it.
    QTest::newRow("damaged file") << true << QByteArray(R"({"history": ["old",]})") << false;
}

void TestMyConfigure::readOnlyDirectoryWritesInPlace()
{
    QFETCH(bool, fileWritable);
    QFETCH(QByteArray, content);
    QFETCH(bool, saved);
    // The folder holding the file refuses new files; root ignores permissions, so a child that
    // runs as nobody plays the user (the folder and file then belong to nobody).
    const uid_t nobody = 65534;
    const bool root = geteuid() == 0;
    // QTemporaryDir creates its directory for the owner alone. Other users need the search
    // permission to reach the folder inside it, or the child could not even open the file.
    QCOMPARE(chmod(QFile::encodeName(dir->path()).constData(), 0755), 0);
    const QString folder = dir->filePath("ro");
    QVERIFY(QDir(dir->path()).mkdir("ro"));
    const QString path = folder + "/duru.cfg";
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    const QByteArray folderName = QFile::encodeName(folder);
    const QByteArray fileName = QFile::encodeName(path);
    if (root) {
        QCOMPARE(chown(folderName.constData(), nobody, nobody), 0);
        QCOMPARE(chown(fileName.constData(), nobody, nobody), 0);
    }
    QCOMPARE(chmod(fileName.constData(), fileWritable ? 0600 : 0400), 0);
    // Comes last, since the file could not be created once the folder refuses new entries. The
    // fixed order is folder, file, owner, file mode, folder mode.
    QCOMPARE(chmod(folderName.constData(), 0555), 0);

    const pid_t pid = fork();
    QVERIFY(pid >= 0);
    if (pid == 0) {
        qInstallMessageHandler(nullptr);
        // The group has to be given up before the user: after setuid() the process no longer has
        // the right to change its group. Without root rights this step is skipped and the current
        // user's own permissions already apply.
        if (root && (setgid(nobody) != 0 || setuid(nobody) != 0))
            _exit(3);
        MyConfigure store(path);
        store.addHistory("new");
        _exit(store.lastWriteSucceeded() ? 0 : 2);
    }
    int status = 0;
    QCOMPARE(waitpid(pid, &status, 0), pid);
    // Done before the checks that follow, because a failing one leaves the function at once and
    // the folder would stay locked.
    QCOMPARE(chmod(folderName.constData(), 0755), 0); // so the temporary folder can go
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), saved ? 0 : 2);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray after = file.readAll();
    if (saved) {
        const QJsonObject root = QJsonDocument::fromJson(after).object();
        // The new entry stands before the old one, so the file was read first and then extended,
        // not merely overwritten.
        QCOMPARE(root.value("history").toArray(), QJsonArray({"new", "old"}));
    } else {
        QCOMPARE(after, content);
    }
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"duru.cfg"});
}

void TestMyConfigure::readOnlyFileIsReadAndTold_data()
{
    QTest::addColumn<bool>("folderWritable");
    QTest::addColumn<QByteArray>("content");
    const QByteArray settings = R"({"history": ["old"], "sp": {"baudrate": "9600"}})";
    QTest::newRow("bug: read-only file") << true << settings;
    QTest::newRow("bug: read-only file in a read-only folder") << false << settings;
    // Cannot be moved aside, and need not be: no save of this run replaces it.
    QTest::newRow("read-only damaged file") << true << QByteArray(R"({"history": ["old",]})");
}

// A settings file with mode 0444 was not read at all: the window started with the defaults and
// said nothing. Root writes any file, so a child that runs as nobody plays the user (the folder
// and the file then belong to nobody).
void TestMyConfigure::readOnlyFileIsReadAndTold()
{
    QFETCH(bool, folderWritable);
    QFETCH(QByteArray, content);
    const uid_t nobody = 65534;
    const bool root = geteuid() == 0;
    QCOMPARE(chmod(QFile::encodeName(dir->path()).constData(), 0755), 0);
    QVERIFY(QDir(dir->path()).mkdir("user"));
    const QString folder = dir->filePath("user");
    const QString path = folder + "/duru.cfg";
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    const QByteArray folderName = QFile::encodeName(folder);
    const QByteArray fileName = QFile::encodeName(path);
    if (root) {
        QCOMPARE(chown(folderName.constData(), nobody, nobody), 0);
        QCOMPARE(chown(fileName.constData(), nobody, nobody), 0);
    }
    QCOMPARE(chmod(fileName.constData(), 0444), 0);
    // Write permission on a folder is enough to rename another file over a 0444 one. The row with
    // a writable folder therefore checks that the store respects the file's own mode and does not
    // replace it that way.
    QCOMPARE(chmod(folderName.constData(), folderWritable ? 0755 : 0555), 0);

    // The child reports what it read and whether anything was saved.
    int report[2];
    QCOMPARE(pipe(report), 0);
    const pid_t pid = fork();
    QVERIFY(pid >= 0);
    if (pid == 0) {
        qInstallMessageHandler(nullptr);
        ::close(report[0]);
        if (root && (setgid(nobody) != 0 || setuid(nobody) != 0))
            _exit(3);
        // Checked only after the change of user, as this user's access is what counts. Status 4
        // makes the parent skip the test, since the directories above the temporary one may be
        // closed to nobody.
        if (::access(fileName.constData(), R_OK) != 0)
            _exit(4); // the temporary folder is out of nobody's reach
        MyConfigure store(path);
        // Taken before addHistory(), so the report tells what loading decided and not what a
        // failed save changed.
        const bool writable = store.isWritable();
        store.addHistory("new");
        const QJsonObject seen{{"problem", int(store.loadProblem())},
                               {"history", QJsonArray::fromStringList(store.history)},
                               {"baudrate", store.spConfig().baudrate},
                               {"writable", writable},
                               {"saved", store.lastWriteSucceeded()}};
        const QByteArray text = QJsonDocument(seen).toJson(QJsonDocument::Compact);
        _exit(::write(report[1], text.constData(), size_t(text.size())) == text.size() ? 0 : 5);
    }
    ::close(report[1]);
    // The parent has closed its copy of the write end, so readAll() meets the end of the data when
    // the child exits. With that copy open it would wait forever. Reading comes before waitpid(),
    // so the child cannot get stuck on a full pipe either.
    QFile reportFile;
    QVERIFY(reportFile.open(report[0], QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    const QJsonObject seen = QJsonDocument::fromJson(reportFile.readAll()).object();
    int status = 0;
    QCOMPARE(waitpid(pid, &status, 0), pid);
    QCOMPARE(chmod(folderName.constData(), 0755), 0); // so the temporary folder can go
    QVERIFY(WIFEXITED(status));
    if (WEXITSTATUS(status) == 4)
        QSKIP("the temporary folder cannot be reached as nobody");
    QCOMPARE(WEXITSTATUS(status), 0);

    // The same problem is expected for all three rows. The damaged file is reported as not
    // writable and not as moved aside, because it stays where it is.
    QCOMPARE(seen.value("problem").toInt(), int(MyConfigure::LoadProblem::NotWritable));
    QCOMPARE(seen.value("writable").toBool(), false);
    QCOMPARE(seen.value("saved").toBool(), false);
    // The stray comma marks the damaged row. There nothing could be loaded, so the history holds
    // only "new" and the baud rate is the default 115200; the other rows show "old" and 9600 from
    // the file.
    const bool sound = !content.contains(",]");
    // What could be read was read; the new history entry lives in this run only.
    QCOMPARE(seen.value("history").toArray(),
             sound ? QJsonArray({"new", "old"}) : QJsonArray({"new"}));
    QCOMPARE(seen.value("baudrate").toString(), QString(sound ? "9600" : "115200"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), content);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"duru.cfg"});
}

void TestMyConfigure::filesArePrivate()
{
    // Keeps only the permission bits, without the file type. A path that cannot be examined gives
    // -1, which equals none of the expected modes.
    auto mode = [](const QString &path) {
        struct stat st;
        return stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    };
    // Under this mask a file created with the usual 0666 would end up as 0644, so a result of 0600
    // shows that the store asks for it itself.
    const mode_t oldMask = umask(022); // what most desktops use: new files readable by all
    QTest::ignoreMessage(QtDebugMsg, "configure json error!");
    MyConfigure store(cfgPath());
    QCOMPARE(mode(cfgPath()), 0600);
    store.addHistory("secret");
    QCOMPARE(mode(cfgPath()), 0600);

    // Removed while the program runs, made again by the next save, private again.
    QVERIFY(QFile::remove(cfgPath()));
    store.addHistory("password");
    QCOMPARE(mode(cfgPath()), 0600);

    // A file moved aside is replaced by a private empty one.
    writeCfg("{,");
    // The damaged file is made readable by others first, so that two modes can be told apart: the
    // backup keeps 0644 as it was merely renamed, while the empty file put in its place gets 0600.
    QCOMPARE(chmod(QFile::encodeName(cfgPath()).constData(), 0644), 0);
    QTest::ignoreMessage(QtDebugMsg, "configure json error!");
    MyConfigure damaged(cfgPath());
    QCOMPARE(mode(cfgPath()), 0600);
    QCOMPARE(mode(damaged.backupPath()), 0644);

    // Permissions a user gave the file on purpose are kept.
    QCOMPARE(chmod(QFile::encodeName(cfgPath()).constData(), 0640), 0);
    damaged.addHistory("x");
    QCOMPARE(mode(cfgPath()), 0640);
    // The mask belongs to the whole process, so tests that run later would otherwise create their
    // files under it.
    umask(oldMask);
}

void TestMyConfigure::staleTemporaryFilesAreRemoved()
{
    writeCfg(R"({"history": ["kept"]})");
    // What a save killed before its rename leaves where the temporary file has a name (Windows,
    // file systems without unnamed files): the settings file's name and six random letters.
    const QStringList stale{"duru.cfg.AbCdEf", "duru.cfg.qWeRtY", "duru.cfg.kQzTbW"};
    // Names that only look alike are someone else's, copies a person made above all.
    const QStringList others{"duru.cfg.bad-20240101-000000",
                             "duru.cfg.backup",
                             "duru.cfg.BACKUP",
                             "duru.cfg.Backup",
                             "duru.cfg.abcde",
                             "duru.cfg.abcdefg",
                             "duru.cfg.ab12Cd",
                             "other.cfg.AbCdEf",
                             "duru.cfgxAbCdEf"};
    // Length alone does not decide: backup, BACKUP and Backup have six letters too but are written
    // the way a person would, in contrast to the mixed case of AbCdEf. Five or seven letters,
    // digits, another base name or a different separator also keep a file from being removed.
    for (const QString &name : stale + others) {
        QFile f(dir->filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // All these files get the same cut-off content, so only the name can make the difference.
        f.write("{\"hist");
    }
    MyConfigure store(cfgPath());
    QCOMPARE(store.history, QStringList{"kept"});
    QStringList expected = others;
    expected << "duru.cfg";
    expected.sort();
    QStringList left = QDir(dir->path()).entryList(QDir::Files | QDir::Hidden);
    // Both lists are sorted by the same method, as the order in which QDir returns names may treat
    // upper and lower case differently.
    left.sort();
    QCOMPARE(left, expected);
}

void TestMyConfigure::concurrentSavesStayConsistent_data()
{
    QTest::addColumn<bool>("writable");
    QTest::addColumn<int>("rounds");

    QTest::newRow("saves written to the file") << true << 200;
    // Without file I/O between them the two threads collide thousands of times, which is what
    // exposes a missing lock around the members and the in-memory image.
    QTest::newRow("unopenable location, memory only") << false << 20000;
}

void TestMyConfigure::concurrentSavesStayConsistent()
{
    QFETCH(bool, writable);
    QFETCH(int, rounds);

    QString path = dir->filePath(QStringLiteral("missing/duru.cfg"));
    if (writable) {
        path = cfgPath();
        writeCfg("{}");
    } else {
        QTest::ignoreMessage(QtDebugMsg, "could't open projects json");
    }
    MyConfigure store(path);

    // The worker thread stores port parameters the way it does at every open.
    QScopedPointer<QThread> worker(QThread::create([&store, rounds] {
        // The worker only ever stores port parameters. All other members belong to the main
        // thread, so what the two share is the port parameters, the in-memory image and the file.
        for (int i = 0; i < rounds; ++i) {
            store.storeSpConfig(portParams(i));
        }
    }));
    worker->start();

    // Meanwhile the GUI thread saves its own sections and reads the port members back.
    int tornReads = 0;
    for (int i = 0; i < rounds; ++i) {
        store.recvHex = (i % 2) != 0;
        store.autoSendInterval = float(i);
        store.saveCheckOptConfig();
        store.addHistory(QStringLiteral("h%1").arg(i));
        const PortParams p = store.spConfig();
        // Rebuilds the expected set from the baud rate: COM7 together with 8 would be a mixture of
        // two stores and counts as torn. An empty port name means that the worker has not stored
        // anything yet.
        if (!p.comPort.isEmpty() && !(p == portParams(p.baudrate.toInt()))) {
            ++tornReads;
        }
        const QJsonObject sp = store.rootObjectCopy().value("sp").toObject();
        const QString baud = sp.value("baudrate").toString();
        // The same check on the image of the file, which could be torn even when the members are
        // not. Only this thread touches the counter, so it needs no protection.
        if (!sp.isEmpty() && sp.value("comPort").toString() != "COM" + baud) {
            ++tornReads;
        }
    }
    // The worker has to be finished before the final values are compared. The wait is limited to
    // two minutes, so a deadlock shows as a failure instead of a hang.
    QVERIFY(worker->wait(120000));
    QCOMPARE(tornReads, 0);
    QCOMPARE(store.spConfig(), portParams(rounds - 1));
    QCOMPARE(store.history.first(), QStringLiteral("h%1").arg(rounds - 1));
    // In the memory-only row no write can succeed, so nothing further can be compared with a file.
    if (!writable) {
        return;
    }

    // Whichever thread wrote last, it wrote the newest values of both sections.
    QVERIFY(store.lastWriteSucceeded());
    QCOMPARE(readCfgObject(), store.rootObjectCopy());
    MyConfigure reloaded(cfgPath());
    QCOMPARE(reloaded.spConfig(), portParams(rounds - 1));
    // The last value is 199, inside the accepted range of 1 to 10000, so it survives loading. With
    // more than 10001 rounds in the file row, the reloaded store would give 1000 here instead.
    QCOMPARE(reloaded.autoSendInterval, float(rounds - 1));
    // 200 different entries were added, of which the newest 100 remain.
    QCOMPARE(reloaded.history.size(), 100);
    QCOMPARE(reloaded.history.first(), QStringLiteral("h%1").arg(rounds - 1));
}

// Provides a main() with a QCoreApplication, so the tests run without a display. The generated moc
// code is included at the end because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_GUILESS_MAIN(TestMyConfigure)
#include "testmyconfigure.moc"
