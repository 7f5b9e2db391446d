#pragma once

#include "config/highlightrulecfg.h"
#include "config/sendrecords.h"

#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>

/** The six port parameter strings exchanged between the port panel, the worker and the file. */
struct PortParams
{
    QString comPort;
    QString baudrate;
    QString dataBitCount;
    QString stopBitCount;
    QString parity;
    QString hwFlowCtr;

    bool operator==(const PortParams &o) const
    {
        return comPort == o.comPort && baudrate == o.baudrate && dataBitCount == o.dataBitCount
               && stopBitCount == o.stopBitCount && parity == o.parity && hwFlowCtr == o.hwFlowCtr;
    }
};

/**
 * The settings that survive a restart, loaded once from a JSON file (normally "duru.cfg" in the
 * working directory) and written back whole, atomically, whenever one section is saved.
 *
 * A file that cannot be used is never overwritten: one that does not parse is moved aside before
 * anything is saved, and anything but a regular file of at most MAX_FILE_SIZE is left alone for
 * a run without saves; loadProblem() says which. The file is created readable by its owner only,
 * since the history holds whatever was typed.
 *
 * Lives on the GUI thread. The serial worker thread touches only the port section, through
 * storeSpConfig(); every section rebuild and every file write runs under one lock, so the two
 * threads never interleave inside the file image or the file. GUI code may read and assign the
 * public members of the other sections directly; the six port members are assigned by the worker,
 * so GUI code reads them through spConfig().
 */
class MyConfigure : public QObject
{
    Q_OBJECT
public:
    explicit MyConfigure(const QString &filePath = QStringLiteral("duru.cfg"),
                         QObject *parent = nullptr);

    // "sp" section: last port parameters.
    QString comPort;
    QString baudrate;
    QString hwFlowCtr;
    QString dataBitCount;
    QString stopBitCount;
    QString parity;
    /** Reopen a port whose device went away, once it is back. Written only through
     *  setAutoReconnect(), on the GUI thread. */
    bool autoReconnect = true;
    /** The modem lines DTR and RTS: asserted at every open, and changed at once while open.
     *  Written only through setModemLines(), on the GUI thread. */
    bool dtr = true;
    bool rts = true;

    // "checkOpt" section: display and send options.
    bool recvHex = false;
    bool sendHex = false;
    QString filterStr;
    float autoSendInterval = 1000; // milliseconds; stored in the file truncated to an integer
    bool autoLine = false;
    bool autoSplitFrame = true;
    /** The check appended to every hexadecimal send; stored as 0, 1 or 2. */
    AppendCheck appendCheck = AppendCheck::None;
    // A ZMODEM send that the device starts (its "sz") is received at once; saved with
    // saveCheckOptConfig().
    bool zmodemAutoStart = true;

    QList<AutoReplyCfg> autoReply;
    QList<MultiSendCfg> multiSend;
    QStringList history; // newest first, at most 100 entries via addHistory
    /** The last scripts run in the script window, newest first; see addScript(). */
    QStringList scripts;
    uint32_t splitterInterval = 10; // milliseconds
    /** Top-level "language": "zh" or "en" for the interface, "" to follow the system. The
     *  program only reads it; the user writes it into the file. */
    QString language;
    /** Top-level "netPorts": the network connections the port list offers besides the system's
     *  ports, as written in it ("tcp://host:port" ...), in the order they were added. */
    QStringList netPorts;
    /** Top-level "ansiColor": a device's escape sequences are shown as colours. */
    bool ansiColor = true;
    /** Top-level "highlightRules": at most MAX_HIGHLIGHT_RULES, in the order they apply. */
    QList<HighlightRuleCfg> highlightRules;

    /** Thread-safe: assigns the six port members, rebuilds "sp" and writes the file. */
    void storeSpConfig(const PortParams &params);
    /** Thread-safe copy of the six port members. */
    PortParams spConfig() const;

    void saveSpConfig();
    /** Thread-safe: assigns autoReconnect, rebuilds "sp" and writes the file. */
    void setAutoReconnect(bool on);
    /** Thread-safe: assigns dtr and rts, rebuilds "sp" and writes the file. */
    void setModemLines(bool dtr, bool rts);
    void saveCheckOptConfig();
    /**
     * Trims the text, moves it to the front (no duplicates), keeps 100 entries, writes. A text
     * that does not fitsHistory() is not kept and nothing is written.
     */
    void addHistory(const QString &text);
    /**
     * Moves the script to the front of scripts (no duplicates), keeps MAX_SCRIPTS, writes. A
     * script that is empty or does not fitsScripts() is not kept and nothing is written.
     */
    void addScript(const QString &source);
    void saveMultiSendConfig(const QList<MultiSendCfg> &list);
    void saveAutoReplyConfig(const QList<AutoReplyCfg> &list);
    void saveSplitterInterval(uint32_t interval);
    void saveNetPorts(const QStringList &ports);
    void saveAnsiColor(bool on);
    /** Keeps the first MAX_HIGHLIGHT_RULES rules. */
    void saveHighlightRules(const QList<HighlightRuleCfg> &rules);

    /** Path of the backing file, as given to the constructor. */
    QString filePath() const { return path; }
    /** A copy of the in-memory image of the whole file. */
    QJsonObject rootObjectCopy() const;
    /** False after a failed open: settings of this run are then not written. */
    bool isWritable() const { return fileUsable; }
    /**
     * False when the last save could not replace the file (or was skipped after a failed open);
     * the old file is then intact and the next save writes the whole image again.
     */
    bool lastWriteSucceeded() const;

    /** What went wrong with the file at start-up, for the user to be told once. */
    enum class LoadProblem {
        None,
        /** The file did not parse; it was moved aside to backupPath() and saves go on. */
        MovedAside,
        /** The file did not parse and could not be moved aside; nothing is saved this run. */
        UnparsableKept,
        /** The path is not a regular file (a FIFO, a device, a directory); left untouched. */
        NotRegularFile,
        /** The file is larger than MAX_FILE_SIZE; left untouched. */
        TooBig,
        /** The file (or a new one in its folder) cannot be written: what it holds is read, and
         *  nothing is saved this run. */
        NotWritable,
    };
    LoadProblem loadProblem() const { return problem; }
    /** Where an unparsable file was moved (MovedAside only). */
    QString backupPath() const { return backup; }

    /** The largest file that is read; anything larger is left alone. */
    static constexpr qint64 MAX_FILE_SIZE = 16 * 1024 * 1024;
    /** The longest text (UTF-8 bytes) that addHistory keeps; longer sends are not remembered. */
    static constexpr int MAX_HISTORY_ENTRY_BYTES = 64 * 1024;
    /** True when addHistory would keep the text. */
    static bool fitsHistory(const QString &text);

    /** How many scripts "scripts" keeps, and the longest one (UTF-8 bytes) it keeps. */
    static constexpr int MAX_SCRIPTS = 10;
    static constexpr int MAX_SCRIPT_BYTES = 64 * 1024;
    /** True when addScript would keep the script. */
    static bool fitsScripts(const QString &source);

    /** A stored timed-send period outside this range (milliseconds) loads as 1000. */
    static constexpr int MIN_AUTO_SEND_INTERVAL = 1;
    static constexpr int MAX_AUTO_SEND_INTERVAL = 10000;

private:
    static constexpr int MAX_HISTORY = 100;

    void loadConfig();
    bool readableFileChecked();
    void moveUnparsableFileAside();
    void removeStaleTemporaryFiles() const;
    void readSpSection(const QJsonObject &sp);
    void readCheckOptSection(const QJsonObject &opt);
    void writeConfigFile();        // caller holds mutex
    void rebuildSpSection();       // caller holds mutex
    void rebuildCheckOptSection(); // caller holds mutex
    void resetSpDefaults();
    void resetCheckOptDefaults();
    void resetAllDefaults();

    mutable QMutex mutex;
    QString path;
    QJsonObject rootObject;
    bool fileUsable = false;
    bool lastWriteOk = true;
    LoadProblem problem = LoadProblem::None;
    QString backup;
};
