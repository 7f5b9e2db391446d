/*
 * Feeds frames with fixed time stamps into a main window and compares the receive area, the byte
 * counter, the frame cache and the receive file with the expected text. Each test builds its own
 * window, sets the options through their check boxes, hands over the frames and then either
 * flushes them or lets the event loop deliver them. The same frames take separate paths to the
 * view, the cache and the file, so a filter or a length bound on the view must not affect what the
 * file holds. Long paragraphs are kept in several text blocks, and a good part of the checks makes
 * sure that these cuts are neither seen nor copied. The last test runs the full way from a
 * pseudo-terminal to the file and back to bytes.
 */
#include "common/frametime.h"
#include "common/ptypair.h"
#include "mainwindow/mainwindowfixture.h"
#include "receiveui/recvtextedit.h"
#include "receiveui/recvview.h"
#include "sending/hexconvert.h"
#include "ui/dialogseam.h"

#include <QtTest>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <thread>

using ShownFrame = QPair<bool, QByteArray>; // received?, bytes
using FrameList = QList<ShownFrame>;
// Lets a list of frames be a column of a data table. The aliases are needed for it, because the
// comma inside QPair<bool, QByteArray> would split the macro's argument.
Q_DECLARE_METATYPE(FrameList)

namespace {
// Keeps debug lines out of the output, which thousands of frames would otherwise fill. Results of
// checks are reported by QTest itself and do not pass through here.
void quiet(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    if (type != QtDebugMsg)
        fprintf(stderr, "%s\n", qPrintable(msg));
}
} // namespace

class TestRecvDisplay : public QObject
{
    Q_OBJECT
private slots:
    // Paired with cleanup(), which puts back the saved handler after each test, failed ones
    // included.
    void init() { previousHandler = qInstallMessageHandler(quiet); }
    void cleanup() { qInstallMessageHandler(previousHandler); }
    void rendering_data();
    void rendering();
    void marksAreColoured();
    void longTextReadsAsOneParagraph_data();
    void longTextReadsAsOneParagraph();
    void liveViewKeepsTheNewestCharacters_data();
    void liveViewKeepsTheNewestCharacters();
    void aFloodShownInSlicesEndsAtItsNewestFrame();
    void continuousParagraphsStayShort();
    void rebuildShowsTheNewest5000Only();
    void countersAndClear();
    void receiveFileLines_data();
    void receiveFileLines();
    void receiveFileRefusals();
    void rawCaptureHoldsTheReceivedBytesOnly_data();
    void rawCaptureHoldsTheReceivedBytesOnly();
    void failedWriteEndsTheReceiveFile_data();
    void failedWriteEndsTheReceiveFile();
    void binaryCaptureDecodesToTheSentBytes();

private:
    // Reads the text with the inner cuts removed. The document's own plain text would show a line
    // break at every block, also where a paragraph is merely continued.
    static QString viewText(const MainWindowFixture &f)
    {
        return f.widget<RecvTextEdit>("recvPlainTextEdit")->shownText();
    }
    // Received frames enter where the port's frames do, sent ones go straight to the receiver. The
    // flush at the end makes the view complete before this returns.
    static void feed(MainWindow *w, const FrameList &frames)
    {
        int n = 0;
        for (const ShownFrame &frame : frames) {
            // Stamps count up from 10:00:00.001 over both directions and start again with each
            // call. Three digits hold for up to 999 frames.
            const QString stamp = QStringLiteral("10:00:00.%1").arg(++n, 3, 10, QLatin1Char('0'));
            if (frame.first)
                w->handleNewRecvFrame(receivedAt(stamp, frame.second));
            else
                w->receiver().showFrame(sentAt(stamp, frame.second));
        }
        w->flushPendingFrames();
    }
    /** Ticks the receive options' boxes as asked; a filter text also switches the filter on. */
    static void setOptions(const MainWindowFixture &f, bool hex, bool frameLines,
                           const QString &filter = QString())
    {
        // Clicks when the state differs from the one asked for, so the defaults of the window do
        // not matter. A real click also runs the slots that redraw the view.
        if (f.widget<QCheckBox>("recvHexCheckBox")->isChecked() != hex)
            f.widget<QCheckBox>("recvHexCheckBox")->click();
        if (f.widget<QCheckBox>("autoSplitterFrameCheckBox")->isChecked() != frameLines)
            f.widget<QCheckBox>("autoSplitterFrameCheckBox")->click();
        // The text is entered before the filter is switched on. The filter box is clicked without
        // a look at its state, so this expects it to be off and suits one call per window.
        if (!filter.isEmpty()) {
            setFilter(f, filter);
            f.widget<QCheckBox>("recvFilterCheckBox")->click();
        }
    }
    static void setFilter(const MainWindowFixture &f, const QString &text)
    {
        auto *edit = f.widget<QLineEdit>("recvFilterLineEdit");
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, text);
        // Return ends the edit, as it does for a user. Typing alone may leave the new text
        // unapplied.
        QTest::keyClick(edit, Qt::Key_Return);
    }
    QtMessageHandler previousHandler = nullptr;
};

// The column toggleAfter names a check box that is clicked after the frames have arrived. Such
// rows test the redraw from the cache, which must give the same text as if the option had been set
// from the start.
void TestRecvDisplay::rendering_data()
{
    QTest::addColumn<bool>("hex");
    QTest::addColumn<bool>("frameLines");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<FrameList>("frames");
    QTest::addColumn<QString>("toggleAfter");
    QTest::addColumn<QString>("shown");

    // Five bytes with a zero in the middle: text mode shows the two before it, hex mode shows all
    // five.
    const QByteArray zero("AB\0CD", 5);
    QTest::newRow("text lines stop at a zero byte")
        << false << true << "" << FrameList{{true, zero}} << ""
        << "10:00:00.001 收: AB";
    QTest::newRow("hex lines show every byte")
        << true << true << "" << FrameList{{true, zero}} << ""
        << "10:00:00.001 收: 41 42 00 43 44 ";
    QTest::newRow("markup is shown as sent")
        << false << true << "" << FrameList{{true, "a<b>&c</b>"}} << ""
        << "10:00:00.001 收: a<b>&c</b>";
    QTest::newRow("CR LF breaks the line, blanks kept")
        << false << true << "" << FrameList{{true, "a  b\r\nc"}} << ""
        << "10:00:00.001 收: a  b\nc";
    // The mode applies to received data alone, so the "AT" that was sent stays readable next to
    // hex.
    QTest::newRow("sent frames are text in hex mode")
        << true << true << "" << FrameList{{true, "\x01"}, {false, "AT"}} << ""
        << "10:00:00.001 收: 01 \n10:00:00.002 发: AT";
    // In continuous mode a mark appears where the direction changes: "ab" and "cd" run together,
    // the sent frame takes its own line, and "ef" opens a new run with a new mark.
    QTest::newRow("continuous around a sent frame")
        << false << false << ""
        << FrameList{{true, "ab"}, {true, "cd"}, {false, "go"}, {true, "ef"}} << ""
        << "收: abcd\n发: go\n收: ef";
    QTest::newRow("continuous hex")
        << true << false << "" << FrameList{{true, "\x01\x02"}, {true, "\x03"}} << ""
        << "收: 01 02 03 ";
    // The first frame lacks "cd" and is hidden, yet the next ones keep the stamps .002 and .003.
    // Sent frames are shown here as well when they contain the text.
    QTest::newRow("filter on text")
        << false << true << "cd" << FrameList{{true, "abc"}, {true, "xcdx"}, {false, "cd"}} << ""
        << "10:00:00.002 收: xcdx\n10:00:00.003 发: cd";
    // In hex mode the filter is matched against the hex pairs, so 1f 0b differs from "1f 0a" in
    // its last digit and is hidden.
    QTest::newRow("filter on hex pairs")
        << true << true << "1f 0a" << FrameList{{true, "\x1f\x0a"}, {true, "\x1f\x0b"}} << ""
        << "10:00:00.001 收: 1f 0a ";
    QTest::newRow("rebuild to hex")
        << false << true << "" << FrameList{{true, "A"}, {false, "B"}} << "recvHexCheckBox"
        << "10:00:00.001 收: 41 \n10:00:00.002 发: B";
    QTest::newRow("rebuild to continuous")
        << false << true << "" << FrameList{{true, "ab"}, {true, "cd"}, {false, "go"}, {true, "ef"}}
        << "autoSplitterFrameCheckBox"
        << "收: abcd\n发: go\n收: ef";
    QTest::newRow("rebuild to frame lines")
        << false << false << "" << FrameList{{true, "ab"}, {false, "go"}}
        << "autoSplitterFrameCheckBox"
        << "10:00:00.001 收: ab\n10:00:00.002 发: go";
}

void TestRecvDisplay::rendering()
{
    QFETCH(bool, hex);
    QFETCH(bool, frameLines);
    QFETCH(QString, filter);
    QFETCH(FrameList, frames);
    QFETCH(QString, toggleAfter);
    QFETCH(QString, shown);

    MainWindowFixture f;
    MainWindow *w = f.createWindow();
    // Options come before the frames, so that the first drawing already uses them. The click
    // further down then tests the redraw on its own.
    setOptions(f, hex, frameLines, filter);
    feed(w, frames);
    if (!toggleAfter.isEmpty())
        f.widget<QCheckBox>(qPrintable(toggleAfter))->click();
    QCOMPARE(viewText(f), shown);
}

void TestRecvDisplay::marksAreColoured()
{
    MainWindowFixture f;
    MainWindow *w = f.createWindow();
    feed(w, {{true, "in"}, {false, "out"}});
    QTextDocument *doc = f.widget<QPlainTextEdit>("recvPlainTextEdit")->document();
    // Frame lines may share a paragraph, so lines are found in the text, not as paragraphs.
    const QStringList lines = viewText(f).split(QLatin1Char('\n'));
    // Turns a line and an offset in it into a document position. The 1 per earlier line stands for
    // its line end, which takes one position whether it is a new block or a break inside one.
    auto colourAt = [doc, &lines](int line, int offset) {
        int position = 0;
        for (int i = 0; i < line; ++i)
            position += lines.at(i).size() + 1;
        QTextCursor c(doc);
        // charFormat() describes the character before the cursor, so the cursor goes one past the
        // wanted character.
        c.setPosition(position + offset + 1);
        return c.charFormat().foreground().color();
    };
    // Offset 0 is the first character of the time stamp, so the colour covers the stamp as well as
    // the mark: green for received, red for sent.
    QCOMPARE(colourAt(0, 0), QColor("green"));
    QCOMPARE(colourAt(1, 0), QColor("red"));
    // The data itself is in the normal colour.
    QCOMPARE(colourAt(0, int(QStringLiteral("10:00:00.001 收: ").size())), QColor(Qt::black));
}

namespace {
// Text of n characters with a blank now and then, as a device's log would read.
QByteArray sampleText(int n, char first = 'a')
{
    QByteArray text(n, Qt::Uninitialized);
    // Every 37th character is a blank and the letters repeat every 26, so the word wrap has places
    // to break and a shifted or lost piece is noticed. A length of 0 gives an empty array.
    for (int i = 0; i < n; ++i)
        text[i] = i % 37 == 36 ? ' ' : char(first + i % 26);
    return text;
}

// A cut in view must sit where the widget wraps the paragraph anyway: laid out as one paragraph
// from the start of the piece above it, the text has a line starting at the cut.
void checkCutsInViewAreInvisible(RecvTextEdit *edit)
{
    QTextDocument *doc = edit->document();
    QFont font = doc->defaultFont();
    // Where a line wraps depends on the glyph widths, so the reference layout needs the font to
    // behave as it does in the area.
    font.setStyleStrategy(QFont::PreferNoShaping);
    // The widget lays text out as wide as its viewport, less the document's margins.
    const qreal width = edit->viewport()->width() - 2 * doc->documentMargin();
    // The range is limited to the blocks in the viewport. Cuts outside it need not be placed for
    // the current width yet.
    const QTextBlock top = edit->cursorForPosition(QPoint(0, 0)).block();
    const QTextBlock bottom =
        edit->cursorForPosition(QPoint(0, edit->viewport()->height() - 1)).block();
    // Starts one below the top block, because a cut at the start of the top block lies at or above
    // the edge of the view. The bottom block is included.
    for (QTextBlock b = top.next(); b.isValid() && b.blockNumber() <= bottom.blockNumber();
         b = b.next()) {
        // Real line ends are skipped, as a new line starts there in any layout.
        if (!RecvTextEdit::isCut(b))
            continue;
        const QString above = b.previous().text();
        // The two pieces are put together again and wrapped with the document's own options. If
        // the piece above has 3000 characters, one of the resulting lines has to start at offset
        // 3000.
        QTextLayout oneParagraph(above + b.text(), font);
        oneParagraph.setTextOption(doc->defaultTextOption());
        oneParagraph.beginLayout();
        bool cutAtLineStart = false;
        for (QTextLine line = oneParagraph.createLine(); line.isValid();
             line = oneParagraph.createLine()) {
            // A line has no extent until its width is set, so this must happen before the next
            // createLine(). That call returns an invalid line once the text is used up.
            line.setLineWidth(width);
            cutAtLineStart = cutAtLineStart || line.textStart() == above.size();
        }
        oneParagraph.endLayout();
        // A failure ends this helper only; the calling test is marked as failed but runs on. The
        // message gives the place of the cut.
        QVERIFY2(cutAtLineStart, qPrintable(QStringLiteral("cut after %1 characters of block %2")
                                                .arg(above.size())
                                                .arg(b.blockNumber() - 1)));
    }
}
} // namespace

void TestRecvDisplay::longTextReadsAsOneParagraph_data()
{
    // The area holds long paragraphs in pieces of about RecvView::PARAGRAPH_LIMIT characters;
    // the pieces must neither show nor be copied as line breaks.
    QTest::addColumn<bool>("hex");
    QTest::addColumn<bool>("frameLines");
    QTest::addColumn<FrameList>("frames");
    QTest::addColumn<QString>("copied");

    const QString line1 = QStringLiteral("10:00:00.001 收: ");
    const QString line2 = QStringLiteral("10:00:00.002 收: ");
    const int limit = RecvView::PARAGRAPH_LIMIT;
    // The stamp and the mark take up part of the first piece, so they are subtracted from the
    // limit.
    const int room = limit - int(line1.size()); // content that fills the first piece
    // The first three lengths lie around the edge: one character short of a full piece, exactly
    // full, and one character over. The long ones need further pieces.
    for (int n : {room - 1, room, room + 1, 6000, 20000}) {
        const QByteArray text = sampleText(n);
        QTest::addRow("text line of %d", n)
            << false << true << FrameList{{true, text}} << line1 + QString::fromLatin1(text);
    }
    // A byte takes three characters in hex, two digits and a blank, so a third of the room fills a
    // piece and one byte more exceeds it.
    for (int n : {room / 3, room / 3 + 1, 1500}) {
        const QByteArray bytes = sampleText(n);
        QTest::addRow("hex line of %d bytes", n)
            << true << true << FrameList{{true, bytes}} << line1 + bytesToHex(bytes);
    }
    // Between the two frames stands a real line end, which must be copied, while the cuts inside
    // each frame must not.
    const QByteArray a = sampleText(5000), b = sampleText(5000, 'A');
    QTest::newRow("two long lines")
        << false << true << FrameList{{true, a}, {true, b}}
        << line1 + QString::fromLatin1(a) + "\n" + line2 + QString::fromLatin1(b);
    QTest::newRow("continuous text, one frame of 6000")
        << false << false << FrameList{{true, sampleText(6000)}}
        << "收: " + QString::fromLatin1(sampleText(6000));
    // The frames end after 2000, 4000 and 6000 characters, so pieces and frames need not end
    // together. Different letters in the middle frame show a wrong order.
    QTest::newRow("continuous text, frames across the piece size")
        << false << false
        << FrameList{{true, sampleText(2000)},
                     {true, sampleText(2000, 'A')},
                     {true, sampleText(2000)}}
        << "收: "
               + QString::fromLatin1(sampleText(2000) + sampleText(2000, 'A') + sampleText(2000));
    QTest::newRow("continuous hex")
        << true << false << FrameList{{true, sampleText(1000)}, {true, sampleText(1000, 'A')}}
        << "收: " + bytesToHex(sampleText(1000) + sampleText(1000, 'A'));
    // Each CR LF counts as one line end, including the last, so the expected text ends with an
    // empty line.
    QByteArray lines;
    QString linesShown = line1;
    for (int i = 0; i < 40; ++i) {
        lines += "line " + QByteArray::number(i) + "\r\n";
        linesShown += QStringLiteral("line %1\n").arg(i);
    }
    QTest::newRow("line breaks stay line breaks")
        << false << true << FrameList{{true, lines}} << linesShown;
}

void TestRecvDisplay::longTextReadsAsOneParagraph()
{
    QFETCH(bool, hex);
    QFETCH(bool, frameLines);
    QFETCH(FrameList, frames);
    QFETCH(QString, copied);

    MainWindowFixture f;
    MainWindow *w = f.createWindow();
    setOptions(f, hex, frameLines);
    feed(w, frames);
    auto *edit = f.widget<RecvTextEdit>("recvPlainTextEdit");
    // The clipboard is emptied first. Otherwise a copy that did nothing would pass with the text
    // left from the call before.
    auto copy = [edit] {
        QApplication::clipboard()->clear();
        edit->selectAll();
        edit->copy();
        return QApplication::clipboard()->text();
    };
    QCOMPARE(copy(), copied);
    checkCutsInViewAreInvisible(edit);
    // A copy of part of it reads the same.
    QTextCursor part(edit->document());
    // Leaves out the first three characters, so a partial selection that still runs across the
    // cuts is copied. No cut lies that early, hence mid(3) of the full text is expected.
    part.setPosition(3);
    part.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    edit->setTextCursor(part);
    edit->copy();
    QCOMPARE(QApplication::clipboard()->text(), copied.mid(3));

    // At another width the text wraps elsewhere, and so do the cuts; the text stays the same.
    w->resize(w->width() * 2 / 3, w->height());
    checkCutsInViewAreInvisible(edit);
    // Moving the cuts changes the blocks of the document, so the whole text is copied again to
    // show that no character was lost or doubled on the way.
    QCOMPARE(copy(), copied);
    // Scrolled up, the cuts that come into view are placed too.
    edit->verticalScrollBar()->setValue(edit->verticalScrollBar()->maximum() / 2);
    checkCutsInViewAreInvisible(edit);
    QCOMPARE(copy(), copied);
}

void TestRecvDisplay::liveViewKeepsTheNewestCharacters_data()
{
    // The live area is bounded in characters only: many small frames all stay, a long stream
    // keeps at least the newest DISPLAY_CHAR_BOUND characters, cut at a frame.
    QTest::addColumn<bool>("hex");
    QTest::addColumn<bool>("frameLines");
    QTest::addColumn<int>("frameCount");
    QTest::addColumn<int>("frameSize");
    QTest::addColumn<int>("framesPerUpdate");
    // Small frames in great number stay far below the bound in characters. This row would fail if
    // the live view were limited by its count of frames or lines.
    QTest::newRow("6500 small frames") << false << true << 6500 << 4 << 6500;
    QTest::newRow("byte by byte, continuous") << false << false << 6000 << 1 << 100;
    QTest::newRow("1 MiB burst") << false << true << 1024 << 1024 << 1024;
    // 1400 frames of 1500 bytes make 2,100,000 bytes, or 6,300,000 characters in hex before
    // stamps. The next row sends the same amount in one update, where trimming cannot spread over
    // several.
    QTest::newRow("hex stream beyond the bound") << true << true << 1400 << 1500 << 100;
    QTest::newRow("hex flood beyond the bound in one update")
        << true << true << 1400 << 1500 << 1400;
    QTest::newRow("continuous stream beyond the bound") << false << false << 5000 << 1000 << 250;
}

void TestRecvDisplay::liveViewKeepsTheNewestCharacters()
{
    QFETCH(bool, hex);
    QFETCH(bool, frameLines);
    QFETCH(int, frameCount);
    QFETCH(int, frameSize);
    QFETCH(int, framesPerUpdate);

    MainWindowFixture f;
    MainWindow *w = f.createWindow();
    setOptions(f, hex, frameLines);
    const QString stamp = QStringLiteral("10:00:00.000");
    QStringList shown; // every frame's text as the area shows it, oldest first
    for (int i = 0; i < frameCount; ++i) {
        // The data starts with the frame number, so that lost or swapped frames are noticed:
        // number 42 in a frame of 1000 bytes begins with 00000042. In shorter frames the number is
        // cut to the frame's size, and 12 in a single byte leaves "1".
        QByteArray data = QByteArray::number(i).rightJustified(qMin(frameSize, 8), '0', true);
        data += sampleText(frameSize - data.size());
        w->handleNewRecvFrame(receivedAt(stamp, data));
        const QString content = hex ? bytesToHex(data) : QString::fromLatin1(data);
        // The line end belongs to the front of the following frame, not to the end of its own. The
        // newest frame thus stays without one, as in the view.
        if (frameLines)
            shown << (i == 0 ? QString() : QStringLiteral("\n")) + stamp + " 收: " + content;
        else
            shown << (i == 0 ? QStringLiteral("收: ") : QString()) + content;
        // Sets how many frames reach the view at a time. The flush after the loop picks up a
        // remainder that does not fill an update.
        if ((i + 1) % framesPerUpdate == 0)
            w->flushPendingFrames();
    }
    w->flushPendingFrames();

    const QString all = shown.join(QString());
    const QString view = viewText(f);
    const int bound = RecvPipeline::DISPLAY_CHAR_BOUND;
    // Below the bound nothing may be missing. The sizes are compared first because their mismatch
    // is far easier to read than two long texts.
    if (all.size() <= bound) {
        QCOMPARE(view.size(), all.size());
        QCOMPARE(view, all);
    } else {
        // The newest frames, whole, and at least the bound's worth of them.
        QVERIFY2(view.size() >= bound, qPrintable(QString::number(view.size())));
        // The view may run over the bound by an eighth of it and two frames, as it is trimmed in
        // larger portions and at whole frames.
        QVERIFY2(view.size() <= bound + bound / 8 + 2 * shown.last().size(),
                 qPrintable(QString::number(view.size())));
        // What remains must be an unbroken end of the full text. With frame lines it must also
        // begin with a stamp, without the line end that stood before it.
        QVERIFY(all.endsWith(view));
        if (frameLines)
            QVERIFY2(view.startsWith(stamp + " 收: "), qPrintable(view.left(40)));
    }
    // The cache holds every frame, whatever the area shows.
    QCOMPARE(w->frameCache().size(), frameCount);
}

void TestRecvDisplay::aFloodShownInSlicesEndsAtItsNewestFrame()
{
    // More than the area keeps, arriving at once: shown in slices on the event loop, the view
    // following the end only now and then. When the update is done the newest frame is in view,
    // with the cuts in view placed.
    MainWindowFixture f;
    MainWindow *w = f.createWindow();
    // Hex and frame lines give the largest amount of text per byte.
    setOptions(f, true, true);
    const QString stamp = QStringLiteral("10:00:00.000");
    QByteArray last;
    for (int i = 0; i < 1400; ++i) {
        // 8 digits and 1492 filler bytes make 1500 per frame. The number makes the last frame
        // unlike the others, so waiting for its hex text cannot succeed early.
        last = QByteArray::number(i).rightJustified(8, '0') + QByteArray(1492, char(i));
        w->handleNewRecvFrame(receivedAt(stamp, last));
    }
    auto *edit = f.widget<RecvTextEdit>("recvPlainTextEdit");
    QScrollBar *bar = edit->verticalScrollBar();
    const QString newest = bytesToHex(last);
    // No flushPendingFrames() here: the retry keeps the event loop running, and that loop has to
    // deliver the slices by itself.
    QTRY_VERIFY_WITH_TIMEOUT(viewText(f).endsWith(newest), 20000);
    // Checked without a further wait, because the scroll position must be right as soon as the
    // newest text is in. The check after it rules out a view too short to scroll.
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY(bar->maximum() > 0);
    checkCutsInViewAreInvisible(edit);
}

void TestRecvDisplay::continuousParagraphsStayShort()
{
    MainWindowFixture f;
    MainWindow *w = f.createWindow();
    // Both boxes are clicked once: the first turns frame lines off, the second turns hex on.
    f.widget<QCheckBox>("autoSplitterFrameCheckBox")->click();
    f.widget<QCheckBox>("recvHexCheckBox")->click();
    const QByteArray frame(100, '\x5a');
    // 2000 frames of 100 bytes, flushed 100 at a time, so paragraphs have to be continued both
    // within an update and from one update to the next.
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < 100; ++i)
            w->handleNewRecvFrame(receivedAt("10:00:00.000", frame));
        w->flushPendingFrames();
    }
    QTextDocument *doc = f.widget<QPlainTextEdit>("recvPlainTextEdit")->document();
    // The stream holds no line end, so more than one block proves that the paragraph was divided.
    QVERIFY(doc->blockCount() > 1);
    // A frame takes 300 characters in hex. A block may therefore pass the limit by one frame, but
    // not by more.
    for (QTextBlock b = doc->firstBlock(); b.isValid(); b = b.next())
        QVERIFY2(b.length() <= RecvView::PARAGRAPH_LIMIT + 300,
                 qPrintable(QString::number(b.length())));
    // Nothing is lost by continuing in new paragraphs: every byte is still shown.
    QCOMPARE(viewText(f), "收: " + bytesToHex(QByteArray(2000 * 100, '\x5a')));
}

void TestRecvDisplay::rebuildShowsTheNewest5000Only()
{
    MainWindowFixture f;
    MainWindow *w = f.createWindow();
    for (int i = 0; i < 6000; ++i)
        w->handleNewRecvFrame(receivedAt("10:00:00.000", QByteArray::number(i)));
    w->flushPendingFrames();
    // The click redraws the view from the cache, and this cuts the cache itself to its newest 5000
    // frames.
    f.widget<QCheckBox>("recvHexCheckBox")->click();
    QCOMPARE(w->frameCache().size(), 5000);
    QStringList lines = viewText(f).split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 5000);
    // Short frames share paragraphs: one each would cost a long capture its memory.
    QTextDocument *doc = f.widget<QPlainTextEdit>("recvPlainTextEdit")->document();
    // 5000 / 8 allows 625 blocks, so a block has to hold eight lines on average.
    QVERIFY2(doc->blockCount() <= 5000 / 8, qPrintable(QString::number(doc->blockCount())));
    // Of the frames 0 to 5999 the last 5000 begin with number 1000.
    QCOMPARE(lines.first(), "10:00:00.000 收: " + bytesToHex("1000"));
    // Later rebuilds never bring the older frames back.
    f.widget<QCheckBox>("recvHexCheckBox")->click();
    lines = viewText(f).split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 5000);
    QCOMPARE(lines.first(), QStringLiteral("10:00:00.000 收: 1000"));
}

void TestRecvDisplay::countersAndClear()
{
    MainWindowFixture f;
    MainWindow *w = f.createWindow();
    f.widget<QCheckBox>("autoSplitterFrameCheckBox")->click(); // continuous
    feed(w, {{true, "abc"}, {true, "de"}});
    // Three and two bytes. The mark in the view is not counted.
    QCOMPARE(f.widget<QLabel>("recvCount")->text(), QStringLiteral("5"));
    f.widget<QPushButton>("recvClearBtn")->click();
    QCOMPARE(f.widget<QLabel>("recvCount")->text(), QStringLiteral("0"));
    QCOMPARE(f.widget<QLabel>("sendCount")->text(), QStringLiteral("0"));
    QCOMPARE(viewText(f), QString());
    QVERIFY(w->frameCache().isEmpty());
    // The mark must come back after clearing. If the continuous mode still remembered the earlier
    // received run, the view would show "x" alone.
    feed(w, {{true, "x"}});
    QCOMPARE(viewText(f), QStringLiteral("收: x"));
}

void TestRecvDisplay::receiveFileLines_data()
{
    QTest::addColumn<bool>("hex");
    QTest::addColumn<bool>("frameLines");
    QTest::addColumn<bool>("filterAll");
    QTest::addColumn<FrameList>("frames");
    QTest::addColumn<QByteArray>("file");
    // The frames cover a CR LF at the end, a zero byte in the middle, a sent frame and a control
    // byte. The rows show how the modes treat the same four.
    const FrameList frames{
        {true, "ab\r\n"}, {true, QByteArray("c\0d", 3)}, {false, "AT\r\n"}, {true, "\x01"}};
    // In text form the trailing CR LF is replaced by the file's own line end, and the second frame
    // stops at its zero byte. The byte 01 is written as it is.
    const QByteArray textLines("10:00:00.001 收: ab\n10:00:00.002 收: c\n10:00:00.003 发: AT\n"
                               "10:00:00.004 收: \x01\n");
    QTest::newRow("text lines") << false << true << false << frames << textLines;
    QTest::newRow("hex lines") << true << true << false << frames
                               << QByteArray(
                                      "10:00:00.001 收: 61 62 0d 0a \n10:00:00.002 收: 63 00 64 \n"
                                      "10:00:00.003 发: AT\n10:00:00.004 收: 01 \n");
    // The line end of the first frame is dropped, so "ab" and "c" join. Nothing separates the sent
    // "AT" from the mark that follows, as a sent frame has a line break before it only.
    QTest::newRow("continuous text")
        << false << false << false << frames << QByteArray("收: abc\n发: AT收: \x01");
    QTest::newRow("continuous hex") << true << false << false << frames
                                    << QByteArray("收: 61 62 0d 0a 63 00 64 \n发: AT收: 01 ");
    QTest::newRow("the filter does not apply to the file")
        << false << true << true << frames << textLines;
}

void TestRecvDisplay::receiveFileLines()
{
    QFETCH(bool, hex);
    QFETCH(bool, frameLines);
    QFETCH(bool, filterAll);
    QFETCH(FrameList, frames);
    QFETCH(QByteArray, file);

    MainWindowFixture f;
    MainWindow *w = f.createWindow();
    setOptions(f, hex, frameLines, filterAll ? QStringLiteral("nothing matches this") : QString());

    const QString path = f.dir.filePath("capture.txt");
    // The answer must be waiting before the click, since the dialog is asked for while the click
    // is handled.
    DialogSeam::answerNextSaveFileName(path);
    auto *box = f.widget<QCheckBox>("recvToFileCheckBox");
    box->click();
    QVERIFY(box->isChecked());
    int n = 0;
    // Repeats feed() without its flush, so the single pass of the event loop below is what the
    // lines get before the file is read.
    for (const ShownFrame &frame : frames) {
        const QString stamp = QStringLiteral("10:00:00.%1").arg(++n, 3, 10, QLatin1Char('0'));
        if (frame.first)
            w->handleNewRecvFrame(receivedAt(stamp, frame.second));
        else
            w->receiver().showFrame(sentAt(stamp, frame.second));
    }
    // Every line reaches the file within the pass of the event loop that handled its frame.
    QCoreApplication::processEvents();
    // Read while the capture is still on, so the lines must have left the program's buffers and
    // not wait for the file to be closed.
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), file);
    // Shows that the filter was really in force; without this the row would also pass with the
    // filter off.
    if (filterAll)
        QCOMPARE(viewText(f), QString());
    box->click();
    QVERIFY(!box->isChecked());
}

void TestRecvDisplay::receiveFileRefusals()
{
    MainWindowFixture f;
    MainWindow *w = f.createWindow();
    auto *box = f.widget<QCheckBox>("recvToFileCheckBox");
    auto *toast = f.widget<QLabel>("toastLabel");
    // An empty name is how a cancelled dialog is reported. The box must go back to unticked, as no
    // file is open.
    DialogSeam::answerNextSaveFileName(QString());
    box->click();
    QVERIFY(!box->isChecked());
    QCOMPARE(toast->text(), QStringLiteral("没有选择保存文件"));
    // The message belongs next to the box that was clicked. The offsets go through scaled(), so
    // that the check holds at other display scales.
    QCOMPARE(toast->pos(),
             QPoint(box->x() - w->scaled(30), box->y() - box->height() - w->scaled(30)));

    DialogSeam::answerNextSaveFileName(f.dir.path()); // a directory cannot be opened as a file
    box->click();
    QVERIFY(!box->isChecked());
    QCOMPARE(toast->text(), QStringLiteral("打开文件失败"));
    // Nothing is written while the option is off.
    w->handleNewRecvFrame(receivedAt("10:00:00.000", "abc"));
    // No check follows. The frame just has to pass through with no file open after two refused
    // attempts.
    QCoreApplication::processEvents();
}

void TestRecvDisplay::rawCaptureHoldsTheReceivedBytesOnly_data()
{
    QTest::addColumn<bool>("hex");
    QTest::addColumn<bool>("frameLines");
    // Two opposite settings of the view. The expected file is the same for both, so the test has
    // no column for it.
    QTest::newRow("text lines") << false << true;
    QTest::newRow("continuous hex") << true << false;
}

// The second filter of the dialog: every received byte as it came, whatever the view shows, and
// nothing else (no sent frames, no time stamps, no marks).
void TestRecvDisplay::rawCaptureHoldsTheReceivedBytesOnly()
{
    QFETCH(bool, hex);
    QFETCH(bool, frameLines);
    MainWindowFixture f;
    MainWindow *w = f.createWindow();
    // The filter hides the frames from the view, yet the bytes must still reach the file.
    setOptions(f, hex, frameLines, QStringLiteral("nothing matches this"));
    const QString path = f.dir.filePath("capture.bin");
    // The second argument is the file type picked in the dialog. It selects the raw capture, and
    // the rest works as for the text file.
    DialogSeam::answerNextSaveFileName(path, QStringLiteral("原始数据 (*.bin)"));
    auto *box = f.widget<QCheckBox>("recvToFileCheckBox");
    box->click();
    QVERIFY(box->isChecked());
    // Holds what text handling would change or lose: CR LF, a zero byte and the bytes ff and fe,
    // which do not occur in UTF-8. The length is needed because of the zero.
    const QByteArray first("ab\r\n\0c\xff\xfe\n", 9);
    const QByteArray second("\xe2\x80\xae\r");
    // The sent frame and the empty one must add nothing, so the file is simply the first and the
    // second data in a row.
    feed(w, {{true, first}, {false, "AT\r\n"}, {true, QByteArray()}, {true, second}});
    QCoreApplication::processEvents();
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), first + second);
    box->click();
    QVERIFY(!box->isChecked());
}

void TestRecvDisplay::failedWriteEndsTheReceiveFile_data()
{
    // A null filter leaves the dialog's default type, the text file. The other value picks the raw
    // capture, which has to report failures in the same way.
    QTest::addColumn<QString>("filter");
    QTest::newRow("text") << QString();
    QTest::newRow("raw") << QStringLiteral("原始数据 (*.bin)");
}

// A full disk: every write fails with ENOSPC. The box used to stay ticked while nothing reached
// the file.
void TestRecvDisplay::failedWriteEndsTheReceiveFile()
{
    QFETCH(QString, filter);
    // A device of Linux that can be opened for writing but refuses the data. Where it does not
    // exist, the test is skipped.
    if (!QFileInfo(QStringLiteral("/dev/full")).exists())
        QSKIP("needs /dev/full");
    MainWindowFixture f;
    MainWindow *w = f.createWindow();
    setOptions(f, false, true);
    DialogSeam::answerNextSaveFileName(QStringLiteral("/dev/full"), filter);
    auto *box = f.widget<QCheckBox>("recvToFileCheckBox");
    box->click();
    QVERIFY(box->isChecked()); // it opens like any file

    feed(w, {{true, "abc\r\n"}});
    // The data may sit in a buffer until the event loop writes it out, so the failure is expected
    // after this pass and not right after feed().
    QCoreApplication::processEvents();
    QVERIFY(!box->isChecked());
    auto *toast = f.widget<QLabel>("toastLabel");
    QVERIFY(toast->isVisible());
    QVERIFY2(toast->text().startsWith(QStringLiteral("写入文件失败：")), qPrintable(toast->text()));
    // The system's own reason is part of the message, so the user learns why the file ended.
    QVERIFY2(toast->text().contains(QStringLiteral("No space left on device")),
             qPrintable(toast->text()));
    QVERIFY(toast->styleSheet().contains(QLatin1String("#d32f2f;")));

    // Said once; what follows is shown and nothing more is tried.
    toast->hide();
    // The toast was hidden by hand, so it would be visible again if this frame led to another
    // attempt and another report.
    feed(w, {{true, "def\r\n"}});
    QCoreApplication::processEvents();
    QVERIFY(!toast->isVisible());
    QVERIFY(viewText(f).contains(QStringLiteral("def")));

    // The box works as before afterwards.
    const QString path = f.dir.filePath("after.txt");
    DialogSeam::answerNextSaveFileName(path);
    box->click();
    QVERIFY(box->isChecked());
    // A new file must take data again: the earlier failure may not leave a state behind that
    // unticks the box here.
    feed(w, {{true, "ghi"}});
    QCoreApplication::processEvents();
    QVERIFY(box->isChecked());
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.readAll().endsWith("收: ghi\n"));
}

void TestRecvDisplay::binaryCaptureDecodesToTheSentBytes()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    MainWindowFixture f({{pty.slavePath(), QStringLiteral("x")}});
    MainWindow *w = f.createWindow();
    // Hex is chosen because it can be turned back into the exact bytes. Text lines stop at a zero
    // byte and would lose data.
    f.widget<QCheckBox>("recvHexCheckBox")->click();
    const QString path = f.dir.filePath("capture.txt");
    DialogSeam::answerNextSaveFileName(path);
    // The capture starts before the port is opened, so the first bytes that arrive are already in
    // the file.
    f.widget<QCheckBox>("recvToFileCheckBox")->click();
    QTest::mouseClick(f.widget<QPushButton>("openCloseComBtn"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(w->portOpen, 5000);

    QByteArray sent(16 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator rng(20261215);
    // Fills the array as 32-bit words, a quarter as many as there are bytes, so its size has to be
    // a multiple of 4. The fixed seed repeats the same data on each run.
    rng.fillRange(reinterpret_cast<quint32 *>(sent.data()), sent.size() / 4);
    // The device writes from its own thread while the window keeps handling frames.
    std::thread device([&pty, &sent] { pty.write(sent); });
    const quint64 expected = quint64(sent.size());
    // The retry runs the event loop, through which the window handles the incoming frames, until
    // the counter shows all 16777216 bytes.
    QTRY_COMPARE_WITH_TIMEOUT(f.widget<QLabel>("recvCount")->text(), QString::number(expected),
                              120000);
    // Joining before the wait would stop the event loop while the device still writes.
    device.join();
    f.widget<QCheckBox>("recvToFileCheckBox")->click(); // closes the file

    QFile capture(path);
    QVERIFY(capture.open(QIODevice::ReadOnly | QIODevice::Text));
    QByteArray decoded;
    decoded.reserve(sent.size());
    // Kept as UTF-8 bytes, as the file is searched in bytes. The Chinese character takes three of
    // them, which makes the mark 6 bytes long.
    const QByteArray mark(" 收: ");
    int lines = 0;
    while (!capture.atEnd()) {
        const QByteArray line = capture.readLine();
        const int at = line.indexOf(mark);
        // A stamp such as 10:20:30.456 has 12 characters, so the mark must start at offset 12.
        // Another value, or -1, means that a line was torn or mixed with the next one.
        QVERIFY2(at == 12, line.left(40).constData());
        // Takes what follows the mark, from offset 18 on, including the last blank and the line
        // end, and adds its bytes to those of the lines before.
        decoded += hexToBytes(QString::fromLatin1(line.mid(at + mark.size())));
        ++lines;
    }
    // More than one line shows that the stream came as several frames, so their order and joints
    // were tested too.
    QVERIFY(lines > 1);
    // The size is compared first: it tells lost data from changed data, which the hashes cannot.
    QCOMPARE(decoded.size(), sent.size());
    QCOMPARE(QCryptographicHash::hash(decoded, QCryptographicHash::Sha256),
             QCryptographicHash::hash(sent, QCryptographicHash::Sha256));
}

QTEST_MAIN(TestRecvDisplay)
#include "testrecvdisplay.moc"
