#include "config/myconfigure.h"

#include "base/uilanguage.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSaveFile>
#include <QtDebug>

#ifdef Q_OS_UNIX
#include <csignal>
#endif

namespace {

// The type rules of the file: a present value of the wrong JSON type reads as false, "" or 0
// (QJsonValue's own conversions do exactly that, and toInt() also gives 0 for a fraction);
// only a missing key takes the caller's fallback.
QString stringOr(const QJsonObject &obj, const QString &key, const QString &fallback)
{
    return obj.contains(key) ? obj.value(key).toString() : fallback;
}

bool boolOr(const QJsonObject &obj, const QString &key, bool fallback)
{
    return obj.contains(key) ? obj.value(key).toBool() : fallback;
}

int intOr(const QJsonObject &obj, const QString &key, int fallback)
{
    return obj.contains(key) ? obj.value(key).toInt() : fallback;
}

} // namespace

MyConfigure::MyConfigure(const QString &filePath, QObject *parent) : QObject(parent), path(filePath)
{
#ifdef Q_OS_UNIX
    // A write past the process's file-size limit must fail with EFBIG like any other write
    // error, and leave the old file in place, instead of killing the program.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    resetAllDefaults();
    loadConfig();
}

void MyConfigure::resetSpDefaults()
{
    comPort.clear();
    baudrate = QStringLiteral("115200");
    hwFlowCtr = QStringLiteral("None");
    dataBitCount = QStringLiteral("8");
    stopBitCount = QStringLiteral("1");
    parity = QStringLiteral("None");
    autoReconnect = true;
    dtr = true;
    rts = true;
}

void MyConfigure::resetCheckOptDefaults()
{
    recvHex = false;
    sendHex = false;
    autoLine = false;
    autoSplitFrame = true;
    filterStr.clear();
    autoSendInterval = 1000;
    appendCheck = AppendCheck::None;
    zmodemAutoStart = true;
}

void MyConfigure::resetAllDefaults()
{
    resetSpDefaults();
    resetCheckOptDefaults();
    history.clear();
    netPorts.clear();
    scripts.clear();
    autoReply.clear();
    multiSend.clear();
    splitterInterval = 10;
    language.clear();
    ansiColor = true;
    highlightRules.clear();
}

void MyConfigure::loadConfig()
{
    QMutexLocker locker(&mutex);

    removeStaleTemporaryFiles();
    if (!readableFileChecked()) {
        // Left exactly as it is: no read, no move, and no save of this run may replace it.
        fileUsable = false;
        resetAllDefaults();
        return;
    }

    // Opening read-write (creating the file) is the test of whether this location can hold the
    // settings at all; the handle is not kept, since every save replaces the file whole.
    const bool existed = QFileInfo::exists(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        qDebug("could't open projects json");
        // A file made read-only, or a folder that takes no new file: what the file holds is
        // still this user's settings, so it is read, but nothing of this run may replace it,
        // and the user is told.
        fileUsable = false;
        problem = LoadProblem::NotWritable;
        if (!existed || !file.open(QIODevice::ReadOnly)) {
            resetAllDefaults();
            return;
        }
    } else {
        fileUsable = true;
    }
    if (fileUsable && !existed) {
        // The settings come to hold everything ever typed into the send box, passwords too.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // Read in a buffer sized by the file, not by the limit; a file that grew since it was
    // checked is read on, but never past the limit.
    QByteArray content = file.read(qMin(file.size(), MAX_FILE_SIZE) + 1);
    while (content.size() <= MAX_FILE_SIZE && !file.atEnd()) {
        const QByteArray more =
            file.read(qMin<qint64>(64 * 1024, MAX_FILE_SIZE + 1 - content.size()));
        if (more.isEmpty())
            break;
        content += more;
    }
    file.close();
    if (content.size() > MAX_FILE_SIZE) {
        qDebug("configure file too big");
        problem = LoadProblem::TooBig;
        fileUsable = false;
        resetAllDefaults();
        return;
    }

    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(content, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        // An empty file (the first start) lands here too; it stays as it is until the first save.
        qDebug("configure json error!");
        resetAllDefaults();
        // Anything else holds the user's rows, rules and history, perhaps damaged by one stray
        // byte: the first save must not wipe it. (A file this run cannot write is safe anyway.)
        if (fileUsable && !content.trimmed().isEmpty())
            moveUnparsableFileAside();
        return;
    }
    rootObject = doc.object(); // an array document gives an empty object: all defaults

    if (rootObject.contains(QLatin1String("sp"))) {
        readSpSection(rootObject.value(QLatin1String("sp")).toObject());
    } else {
        resetSpDefaults();
    }
    if (rootObject.contains(QLatin1String("checkOpt"))) {
        readCheckOptSection(rootObject.value(QLatin1String("checkOpt")).toObject());
    } else {
        resetCheckOptDefaults();
    }

    history.clear();
    for (const QJsonValue v : rootObject.value(QLatin1String("history")).toArray()) {
        history.append(v.toString());
    }

    // An element that is no string, or an empty one, names no connection and is left out.
    netPorts.clear();
    for (const QJsonValue v : rootObject.value(QLatin1String("netPorts")).toArray()) {
        if (!v.toString().isEmpty())
            netPorts.append(v.toString());
    }

    // A hand-edited list is held to the same bounds as one the program wrote; what is not a
    // script (a wrong type reads as the empty text) is left out.
    scripts.clear();
    for (const QJsonValue v : rootObject.value(QLatin1String("scripts")).toArray()) {
        const QString source = v.toString();
        if (fitsScripts(source) && !scripts.contains(source) && scripts.size() < MAX_SCRIPTS)
            scripts.append(source);
    }

    autoReply.clear();
    for (const QJsonValue v : rootObject.value(QLatin1String("autoReply")).toArray()) {
        const QJsonObject o = v.toObject();
        AutoReplyCfg rule;
        rule.enable = boolOr(o, QStringLiteral("enable"), false);
        rule.hexSend = boolOr(o, QStringLiteral("hexSend"), false);
        rule.sendStr = stringOr(o, QStringLiteral("sendStr"), QString());
        rule.includeStr = stringOr(o, QStringLiteral("includeStr"), QString());
        autoReply.append(rule);
    }

    multiSend.clear();
    for (const QJsonValue v : rootObject.value(QLatin1String("multiSend")).toArray()) {
        const QJsonObject o = v.toObject();
        MultiSendCfg row;
        row.hex = boolOr(o, QStringLiteral("hex"), false);
        row.str = stringOr(o, QStringLiteral("str"), QString());
        multiSend.append(row);
    }

    // Read signed and kept unsigned, so a hand-written -1 becomes 4294967295. No range check:
    // the 5 to 100 limit belongs to the settings form where the user types the value.
    splitterInterval =
        static_cast<uint32_t>(intOr(rootObject, QStringLiteral("splitterInterval"), 10));

    // Kept in the file as it is (the whole image is written back); only read here.
    language = languageSetting(rootObject.value(QLatin1String("language")).toString());

    ansiColor = boolOr(rootObject, QStringLiteral("ansiColor"), true);
    highlightRules.clear();
    for (const QJsonValue v : rootObject.value(QLatin1String("highlightRules")).toArray()) {
        if (highlightRules.size() == MAX_HIGHLIGHT_RULES)
            break;
        const QJsonObject o = v.toObject();
        HighlightRuleCfg rule;
        rule.pattern = stringOr(o, QStringLiteral("pattern"), QString());
        rule.color = stringOr(o, QStringLiteral("color"), QString());
        rule.wholeLine = boolOr(o, QStringLiteral("wholeLine"), false);
        rule.caseSensitive = boolOr(o, QStringLiteral("caseSensitive"), false);
        highlightRules.append(rule);
    }
}

bool MyConfigure::readableFileChecked()
{
    const QFileInfo info(path); // follows links: a link to /dev/zero is a device
    if (!info.exists())
        return true;
    if (!info.isFile()) {
        // Opening a FIFO for reading waits for a writer, a device may never end.
        qDebug("configure file is not a regular file");
        problem = LoadProblem::NotRegularFile;
        return false;
    }
    if (info.size() > MAX_FILE_SIZE) {
        qDebug("configure file too big");
        problem = LoadProblem::TooBig;
        return false;
    }
    return true;
}

void MyConfigure::moveUnparsableFileAside()
{
    const QString stem = path + QStringLiteral(".bad-")
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = stem;
    // QFile::rename never replaces an existing file, so an earlier backup stays as it is.
    for (int n = 2; !QFile::rename(path, target); ++n) {
        if (!QFileInfo::exists(target) || n > 99) {
            qDebug("configure file could not be moved aside");
            problem = LoadProblem::UnparsableKept;
            fileUsable = false;
            return;
        }
        target = stem + QLatin1Char('-') + QString::number(n);
    }
    qDebug("configure file moved aside to %s", qUtf8Printable(target));
    problem = LoadProblem::MovedAside;
    backup = target;
    // Where it was, an empty file starts over, private like every new settings file.
    QFile fresh(path);
    if (fresh.open(QIODevice::ReadWrite))
        fresh.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void MyConfigure::removeStaleTemporaryFiles() const
{
    // A save killed between creating its temporary file and renaming it leaves the file behind
    // for good, where the system cannot make it nameless (Windows among others). It is named
    // after the settings file and six random letters of either case ("duru.cfg.kQzTbW"); a name a
    // person gives a copy is a word in one case or capitalised (backup, BACKUP, Backup), and such
    // a file is never touched.
    static const QRegularExpression randomLetters(QStringLiteral("\\A[A-Za-z]{6}\\z"));
    static const QRegularExpression word(
        QStringLiteral("\\A(?:[a-z]{6}|[A-Z]{6}|[A-Z][a-z]{5})\\z"));
    const QFileInfo info(path);
    const QString prefix = info.fileName() + QLatin1Char('.');
    const QFileInfoList candidates =
        info.dir().entryInfoList({prefix + QStringLiteral("??????")},
                                 QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo &candidate : candidates) {
        const QString suffix = candidate.fileName().mid(prefix.size());
        if (candidate.fileName().startsWith(prefix) && randomLetters.match(suffix).hasMatch()
            && !word.match(suffix).hasMatch())
            QFile::remove(candidate.filePath());
    }
}

void MyConfigure::readSpSection(const QJsonObject &sp)
{
    // A key missing inside "sp" falls back to the same values as a missing section.
    resetSpDefaults();
    comPort = stringOr(sp, QStringLiteral("comPort"), comPort);
    baudrate = stringOr(sp, QStringLiteral("baudrate"), baudrate);
    dataBitCount = stringOr(sp, QStringLiteral("dataBitCount"), dataBitCount);
    stopBitCount = stringOr(sp, QStringLiteral("stopBitCount"), stopBitCount);
    parity = stringOr(sp, QStringLiteral("parity"), parity);
    hwFlowCtr = stringOr(sp, QStringLiteral("hwFlowCtr"), hwFlowCtr);
    // Unlike the other flags, anything but a boolean leaves it on: losing the device is common,
    // and a damaged value should not quietly take the reconnect away.
    autoReconnect = sp.value(QLatin1String("autoReconnect")).toBool(true);
    // Both lines are asserted unless stored off, which is what opening a port always did.
    dtr = sp.value(QLatin1String("dtr")).toBool(true);
    rts = sp.value(QLatin1String("rts")).toBool(true);
}

void MyConfigure::readCheckOptSection(const QJsonObject &opt)
{
    // These fallbacks for a key missing inside a present "checkOpt" deliberately differ from
    // resetCheckOptDefaults() in recvHex, autoSplitFrame and autoSendInterval: such a file starts
    // with hexadecimal display on, frame display off and a 1 ms period, and existing files rely
    // on starting that way.
    recvHex = boolOr(opt, QStringLiteral("recvHex"), true);
    sendHex = boolOr(opt, QStringLiteral("sendHex"), false);
    autoLine = boolOr(opt, QStringLiteral("autoLine"), false);
    filterStr = stringOr(opt, QStringLiteral("filterStr"), QString());
    autoSplitFrame = boolOr(opt, QStringLiteral("autoSplitFrame"), false);
    const int interval = intOr(opt, QStringLiteral("autoSendInterval"), 1);
    // A period of 0 (also what a fraction or a value of the wrong type reads as) would drive the
    // timed send through a 0 ms timer and flood the port; one longer than the 10 s of the
    // lowest frequency the field suggests (0.1 Hz) is as suspect. Either starts at 1 Hz.
    autoSendInterval = interval >= MIN_AUTO_SEND_INTERVAL && interval <= MAX_AUTO_SEND_INTERVAL
                           ? float(interval)
                           : 1000.0f;
    // A number that is not 0, 1 or 2 (or no number at all) appends nothing.
    appendCheck = appendCheckFromStored(intOr(opt, QStringLiteral("appendCheck"), 0));
    zmodemAutoStart = boolOr(opt, QStringLiteral("zmodemAutoStart"), true);
}

void MyConfigure::writeConfigFile()
{
    if (!fileUsable) {
        // The location could not be opened at start-up; this run's settings are not kept.
        lastWriteOk = false;
        return;
    }
    const QByteArray content = QJsonDocument(rootObject).toJson(QJsonDocument::Indented);

    if (!QFileInfo::exists(path)) {
        // Gone since start-up: made again private first, since the save copies the permissions
        // of the file it replaces (a new one would be readable by everyone).
        QFile fresh(path);
        if (fresh.open(QIODevice::WriteOnly))
            fresh.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // The new content goes to a temporary file beside the old one and is renamed over it only
    // when complete, so a full disk or a crash mid-save never leaves a truncated settings file.
    // Only when the directory refuses the temporary file (no write permission there) while the
    // file itself is writable is the file rewritten in place; that keeps the settings of a
    // read-only folder at the old risk of a cut-off file instead of not saving them at all.
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok) {
        // QSaveFile (Qt 5.15) buffers the write and does not remember an error raised while that
        // buffer is flushed, so commit() would rename a cut-off file over the good one (seen with
        // a file-size limit; a full disk fails the same way). Flushing here exposes the error
        // while the save can still be cancelled.
        ok = file.write(content) == content.size() && file.flush();
        if (!ok) {
            file.cancelWriting(); // commit() then discards the temporary file
        }
        ok = file.commit() && ok;
    }
    if (!ok) {
        qDebug("configure write failed: %s", qUtf8Printable(file.errorString()));
    }
    lastWriteOk = ok;
}

void MyConfigure::rebuildSpSection()
{
    QJsonObject sp;
    sp.insert(QStringLiteral("comPort"), comPort);
    sp.insert(QStringLiteral("baudrate"), baudrate);
    sp.insert(QStringLiteral("dataBitCount"), dataBitCount);
    sp.insert(QStringLiteral("stopBitCount"), stopBitCount);
    sp.insert(QStringLiteral("parity"), parity);
    sp.insert(QStringLiteral("hwFlowCtr"), hwFlowCtr);
    sp.insert(QStringLiteral("autoReconnect"), autoReconnect);
    sp.insert(QStringLiteral("dtr"), dtr);
    sp.insert(QStringLiteral("rts"), rts);
    rootObject.insert(QStringLiteral("sp"), sp);
}

void MyConfigure::rebuildCheckOptSection()
{
    QJsonObject opt;
    opt.insert(QStringLiteral("recvHex"), recvHex);
    opt.insert(QStringLiteral("sendHex"), sendHex);
    opt.insert(QStringLiteral("autoLine"), autoLine);
    opt.insert(QStringLiteral("autoSplitFrame"), autoSplitFrame);
    opt.insert(QStringLiteral("filterStr"), filterStr);
    // The file holds whole milliseconds; the cast truncates toward zero (333.33 is kept as 333).
    opt.insert(QStringLiteral("autoSendInterval"), static_cast<int>(autoSendInterval));
    opt.insert(QStringLiteral("appendCheck"), int(appendCheck));
    opt.insert(QStringLiteral("zmodemAutoStart"), zmodemAutoStart);
    rootObject.insert(QStringLiteral("checkOpt"), opt);
}

void MyConfigure::storeSpConfig(const PortParams &params)
{
    QMutexLocker locker(&mutex);
    comPort = params.comPort;
    baudrate = params.baudrate;
    dataBitCount = params.dataBitCount;
    stopBitCount = params.stopBitCount;
    parity = params.parity;
    hwFlowCtr = params.hwFlowCtr;
    rebuildSpSection();
    writeConfigFile();
}

PortParams MyConfigure::spConfig() const
{
    QMutexLocker locker(&mutex);
    return PortParams{comPort, baudrate, dataBitCount, stopBitCount, parity, hwFlowCtr};
}

void MyConfigure::saveSpConfig()
{
    QMutexLocker locker(&mutex);
    rebuildSpSection();
    writeConfigFile();
}

void MyConfigure::setAutoReconnect(bool on)
{
    QMutexLocker locker(&mutex);
    autoReconnect = on;
    rebuildSpSection();
    writeConfigFile();
}

void MyConfigure::setModemLines(bool dtr, bool rts)
{
    QMutexLocker locker(&mutex);
    this->dtr = dtr;
    this->rts = rts;
    rebuildSpSection();
    writeConfigFile();
}

void MyConfigure::saveCheckOptConfig()
{
    QMutexLocker locker(&mutex);
    rebuildCheckOptSection();
    writeConfigFile();
}

bool MyConfigure::fitsHistory(const QString &text)
{
    // Every save rewrites the whole file: a hundred pasted megabytes would make each one stall
    // the window, and every start read them.
    const QString entry = text.trimmed();
    return entry.size() <= MAX_HISTORY_ENTRY_BYTES
           && entry.toUtf8().size() <= MAX_HISTORY_ENTRY_BYTES;
}

void MyConfigure::addHistory(const QString &text)
{
    if (!fitsHistory(text))
        return;
    QMutexLocker locker(&mutex);
    const QString entry = text.trimmed();
    history.removeAll(entry);
    history.prepend(entry);
    if (history.size() > MAX_HISTORY) {
        history.erase(history.begin() + MAX_HISTORY, history.end());
    }
    rootObject.insert(QStringLiteral("history"), QJsonArray::fromStringList(history));
    writeConfigFile();
}

bool MyConfigure::fitsScripts(const QString &source)
{
    // Kept whole in the file, which every save rewrites: the bound keeps saves quick.
    return !source.trimmed().isEmpty() && source.size() <= MAX_SCRIPT_BYTES
           && source.toUtf8().size() <= MAX_SCRIPT_BYTES;
}

void MyConfigure::addScript(const QString &source)
{
    if (!fitsScripts(source))
        return;
    QMutexLocker locker(&mutex);
    scripts.removeAll(source);
    scripts.prepend(source);
    if (scripts.size() > MAX_SCRIPTS)
        scripts.erase(scripts.begin() + MAX_SCRIPTS, scripts.end());
    rootObject.insert(QStringLiteral("scripts"), QJsonArray::fromStringList(scripts));
    writeConfigFile();
}

void MyConfigure::saveMultiSendConfig(const QList<MultiSendCfg> &list)
{
    QMutexLocker locker(&mutex);
    multiSend = list;
    QJsonArray rows;
    for (const MultiSendCfg &row : multiSend) {
        QJsonObject o;
        o.insert(QStringLiteral("str"), row.str);
        o.insert(QStringLiteral("hex"), row.hex);
        rows.append(o);
    }
    rootObject.insert(QStringLiteral("multiSend"), rows);
    writeConfigFile();
}

void MyConfigure::saveAutoReplyConfig(const QList<AutoReplyCfg> &list)
{
    QMutexLocker locker(&mutex);
    autoReply = list;
    QJsonArray rules;
    for (const AutoReplyCfg &rule : autoReply) {
        QJsonObject o;
        o.insert(QStringLiteral("enable"), rule.enable);
        o.insert(QStringLiteral("includeStr"), rule.includeStr);
        o.insert(QStringLiteral("sendStr"), rule.sendStr);
        o.insert(QStringLiteral("hexSend"), rule.hexSend);
        rules.append(o);
    }
    rootObject.insert(QStringLiteral("autoReply"), rules);
    writeConfigFile();
}

void MyConfigure::saveSplitterInterval(uint32_t interval)
{
    QMutexLocker locker(&mutex);
    splitterInterval = interval;
    // Written as the signed value it is read as, so any stored interval reads back unchanged
    // (4294967295 goes out as -1 and wraps back on the next start).
    rootObject.insert(QStringLiteral("splitterInterval"), static_cast<int>(splitterInterval));
    writeConfigFile();
}

void MyConfigure::saveNetPorts(const QStringList &ports)
{
    QMutexLocker locker(&mutex);
    netPorts = ports;
    rootObject.insert(QStringLiteral("netPorts"), QJsonArray::fromStringList(netPorts));
    writeConfigFile();
}

void MyConfigure::saveAnsiColor(bool on)
{
    QMutexLocker locker(&mutex);
    ansiColor = on;
    rootObject.insert(QStringLiteral("ansiColor"), ansiColor);
    writeConfigFile();
}

void MyConfigure::saveHighlightRules(const QList<HighlightRuleCfg> &rules)
{
    QMutexLocker locker(&mutex);
    highlightRules = rules.mid(0, MAX_HIGHLIGHT_RULES);
    QJsonArray array;
    for (const HighlightRuleCfg &rule : qAsConst(highlightRules)) {
        QJsonObject o;
        o.insert(QStringLiteral("pattern"), rule.pattern);
        o.insert(QStringLiteral("color"), rule.color);
        o.insert(QStringLiteral("wholeLine"), rule.wholeLine);
        o.insert(QStringLiteral("caseSensitive"), rule.caseSensitive);
        array.append(o);
    }
    rootObject.insert(QStringLiteral("highlightRules"), array);
    writeConfigFile();
}

QJsonObject MyConfigure::rootObjectCopy() const
{
    QMutexLocker locker(&mutex);
    return rootObject;
}

bool MyConfigure::lastWriteSucceeded() const
{
    QMutexLocker locker(&mutex);
    return lastWriteOk;
}
