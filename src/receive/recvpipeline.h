#pragma once

#include "receive/framecache.h"
#include "receive/recvfile.h"
#include "receive/recvrender.h"
#include "receive/recvstyler.h"
#include "serial/frameinbox.h"
#include "base/clock.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <memory>

class RecvDisplay;

/**
 * The receive pipeline. Every frame that the serial worker delivers (through inbox()) and every
 * frame the window sends (showFrame()) is kept in the frame cache, written to the receive file
 * while that option is on, and shown through a RecvDisplay in one of the two renderings (a line
 * per frame, or a continuous stream), unless the receive filter hides it. It counts the bytes of
 * both directions, and rebuilds the display from the cache when an option changes.
 *
 * It decides when the display is updated, since a stream can bring more frames than anyone could
 * watch being shown one by one:
 * - The first frame after a pause is shown at once. While frames keep coming the pipeline takes
 *   them from the inbox every DISPLAY_PERIOD_MS (a trickle only when the display is next due),
 *   and the frames that came within one period are shown together, in one update.
 * - While text comes faster than the area shows at once per DISPLAY_PERIOD_MS, updates come
 *   every DISPLAY_STREAM_PERIOD_MS; while more comes per DISPLAY_STREAM_PERIOD_MS than the area
 *   keeps, every DISPLAY_FLOOD_PERIOD_MS. Both are decided on the rate, so the display speeds up
 *   again at the same point. When the frames stop (a take finds none), what waits is shown at
 *   once.
 * - A flood is taken from the inbox and shown in slices of a few milliseconds, so the window
 *   keeps answering in between. An update shows the frames that waited when it began; what
 *   arrives meanwhile waits for the next one.
 * With wakeForEveryFrame (auto reply) every frame is taken as soon as it arrives.
 *
 * Time comes from the clock it is given, and the pipeline asks for a wake-up when something is
 * due (nextWakeAt()); its own timer calls wake() then. Tests drive both by hand.
 *
 * Lives on the window's thread, where it must be used; the worker pushes into inbox() from its
 * own thread.
 */
class RecvPipeline : public QObject
{
    Q_OBJECT
public:
    /** Frames a rebuild of the receive area shows at most. */
    static constexpr int DISPLAY_BOUND = 5000;
    /**
     * Characters the receive area keeps at least, counted in characters, not frames: some 50000
     * lines of text, or a 1.4 MiB burst in hex.
     */
    static constexpr int DISPLAY_CHAR_BOUND = 4 * 1024 * 1024;
    /**
     * Characters of waiting frames worth showing in one go, counted at one character per byte
     * (three in hex): an eighth more than the area keeps, where the area cuts its top. Hex shows
     * exactly as many, text often fewer (a line break is two bytes); frames beyond would be cut
     * again as soon as they were shown, so they are dropped before.
     */
    static constexpr qint64 CHARS_WORTH_SHOWING = DISPLAY_CHAR_BOUND + DISPLAY_CHAR_BOUND / 8;
    /**
     * Frames are shown at most this often, so a burst arriving within one period is one update
     * of the receive area.
     */
    static constexpr int DISPLAY_PERIOD_MS = 40;
    /**
     * While text comes faster than the area shows at once per DISPLAY_PERIOD_MS (more lines
     * than it shows, or more than DISPLAY_STREAM_CHARS characters), updates come only this
     * often: laying text out and painting cost far more than taking it in, and such a stream
     * scrolls by quicker than anyone reads.
     */
    static constexpr int DISPLAY_STREAM_PERIOD_MS = 500;
    static constexpr int DISPLAY_STREAM_CHARS = 4096;
    /**
     * While more text comes per DISPLAY_STREAM_PERIOD_MS than the area keeps, each update
     * replaces all of it; updates then come only this often, so that such a flood costs no
     * more to show than a smaller area did at the stream pace.
     */
    static constexpr int DISPLAY_FLOOD_PERIOD_MS = 2000;
    /**
     * While frames keep coming they are taken every DISPLAY_PERIOD_MS, or, when a take found no
     * more than this many, only when the display is next due.
     */
    static constexpr size_t FEW_FRAMES_PER_TAKE = 64;
    /**
     * A take that finds more than a few frames and leaves none behind looks again this soon: a
     * fast stream has brought more by then, and a burst that has ended is noticed and shown.
     */
    static constexpr int STOP_CHECK_MS = 10;
    /** Longest stretch spent showing frames before other events are served. */
    static constexpr int DISPLAY_SLICE_MS = 8;
    /**
     * An update shown in slices brings the end of the area into view at its last slice and,
     * between, at most this often: the view follows the text as it fills, but laying out the
     * newest paragraphs and painting them again after every slice cost nearly as much as the
     * slice itself.
     */
    static constexpr int FOLLOW_END_MS = DISPLAY_PERIOD_MS;
    /**
     * Longest stretch spent handling arrived frames before other events are served, and the
     * bytes taken from the inbox at a time meanwhile. Each pass has a fixed cost: with much
     * shorter passes a firehose gets further ahead.
     */
    static constexpr int TAKE_SLICE_MS = 20;
    static constexpr qint64 BYTES_PER_TAKE = 256 * 1024;
    /** Characters of a frame's time as shown, "hh:mm:ss.zzz". */
    static constexpr int TIME_TEXT_CHARS = 12;

    /** Shows through display, which must outlive the pipeline; time from clock, or the real one. */
    explicit RecvPipeline(RecvDisplay *display, const Clock *clock = nullptr,
                          QObject *parent = nullptr);
    ~RecvPipeline() override;

    /** Where the serial worker hands received frames over. */
    FrameInbox &inbox() { return frameInbox; }
    /** Every frame shown since the last clear, oldest first (bounded). */
    const FrameCache &frameCache() const { return recvAreaDisplayFrame; }

    /** A received frame: counted, cached, written, shown; then frameReceived(). */
    void handleNewRecvFrame(const Frame &frame);
    /**
     * A frame of either direction: cached, written to the receive file, queued for showing.
     * Returns its sequence number in the frame cache (-1 for an empty frame).
     */
    qint64 showFrame(const Frame &frame);
    /**
     * The cached frame with this sequence number says bytes instead from now on, in the area
     * too (which is rebuilt when it showed the frame already). The receive file keeps what was
     * written.
     */
    void reviseFrame(qint64 sequence, const QByteArray &bytes);
    /** Bytes written to the port, for the sent counter. */
    void countSent(qint64 bytes);
    /** Handles the frames that wait in the inbox, or a portion of a flood. */
    void takeArrivedFrames();
    /** Shows what waits, writes the receive file and updates the counters now. */
    void flushPendingFrames();

    /** The saved options, before any frame came. */
    void restoreOptions(bool hex, bool frameLines, const QString &filterText);
    // The options: each shows what waits first, so that it is shown as it came; a rebuild
    // (redisplayAll()) then shows the cache in the new way.
    void setRecvHex(bool on);
    void setAutoSplitterFrame(bool on);
    void setFilterOn(bool on);
    void setFilterText(const QString &text);
    /** Shows a device's escape sequences as colours (else as the bytes they are). */
    void setAnsiColors(bool on);
    void setHighlightRules(const QList<HighlightRuleCfg> &rules);
    bool isRecvHex() const { return recvHex; }
    /** Frames are shown a line each (else as a continuous stream). */
    bool showsFrameLines() const { return isAutoSplitterFrame; }
    /** Rebuilds the display from the newest DISPLAY_BOUND cached frames (and trims the cache). */
    void redisplayAll();
    /** Empties the cache and the display, zeroes the counters. */
    void clear();

    /** Opens (truncating) the receive file; false when it cannot be opened. A raw capture
     *  holds the received bytes only, as they came. */
    bool openRecvFile(const QString &fileName,
                      RecvFileWriter::Mode mode = RecvFileWriter::Mode::Text);
    void closeRecvFile();

    /** Takes every frame as soon as it arrives (auto reply answers at once). */
    void setWakeForEveryFrame(bool on);
    /**
     * Takes frames that keep coming every DISPLAY_PERIOD_MS, also while the display is slowed
     * down for a stream, so that what follows each frame (the open plot) sees them at that pace.
     */
    void setTakeEveryPeriod(bool on) { takeEveryPeriod = on; }

    /** When something is next due (clock milliseconds), or -1. */
    qint64 nextWakeAt() const;
    /** Does what is due by now. The pipeline's timer calls it. */
    void wake();

signals:
    /** A received frame has been handled; for what else follows each frame (auto reply). */
    void frameReceived(const Frame &frame);
    /** A write to the receive file failed; the file has been closed. */
    void recvFileFailed(const QString &reason);

private:
    // 16 bytes: a flood can leave hundreds of thousands of short frames waiting.
    struct PendingFrame
    {
        // Position in the frame cache, whence the bytes and the time are read back when shown:
        // holding the arriving buffers until then interleaves them with the cache's blocks and
        // leaves the heap fragmented. An empty frame, which the cache does not keep, has nothing
        // to read back but its time, kept here instead as -1 - time.
        qint64 sequence = -1;
        int chars = 0; // at most how many characters it adds to the receive area
        FrameLayout layout = FrameLayout::Line;
        bool received = true;
    };
    static_assert(sizeof(PendingFrame) == 16, "a waiting frame costs 16 bytes");

    void receiveFrame(const Frame &frame);
    qint64 queueFrame(const Frame &frame);
    void rebuild(bool trimCache);
    void writeFrameToFile(const Frame &frame);
    void countersChanged();
    void scheduleDisplay();
    qint64 sinceDisplay() const;
    void showPendingFrames(int sliceMs);
    void showPending(const PendingFrame &frame);
    void forgetPending();
    void rearm();

    RecvDisplay *display;
    std::unique_ptr<const Clock> ownClock;
    const Clock *clock;

    FrameInbox frameInbox;
    FrameCache recvAreaDisplayFrame;
    RecvFileWriter recvFile;
    // Styles the runs in the order shown; starts afresh whenever the display is emptied.
    RecvStyler styler;

    bool recvHex = false;
    bool isAutoSplitterFrame = true;
    bool recvFilterOn = false;
    QString recvFliterStr;
    bool needRecvHeader = true;
    bool wakeForEveryFrame = false;
    bool takeEveryPeriod = false;
    // Wider than the counters need: a long capture passes 4 GiB.
    quint64 recvTotal = 0;
    quint64 sendTotal = 0;
    bool countersDirty = false;

    // Frames waiting for the next update, and those of the update being shown in slices. Frames
    // that arrive while an update is shown wait for the next one: under a flood, showing them
    // in the same update would go on slice after slice while the oldest of them were dropped
    // again, emptying the area each time. Once they fill the area by themselves, the rest of
    // the update is given up.
    std::deque<PendingFrame> pendingFrames;
    std::deque<PendingFrame> updateFrames;
    qint64 pendingChars = 0;        // of pendingFrames
    bool pendingOverflowed = false; // frames were dropped: the next update starts afresh
    qint64 arrivedChars = 0;        // since the last update, shown or dropped
    bool showingInSlices = false;   // an update is being shown slice by slice
    bool streamPaused = false;      // the last take found the inbox empty

    // What is due, in clock milliseconds; -1 for nothing.
    qint64 takeDueAt = -1;    // take from the inbox
    qint64 displayDueAt = -1; // show what waits
    qint64 fileFlushDueAt = -1;
    qint64 lastDisplayAt = -1;
    qint64 lastShownEndAt = -1;              // the end was last brought into view
    bool endInView = true;                   // the last slice brought it into view
    int displayPeriodMs = DISPLAY_PERIOD_MS; // until the next update
    QTimer wakeTimer;
    qint64 wakeTimerAt = -1;
};
