#include "receive/recvpipeline.h"

#include "base/verboselog.h"
#include "receive/recvdisplay.h"

#include <QDebug>

#include <algorithm>

namespace {
int testCount = 0; // received frames in this process, logged
} // namespace

RecvPipeline::RecvPipeline(RecvDisplay *display, const Clock *clock, QObject *parent)
    : QObject(parent), display(display), ownClock(clock ? nullptr : new SteadyClock),
      clock(clock ? clock : ownClock.get())
{
    wakeTimer.setSingleShot(true);
    connect(&wakeTimer, &QTimer::timeout, this, [this] {
        wakeTimerAt = -1;
        wake();
    });
    // Queued even when pushed on this thread, so a frame is never handled inside push().
    connect(&frameInbox, &FrameInbox::framesWaiting, this, &RecvPipeline::takeArrivedFrames,
            Qt::QueuedConnection);
    recvFile.setFailureHandler([this](const QString &reason) {
        fileFlushDueAt = -1;
        emit recvFileFailed(reason);
    });
}

RecvPipeline::~RecvPipeline()
{
    recvFile.setFailureHandler(nullptr); // nobody left to tell
    recvFile.close();
}

void RecvPipeline::takeArrivedFrames()
{
    // While ticking, the display waits for the next take, which shows what is due.
    const bool ticking = !wakeForEveryFrame;
    // A flood is handled in portions, so that the window keeps answering meanwhile.
    const qint64 sliceStart = clock->msecs();
    size_t taken = 0;
    bool more = false;
    do {
        std::vector<Frame> frames = frameInbox.take(BYTES_PER_TAKE, &more);
        // The cache fills what the inbox no longer needs before it asks for fresh memory.
        recvAreaDisplayFrame.donate(frameInbox.takeReleasedBlocks());
        if (frames.empty())
            break;
        if (taken == 0 && ticking)
            takeDueAt = clock->msecs() + DISPLAY_PERIOD_MS;
        taken += frames.size();
        for (const Frame &frame : frames)
            receiveFrame(frame);
    } while (more && clock->msecs() - sliceStart < TAKE_SLICE_MS);
    if (taken == 0) {
        // The stream has paused; the inbox signals the next frame. Whatever is still waiting to
        // be shown goes out now rather than when a stream's or a flood's period is over: the
        // periods spread the updates of a stream that goes on, and once it stops the reader
        // wants to see where it ended, while the window has nothing else to do.
        takeDueAt = -1;
        streamPaused = true;
        if (!pendingFrames.empty() || countersDirty)
            displayDueAt = clock->msecs();
        rearm();
        return;
    }
    streamPaused = false;
    if (recvFile.hasPending()) {
        recvFile.flush();
        fileFlushDueAt = -1;
    }
    if (ticking) {
        // Half a period early is closer than a period late.
        if (sinceDisplay() + DISPLAY_PERIOD_MS / 2 >= displayPeriodMs)
            showPendingFrames(DISPLAY_SLICE_MS);
        // A trickle is taken when the display is next due (or every DISPLAY_PERIOD_MS when asked
        // to); a flood every DISPLAY_PERIOD_MS, so that no single take grows large. While the
        // area is flooded, also large frames that are few per take: the flood's long period would
        // otherwise also delay noticing its end.
        const bool flooded = displayPeriodMs == DISPLAY_FLOOD_PERIOD_MS;
        if (!more && taken <= FEW_FRAMES_PER_TAKE && !flooded) {
            const qint64 due =
                takeEveryPeriod ? DISPLAY_PERIOD_MS : displayPeriodMs - sinceDisplay();
            takeDueAt = clock->msecs() + std::max<qint64>(DISPLAY_PERIOD_MS / 2, due);
        } else if (!more) {
            // A fast stream, and this take caught up with it: whether it has stopped is asked
            // again soon, so that the end of a burst is shown within STOP_CHECK_MS of its last
            // frame rather than a whole period later. A stream that goes on has brought more
            // frames by then.
            takeDueAt = clock->msecs() + STOP_CHECK_MS;
        }
    }
    // The rest once other events have been served.
    if (more)
        takeDueAt = clock->msecs();
    rearm();
}

void RecvPipeline::handleNewRecvFrame(const Frame &frame)
{
    receiveFrame(frame);
    rearm();
}

void RecvPipeline::receiveFrame(const Frame &frame)
{
    ++testCount;
    verboseDebug() << "testCount" << testCount;
    queueFrame(frame);
    recvTotal += quint64(frame.bytes.size());
    countersChanged();
    emit frameReceived(frame);
}

qint64 RecvPipeline::showFrame(const Frame &frame)
{
    const qint64 seq = queueFrame(frame);
    rearm();
    return seq;
}

void RecvPipeline::reviseFrame(qint64 sequence, const QByteArray &bytes)
{
    if (!recvAreaDisplayFrame.replaceData(sequence, bytes))
        return;
    // A frame that waits to be shown reads its bytes from the cache when it is; one shown
    // already is only changed by showing everything again. That rebuild keeps the cache whole:
    // unlike an option change, a revised line is no reason to forget older frames.
    for (const PendingFrame &waiting : pendingFrames)
        if (waiting.sequence == sequence)
            return;
    rebuild(false);
}

void RecvPipeline::countSent(qint64 bytes)
{
    sendTotal += quint64(bytes);
    countersChanged();
    rearm();
}

qint64 RecvPipeline::queueFrame(const Frame &shown)
{
    const bool received = shown.isReceived();
    const QByteArray &data = shown.bytes;
    const qint64 seq = recvAreaDisplayFrame.append(shown);
    writeFrameToFile(shown);

    if (isFilteredOut(recvFilterOn, recvFliterStr, received && recvHex, data))
        return seq;
    PendingFrame frame;
    // Empty frames are not cached but still shown.
    frame.sequence = seq >= 0 ? seq : -1 - qMax<qint64>(shown.timeMs, 0);
    frame.received = received;
    if (isAutoSplitterFrame) {
        frame.layout = FrameLayout::Line;
    } else if (!received) {
        frame.layout = FrameLayout::SentParagraph;
        needRecvHeader = true;
    } else if (needRecvHeader) {
        frame.layout = FrameLayout::ReceivedParagraph;
        needRecvHeader = false;
    } else {
        frame.layout = FrameLayout::Continuation;
    }
    frame.chars = TIME_TEXT_CHARS + 4 + (received && recvHex ? 3 : 1) * data.size();
    pendingFrames.push_back(frame);
    pendingChars += frame.chars;
    arrivedChars += frame.chars;
    // Frames beyond what the area keeps would be cut again at once: drop them before showing.
    while (pendingFrames.size() > 1
           && pendingChars - pendingFrames.front().chars >= CHARS_WORTH_SHOWING) {
        pendingChars -= pendingFrames.front().chars;
        pendingFrames.pop_front();
        pendingOverflowed = true;
    }
    if (showingInSlices && pendingChars >= CHARS_WORTH_SHOWING) {
        // What came since the update began fills the area by itself: the rest of the update
        // would be cut again as soon as it is shown. The next update starts afresh, when due.
        updateFrames.clear();
        showingInSlices = false;
        pendingOverflowed = true;
        displayDueAt = -1;
        if (!endInView) {
            // Until the next update, the view shows the end of what this one got to.
            display->beginUpdate();
            display->endUpdate(true);
            endInView = true;
            lastShownEndAt = clock->msecs();
        }
    }
    scheduleDisplay();
    return seq;
}

void RecvPipeline::writeFrameToFile(const Frame &frame)
{
    if (!recvFile.isOpen())
        return;
    if (recvFile.isRaw()) {
        // The received bytes only, as they came; nothing of the view goes into a raw capture.
        if (!frame.isReceived() || frame.bytes.isEmpty())
            return;
        recvFile.appendRaw(frame.bytes);
        if (fileFlushDueAt < 0)
            fileFlushDueAt = clock->msecs();
        return;
    }
    const QString line = recvFileLine(isAutoSplitterFrame, frame.isReceived(), recvHex,
                                      needRecvHeader, frame.timeMs, frame.bytes);
    verboseDebug() << line;
    recvFile.append(line);
    // Reaches the file at the end of this pass of the event loop, with the other lines of it.
    if (fileFlushDueAt < 0)
        fileFlushDueAt = clock->msecs();
}

void RecvPipeline::countersChanged()
{
    countersDirty = true;
    scheduleDisplay();
}

void RecvPipeline::scheduleDisplay()
{
    if (displayDueAt >= 0 || takeDueAt >= 0)
        return;
    // At most one update per period, however fast frames arrive.
    displayDueAt = clock->msecs() + std::max<qint64>(0, displayPeriodMs - sinceDisplay());
}

qint64 RecvPipeline::sinceDisplay() const
{
    return lastDisplayAt < 0 ? displayPeriodMs : clock->msecs() - lastDisplayAt;
}

void RecvPipeline::flushPendingFrames()
{
    showPendingFrames(-1);
    rearm();
}

void RecvPipeline::showPendingFrames(int sliceMs)
{
    displayDueAt = -1;
    const qint64 now = clock->msecs();
    // The stretch of time this update catches up on, for telling how fast the text comes.
    const qint64 span =
        std::max<qint64>(DISPLAY_PERIOD_MS, lastDisplayAt < 0 ? 0 : now - lastDisplayAt);
    lastDisplayAt = now;
    if (recvFile.hasPending())
        recvFile.flush();
    // An update shows the frames that wait as it begins; a flush shows everything.
    for (;;) {
        const bool beginsUpdate = !showingInSlices;
        if (beginsUpdate) {
            if (pendingFrames.empty())
                break;
            if (pendingOverflowed) {
                display->clear();
                styler.reset();
            }
            pendingOverflowed = false;
            updateFrames.swap(pendingFrames);
            pendingChars = 0;
        }
        qint64 shownChars = 0;
        display->beginUpdate();
        while (!updateFrames.empty() && (sliceMs < 0 || clock->msecs() - now < sliceMs)) {
            showPending(updateFrames.front());
            shownChars += updateFrames.front().chars;
            updateFrames.pop_front();
        }
        const qint64 sliceEnd = clock->msecs();
        const bool showEnd = updateFrames.empty() || sliceMs < 0 || lastShownEndAt < 0
                             || sliceEnd - lastShownEndAt >= FOLLOW_END_MS;
        if (showEnd)
            lastShownEndAt = sliceEnd;
        endInView = showEnd;
        const int lines = display->endUpdate(showEnd);
        if (beginsUpdate) {
            // Faster than a screenful per DISPLAY_PERIOD_MS, or than the area keeps per
            // DISPLAY_STREAM_PERIOD_MS: decided on the rate, not on this update's size, so that
            // the display slows down and speeds up again at the same rate.
            const bool screenfulPerPeriod =
                shownChars * DISPLAY_PERIOD_MS > DISPLAY_STREAM_CHARS * span
                || qint64(lines) * DISPLAY_PERIOD_MS > qint64(display->visibleLines()) * span;
            const bool flood =
                arrivedChars * DISPLAY_STREAM_PERIOD_MS > qint64(DISPLAY_CHAR_BOUND) * span;
            displayPeriodMs = flood                ? DISPLAY_FLOOD_PERIOD_MS
                              : screenfulPerPeriod ? DISPLAY_STREAM_PERIOD_MS
                                                   : DISPLAY_PERIOD_MS;
            arrivedChars = 0;
        }
        // A flood is shown in slices, so the window keeps answering between them.
        showingInSlices = !updateFrames.empty();
        if (sliceMs >= 0)
            break; // one slice at a time
    }
    if (showingInSlices) {
        displayDueAt = clock->msecs();
    } else if (!pendingFrames.empty()) {
        // Frames that came while the update was shown: once the stream has stopped they go out
        // at once, as at any stop; while it goes on, at the next period.
        if (streamPaused)
            displayDueAt = clock->msecs();
        else
            scheduleDisplay();
    }
    if (countersDirty) {
        display->showCounters(recvTotal, sendTotal);
        countersDirty = false;
    }
}

void RecvPipeline::showPending(const PendingFrame &frame)
{
    QByteArray data;
    qint64 timeMs = -1 - frame.sequence;
    if (frame.sequence >= 0) {
        const qint64 index = frame.sequence - recvAreaDisplayFrame.firstSequence();
        if (index < 0)
            return; // already trimmed from the cache before it could be shown
        data = recvAreaDisplayFrame.dataAt(int(index));
        timeMs = recvAreaDisplayFrame.timeAt(int(index));
    }
    display->append(styler.styledRun(frame.layout, frame.received, timeMs, data, recvHex, true));
}

void RecvPipeline::restoreOptions(bool hex, bool frameLines, const QString &filterText)
{
    recvHex = hex;
    isAutoSplitterFrame = frameLines;
    recvFliterStr = filterText;
}

void RecvPipeline::setRecvHex(bool on)
{
    flushPendingFrames();
    recvHex = on;
}

void RecvPipeline::setAutoSplitterFrame(bool on)
{
    flushPendingFrames();
    isAutoSplitterFrame = on;
}

void RecvPipeline::setFilterOn(bool on)
{
    flushPendingFrames();
    recvFilterOn = on;
}

void RecvPipeline::setFilterText(const QString &text)
{
    flushPendingFrames();
    recvFliterStr = text;
}

void RecvPipeline::setAnsiColors(bool on)
{
    flushPendingFrames();
    styler.setAnsiColors(on);
}

void RecvPipeline::setHighlightRules(const QList<HighlightRuleCfg> &rules)
{
    flushPendingFrames();
    styler.setHighlightRules(rules);
}

void RecvPipeline::forgetPending()
{
    pendingFrames.clear();
    updateFrames.clear();
    pendingChars = 0;
    pendingOverflowed = false;
    arrivedChars = 0;
    showingInSlices = false;
}

void RecvPipeline::redisplayAll()
{
    rebuild(true);
}

void RecvPipeline::rebuild(bool trimCache)
{
    forgetPending();
    display->clear();
    styler.reset();
    rearm();
    if (recvAreaDisplayFrame.isEmpty())
        return;
    verboseDebug("recvAreaDisplayFrame size %d", recvAreaDisplayFrame.size());
    if (trimCache && recvAreaDisplayFrame.size() > DISPLAY_BOUND)
        recvAreaDisplayFrame.keepNewest(DISPLAY_BOUND);

    // Frames the area could not keep are not rendered only to be cut again.
    int first = recvAreaDisplayFrame.size() - 1;
    const int oldestShown = qMax(0, recvAreaDisplayFrame.size() - DISPLAY_BOUND);
    for (qint64 chars = 0; first > oldestShown; --first) {
        chars += 20 + qint64(recvAreaDisplayFrame.dataSizeAt(first)) * (recvHex ? 3 : 1);
        if (chars >= CHARS_WORTH_SHOWING)
            break;
    }
    display->beginUpdate();
    bool previousKeptWasSent = true;
    for (int i = first; i < recvAreaDisplayFrame.size(); ++i) {
        const bool received = recvAreaDisplayFrame.isReceived(i);
        const QByteArray data = recvAreaDisplayFrame.dataAt(i);
        if (isFilteredOut(recvFilterOn, recvFliterStr, received && recvHex, data))
            continue;
        FrameLayout layout = FrameLayout::Line;
        if (!isAutoSplitterFrame) {
            layout = !received             ? FrameLayout::SentParagraph
                     : previousKeptWasSent ? FrameLayout::ReceivedParagraph
                                           : FrameLayout::Continuation;
        }
        display->append(styler.styledRun(layout, received, recvAreaDisplayFrame.timeAt(i), data,
                                         recvHex, false));
        previousKeptWasSent = !received;
    }
    display->endUpdate(true);
}

void RecvPipeline::clear()
{
    forgetPending();
    recvAreaDisplayFrame.clear();
    display->clear();
    styler.reset();
    recvTotal = 0;
    sendTotal = 0;
    display->showCounters(0, 0);
    countersDirty = false;
    needRecvHeader = true;
    rearm();
}

bool RecvPipeline::openRecvFile(const QString &fileName, RecvFileWriter::Mode mode)
{
    return recvFile.open(fileName, mode);
}

void RecvPipeline::closeRecvFile()
{
    recvFile.close();
    fileFlushDueAt = -1;
    rearm();
}

void RecvPipeline::setWakeForEveryFrame(bool on)
{
    wakeForEveryFrame = on;
    frameInbox.setWakeForEveryFrame(on);
}

qint64 RecvPipeline::nextWakeAt() const
{
    qint64 at = -1;
    for (qint64 due : {takeDueAt, displayDueAt, fileFlushDueAt}) {
        if (due >= 0 && (at < 0 || due < at))
            at = due;
    }
    return at;
}

void RecvPipeline::wake()
{
    const qint64 now = clock->msecs();
    if (fileFlushDueAt >= 0 && fileFlushDueAt <= now) {
        fileFlushDueAt = -1;
        recvFile.flush();
    }
    if (takeDueAt >= 0 && takeDueAt <= now) {
        takeDueAt = -1;
        takeArrivedFrames();
    }
    if (displayDueAt >= 0 && displayDueAt <= clock->msecs())
        showPendingFrames(DISPLAY_SLICE_MS);
    rearm();
}

void RecvPipeline::rearm()
{
    const qint64 at = nextWakeAt();
    if (at == wakeTimerAt)
        return;
    wakeTimerAt = at;
    if (at < 0)
        wakeTimer.stop();
    else
        wakeTimer.start(int(std::max<qint64>(0, at - clock->msecs())));
}
