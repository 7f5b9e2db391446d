// The receive pipeline: every received or sent frame is cached, written to the receive file and
// shown. Frames handled within one pass of the event loop are shown together: one edit of the
// receive area, one scroll, one update of the counters.

#include "mainwindow/mainwindow.h"

#include "app/globals.h"
#include "app/verboselog.h"
#include "config/myconfigure.h"
#include "mainwindow/mainwindowui.h"
#include "mainwindow/recvfile.h"
#include "mainwindow/recvrender.h"
#include "mainwindow/recvview.h"
#include "sending/hexconvert.h"
#include "ui/dialogseam.h"

#include <QCheckBox>
#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {
int testCount = 0;
const QColor receivedMarkColor(QStringLiteral("green"));
const QColor sentMarkColor(QStringLiteral("red"));
} // namespace

void MainWindow::takeArrivedFrames()
{
    // While ticking, the display waits for the tick, which shows what is due.
    const bool ticking = !autoReplyOn;
    // A flood is handled in portions, so that the window keeps answering meanwhile.
    QElapsedTimer slice;
    slice.start();
    size_t taken = 0;
    bool more = false;
    do {
        std::vector<FrameInbox::Frame> frames = frameInbox.take(BYTES_PER_TAKE, &more);
        if (frames.empty())
            break;
        if (taken == 0 && ticking)
            receiveTickTimer.start(DISPLAY_PERIOD_MS);
        taken += frames.size();
        for (FrameInbox::Frame &frame : frames)
            handleNewRecvFrame(std::move(frame.timeStamp), std::move(frame.data));
    } while (more && slice.elapsed() < TAKE_SLICE_MS);
    if (taken == 0) {
        // The stream has paused; the inbox signals the next frame. Whatever is still waiting to
        // be shown goes out on the display timer again.
        receiveTickTimer.stop();
        if (!pendingFrames.empty() || countersDirty)
            scheduleDisplayFlush();
        return;
    }
    if (recvFile->hasPending()) {
        recvFile->flush();
        fileFlushTimer.stop();
    }
    if (ticking) {
        // Half a tick early is closer than a tick late.
        const auto sinceDisplay = [this] {
            return lastDisplayFlush.isValid() ? lastDisplayFlush.elapsed() : qint64(displayPeriodMs);
        };
        if (sinceDisplay() + DISPLAY_PERIOD_MS / 2 >= displayPeriodMs)
            showPendingFrames(DISPLAY_SLICE_MS);
        // A trickle is taken when the display is next due; a flood every DISPLAY_PERIOD_MS, so
        // that no single take grows large.
        if (!more && taken <= FEW_FRAMES_PER_TAKE) {
            receiveTickTimer.start(int(qMax<qint64>(DISPLAY_PERIOD_MS / 2,
                                                    displayPeriodMs - sinceDisplay())));
        }
    }
    // The rest once other events have been served.
    if (more)
        receiveTickTimer.start(0);
}

void MainWindow::handleNewRecvFrame(QString timeStamp, QByteArray data)
{
    ++testCount;
    verboseDebug() << "testCount" << testCount;
    showFrame(true, timeStamp, data);
    recvTotal += quint64(data.size());
    countersChanged();
    checkAutoReply(data);
}

void MainWindow::showFrame(bool received, const QString &timeStamp, const QByteArray &data)
{
    const qint64 seq = recvAreaDisplayFrame.append(received, timeStamp, data);
    writeFrameToFile(received, timeStamp, data);

    if (isFilteredOut(recvFilterOn, recvFliterStr, received && recvHex, data))
        return;
    PendingFrame frame;
    frame.sequence = seq;
    frame.received = received;
    frame.timeStamp = timeStamp;
    if (seq < 0)
        frame.data = data; // empty frames are not cached but still shown
    if (isAutoSplitterFrame) {
        frame.kind = PendingFrame::Line;
    } else if (!received) {
        frame.kind = PendingFrame::SentParagraph;
        needRecvHeader = true;
    } else if (needRecvHeader) {
        frame.kind = PendingFrame::HeaderParagraph;
        needRecvHeader = false;
    } else {
        frame.kind = PendingFrame::Continuation;
    }
    frame.chars = timeStamp.size() + 4 + (received && recvHex ? 3 : 1) * data.size();
    pendingFrames.push_back(frame);
    pendingChars += frame.chars;
    arrivedChars += frame.chars;
    // Frames beyond what the area keeps would be cut again at once: drop them before showing.
    while (pendingFrames.size() > 1
           && pendingChars - pendingFrames.front().chars >= charsWorthShowing()) {
        pendingChars -= pendingFrames.front().chars;
        pendingFrames.pop_front();
        pendingOverflowed = true;
    }
    scheduleDisplayFlush();
}

qint64 MainWindow::charsWorthShowing() const
{
    // Frames are counted at one character per byte (three in hex), which text often shows fewer
    // of (a line break is two bytes): a quarter more than the area keeps is worth showing.
    const qint64 keep = recvView->keptChars();
    return keep + keep / 4;
}

void MainWindow::countersChanged()
{
    countersDirty = true;
    scheduleDisplayFlush();
}

void MainWindow::scheduleDisplayFlush()
{
    if (displayFlushTimer.isActive() || receiveTickTimer.isActive())
        return;
    // At most one update per period, however fast frames arrive.
    const qint64 since = lastDisplayFlush.isValid() ? lastDisplayFlush.elapsed() : displayPeriodMs;
    displayFlushTimer.start(int(qMax<qint64>(0, displayPeriodMs - since)));
}

void MainWindow::flushPendingFrames()
{
    showPendingFrames(-1);
}

void MainWindow::showPendingFrames(int sliceMs)
{
    displayFlushTimer.stop();
    // The stretch of time this update catches up on, for telling how fast the text comes.
    qint64 sinceLast = 0;
    if (lastDisplayFlush.isValid())
        sinceLast = lastDisplayFlush.restart();
    else
        lastDisplayFlush.start();
    const qint64 span = qMax<qint64>(DISPLAY_PERIOD_MS, sinceLast);
    if (recvFile->hasPending())
        recvFile->flush();
    if (!pendingFrames.empty()) {
        if (pendingOverflowed)
            recvView->clear();
        pendingOverflowed = false;
        QElapsedTimer slice;
        slice.start();
        qint64 shownChars = 0;
        recvView->beginBatch();
        while (!pendingFrames.empty() && (sliceMs < 0 || slice.elapsed() < sliceMs)) {
            renderPending(pendingFrames.front());
            shownChars += pendingFrames.front().chars;
            pendingChars -= pendingFrames.front().chars;
            pendingFrames.pop_front();
        }
        recvView->endBatch();
        if (!showingInSlices) {
            // Faster than a screenful per DISPLAY_PERIOD_MS, or than the area keeps per
            // DISPLAY_STREAM_PERIOD_MS: decided on the rate, not on this update's size, so that
            // the display slows down and speeds up again at the same rate.
            const bool screenfulPerPeriod =
                shownChars * DISPLAY_PERIOD_MS > DISPLAY_STREAM_CHARS * span
                || qint64(recvView->linesInBatch()) * DISPLAY_PERIOD_MS
                       > qint64(recvView->visibleLines()) * span;
            const bool flood = arrivedChars * DISPLAY_STREAM_PERIOD_MS
                               > qint64(recvView->keptChars()) * span;
            displayPeriodMs = flood                ? DISPLAY_FLOOD_PERIOD_MS
                              : screenfulPerPeriod ? DISPLAY_STREAM_PERIOD_MS
                                                   : DISPLAY_PERIOD_MS;
            arrivedChars = 0;
        }
        // A flood is shown in slices, so the window keeps answering between them.
        showingInSlices = !pendingFrames.empty();
        if (showingInSlices)
            displayFlushTimer.start(0);
    }
    if (countersDirty) {
        ui->recvCount->setText(QString::number(recvTotal));
        ui->sendCount->setText(QString::number(sendTotal));
        countersDirty = false;
    }
}

void MainWindow::renderPending(const PendingFrame &frame)
{
    QByteArray data = frame.data;
    if (frame.sequence >= 0) {
        const qint64 index = frame.sequence - recvAreaDisplayFrame.firstSequence();
        if (index < 0)
            return; // already trimmed from the cache before it could be shown
        data = recvAreaDisplayFrame.dataAt(int(index));
    }
    const bool asHex = frame.received && recvHex;
    switch (frame.kind) {
    case PendingFrame::Line:
        recvView->appendParagraph(
            frame.timeStamp + (frame.received ? QStringLiteral(" 收: ") : QStringLiteral(" 发: ")),
            frame.received ? receivedMarkColor : sentMarkColor,
            asHex ? bytesToHex(data) : bytesToDisplayText(data));
        break;
    case PendingFrame::HeaderParagraph:
        recvView->appendParagraph(QStringLiteral("收: "), receivedMarkColor,
                                  asHex ? bytesToHex(data) : bytesToDisplayText(data));
        break;
    case PendingFrame::Continuation:
        recvView->appendPlain(asHex ? bytesToHex(data) : plainLineBreaks(bytesToText(data)));
        break;
    case PendingFrame::SentParagraph:
        recvView->appendParagraph(QStringLiteral("发: "), sentMarkColor, bytesToDisplayText(data));
        break;
    }
}

void MainWindow::writeFrameToFile(bool received, const QString &timeStamp, const QByteArray &data)
{
    if (!recvToFile)
        return;
    const QString line = recvFileLine(isAutoSplitterFrame, received, recvHex, needRecvHeader,
                                      timeStamp, data);
    verboseDebug() << line;
    recvFile->append(line);
    // Reaches the file at the end of this pass of the event loop, with the other lines of it.
    if (!fileFlushTimer.isActive())
        fileFlushTimer.start(0);
}

void MainWindow::redisplayAll()
{
    pendingFrames.clear();
    pendingChars = 0;
    pendingOverflowed = false;
    arrivedChars = 0;
    showingInSlices = false;
    recvView->clear();
    if (recvAreaDisplayFrame.isEmpty())
        return;
    verboseDebug("recvAreaDisplayFrame size %d", recvAreaDisplayFrame.size());
    if (recvAreaDisplayFrame.size() > DISPLAY_BOUND)
        recvAreaDisplayFrame.keepNewest(DISPLAY_BOUND);

    // Frames the area could not keep are not rendered only to be cut again.
    int first = recvAreaDisplayFrame.size() - 1;
    for (qint64 chars = 0; first > 0; --first) {
        chars += 20 + qint64(recvAreaDisplayFrame.dataSizeAt(first)) * (recvHex ? 3 : 1);
        if (chars >= charsWorthShowing())
            break;
    }
    recvView->beginBatch();
    bool previousKeptWasSent = true;
    for (int i = first; i < recvAreaDisplayFrame.size(); ++i) {
        const bool received = recvAreaDisplayFrame.isReceived(i);
        const QByteArray data = recvAreaDisplayFrame.dataAt(i);
        const bool asHex = received && recvHex;
        if (isFilteredOut(recvFilterOn, recvFliterStr, asHex, data))
            continue;
        const QString content = asHex ? bytesToHex(data) : bytesToDisplayText(data);
        if (isAutoSplitterFrame) {
            recvView->appendParagraph(recvAreaDisplayFrame.timeStampAt(i)
                                          + (received ? QStringLiteral(" 收: ")
                                                      : QStringLiteral(" 发: ")),
                                      received ? receivedMarkColor : sentMarkColor, content);
        } else if (!received) {
            recvView->appendParagraph(QStringLiteral("发: "), sentMarkColor, content);
        } else if (previousKeptWasSent) {
            recvView->appendParagraph(QStringLiteral("收: "), receivedMarkColor, content);
        } else {
            recvView->appendPlain(content);
        }
        previousKeptWasSent = !received;
    }
    recvView->endBatch();
}

void MainWindow::on_recvHexCheckBox_clicked()
{
    flushPendingFrames();
    recvHex = ui->recvHexCheckBox->isChecked();
    globalConfigure->recvHex = recvHex;
    globalConfigure->saveCheckOptConfig();
    redisplayAll();
}

void MainWindow::on_autoSplitterFrameCheckBox_clicked()
{
    flushPendingFrames();
    isAutoSplitterFrame = ui->autoSplitterFrameCheckBox->isChecked();
    globalConfigure->autoSplitFrame = isAutoSplitterFrame;
    globalConfigure->saveCheckOptConfig();
    verboseDebug() << "isAutoSplitterFrame" << (isAutoSplitterFrame ? "true" : "false");
    redisplayAll();
}

void MainWindow::on_recvFilterCheckBox_clicked()
{
    flushPendingFrames();
    recvFilterOn = ui->recvFilterCheckBox->isChecked();
    if (!ui->recvFilterLineEdit->text().trimmed().isEmpty())
        redisplayAll();
}

void MainWindow::on_recvFilterLineEdit_editingFinished()
{
    flushPendingFrames();
    recvFliterStr = ui->recvFilterLineEdit->text().trimmed();
    globalConfigure->filterStr = recvFliterStr;
    globalConfigure->saveCheckOptConfig();
    verboseDebug("recvFliterStr %s", qUtf8Printable(recvFliterStr));
    redisplayAll();
}

void MainWindow::on_recvFilterLineEdit_returnPressed()
{
    // Return also ends the editing, which is where the filter is taken.
}

void MainWindow::on_recvClearBtn_clicked()
{
    pendingFrames.clear();
    pendingChars = 0;
    pendingOverflowed = false;
    arrivedChars = 0;
    showingInSlices = false;
    recvAreaDisplayFrame.clear();
    recvView->clear();
    recvTotal = 0;
    sendTotal = 0;
    ui->recvCount->setText(QStringLiteral("0"));
    ui->sendCount->setText(QStringLiteral("0"));
    countersDirty = false;
    needRecvHeader = true;
}

void MainWindow::on_recvToFileCheckBox_clicked()
{
    QCheckBox *box = ui->recvToFileCheckBox;
    if (!box->isChecked()) {
        recvToFile = false;
        recvFile->close();
        return;
    }
    const QString fileName = DialogSeam::getSaveFileName(this, QStringLiteral("保存输出到文件"),
                                                         QString(), QStringLiteral("本本文件(*txt)"));
    QString refusal;
    if (fileName.isEmpty())
        refusal = QStringLiteral("没有选择保存文件");
    else if (!recvFile->open(fileName))
        refusal = QStringLiteral("打开文件失败");
    if (!refusal.isEmpty()) {
        showToast(refusal, scaled(150), box->x() - scaled(30), box->y() - box->height() - scaled(30),
                  true);
        box->setChecked(false);
        recvToFile = false;
        return;
    }
    recvToFile = true;
}
