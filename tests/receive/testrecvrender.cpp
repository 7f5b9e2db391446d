/*
 * Checks how a frame's bytes become text for the display area and for the receive file. Qt Test
 * runs each data-driven slot once per row of its _data function, with the slot copying the row
 * into locals and comparing it with what the render functions return. Those functions are called
 * directly, with no display, pipeline or file involved. The rows share no state; the one exception
 * is the user interface language, which the last slot switches and then sets back.
 */
#include "base/translation.h"
#include "common/frametime.h"
#include "receive/recvfile.h"
#include "receive/recvrender.h"

#include <QtTest>

class TestRecvRender : public QObject
{
    Q_OBJECT
private slots:
    void renderings_data();
    void renderings();
    void filter_data();
    void filter();
    void frameRuns_data();
    void frameRuns();
    void fileLines_data();
    void fileLines();
    void marksFollowTheLanguageButNotTheFile();
};

// Each row gives the same bytes three expected forms: the decoded text, the text for a paragraph
// of the display, and the plain text with its line ends unified.
void TestRecvRender::renderings_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("plain");
    const QString nbsp(QChar::Nbsp);
    // The explicit length of 5 is needed: built from the literal alone, the array would stop at
    // the zero byte and the row would pass without testing anything.
    QTest::newRow("zero byte ends the text") << QByteArray("AB\0CD", 5) << "AB"
                                             << "AB"
                                             << "AB";
    QTest::newRow("markup is data") << QByteArray("a<b>&c</b> \"q\"") << "a<b>&c</b> \"q\""
                                    << "a<b>&c</b>" + nbsp + "\"q\""
                                    << "a<b>&c</b> \"q\"";
    // Only the decoded text keeps CR LF as two characters; both other forms turn the pair into a
    // single line feed, so no empty line appears between b and c.
    QTest::newRow("blanks kept, CR LF breaks the line") << QByteArray("a  b\r\nc") << "a  b\r\nc"
                                                        << "a" + nbsp + nbsp + "b\nc"
                                                        << "a  b\nc";
    // In a paragraph, other white space reads as markup white space: one blank per run. As
    // plain text, every line end breaks the line.
    QTest::newRow("tabs and lone line ends") << QByteArray("a\t\nb\rc") << "a\t\nb\rc"
                                             << "a b c"
                                             << "a\t\nb\nc";
    QTest::newRow("UTF-8") << QByteArray("温度") << "温度"
                           << "温度"
                           << "温度";
}

void TestRecvRender::renderings()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, text);
    QFETCH(QString, display);
    QFETCH(QString, plain);
    QCOMPARE(bytesToText(data), text);
    QCOMPARE(bytesToDisplayText(data), display);
    // The plain form is made from the decoded text, not from the bytes, so a decoding error shows
    // up here as well.
    QCOMPARE(plainLineBreaks(bytesToText(data)), plain);
}

// The expected value is true when the frame is hidden, not when it matches.
void TestRecvRender::filter_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("filterText");
    QTest::addColumn<bool>("asHex");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("hidden");
    const QByteArray bytes("\x1f\x0a");
    // "zz" does not occur in the data, so only the switch being off can keep this frame visible.
    QTest::newRow("off") << false << "zz" << false << QByteArray("abc") << false;
    QTest::newRow("empty text never filters") << true << "" << false << QByteArray("abc") << false;
    QTest::newRow("text found") << true << "bc" << false << QByteArray("abc") << false;
    QTest::newRow("text missing") << true << "cd" << false << QByteArray("abc") << true;
    QTest::newRow("case-sensitive") << true << "ABC" << false << QByteArray("abc") << true;
    // The frame decodes to "ab", so a search for "cd" fails although those bytes are in the data.
    QTest::newRow("text after a zero byte is not seen")
        << true << "cd" << false << QByteArray("ab\0cd", 5) << true;
    QTest::newRow("hex, lower-case pairs") << true << "1f 0a" << true << bytes << false;
    // Same bytes and same pairs as the row before; only the case differs, which pins the search to
    // the lower-case form the display uses.
    QTest::newRow("hex, upper case does not match") << true << "1F 0A" << true << bytes << true;
}

void TestRecvRender::filter()
{
    QFETCH(bool, on);
    QFETCH(QString, filterText);
    QFETCH(bool, asHex);
    QFETCH(QByteArray, data);
    QFETCH(bool, hidden);
    QCOMPARE(isFilteredOut(on, filterText, asHex, data), hidden);
}

void TestRecvRender::frameRuns_data()
{
    // The one rendering of a frame, as it arrives and when the area is rebuilt.
    QTest::addColumn<int>("layout");
    QTest::addColumn<bool>("received");
    QTest::addColumn<bool>("recvHex");
    QTest::addColumn<bool>("asArrived");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("text");
    const QString t = "10:20:30.456";
    const QString nbsp(QChar::Nbsp);
    // The layouts travel through the table as int, a type Qt Test already knows, and frameRuns()
    // casts them back.
    const int line = int(FrameLayout::Line), header = int(FrameLayout::ReceivedParagraph),
              more = int(FrameLayout::Continuation), sent = int(FrameLayout::SentParagraph);
    QTest::newRow("received line")
        << line << true << false << true << QByteArray("a b") << t + " 收: "
        << "a" + nbsp + "b";
    // Every hex pair is followed by a blank, the last one too, so the next frame of a run can be
    // appended without a separator.
    QTest::newRow("received line in hex")
        << line << true << true << true << QByteArray("\x01\xff") << t + " 收: "
        << "01 ff ";
    QTest::newRow("sent line is text in hex mode")
        << line << false << true << true << QByteArray("AT") << t + " 发: "
        << "AT";
    // The tab becomes an ordinary blank, while the real blank in the first row becomes a no-break
    // one.
    QTest::newRow("first of a received run")
        << header << true << false << true << QByteArray("a\tb") << "收: "
        << "a b";
    // Here the tab survives and the lone CR becomes a line feed. The next row has the same bytes
    // with asArrived false, and both turn into blanks.
    QTest::newRow("run continues as plain text")
        << more << true << false << true << QByteArray("a\tb\r") << ""
        << "a\tb\n";
    QTest::newRow("rebuilt run continues as a paragraph's text")
        << more << true << false << false << QByteArray("a\tb\r") << ""
        << "a b ";
    QTest::newRow("run continues in hex") << more << true << true << true << QByteArray("\r") << ""
                                          << "0d ";
    QTest::newRow("sent paragraph") << sent << false << true << true << QByteArray("go") << "发: "
                                    << "go";
    // Bidirectional controls would turn the rest of the line around ("RTL" read as "LTR"):
    // each shows as a mark naming it; hex shows the bytes.
    QTest::newRow("override shown as a mark")
        << line << true << false << true << QByteArray("a\xe2\x80\xaeLTR") << t + " 收: "
        << "a<U+202E>LTR";
    QTest::newRow("every embedding, override and isolate")
        << header << true << false << true
        << QString("\u202a\u202b\u202c\u202d\u202e\u2066\u2067\u2068\u2069").toUtf8() << "收: "
        << "<U+202A><U+202B><U+202C><U+202D><U+202E><U+2066><U+2067><U+2068><U+2069>";
    QTest::newRow("in a run as it arrives")
        << more << true << false << true << QByteArray("\xe2\x81\xa7x\r") << ""
        << "<U+2067>x\n";
    QTest::newRow("in a sent line")
        << line << false << false << true << QByteArray("\xe2\x80\xab") << t + " 发: "
        << "<U+202B>";
    // These are the code points just outside the two replaced ranges, U+202A to U+202E and U+2066
    // to U+2069, so a range one too wide at either end fails here.
    QTest::newRow("neighbours of the controls stay as they are")
        << line << true << false << true << QString("\u2029\u202f\u2065\u206a").toUtf8()
        << t + " 收: " << QString("\u2029\u202f\u2065\u206a");
    QTest::newRow("hex keeps the bytes")
        << line << true << true << true << QByteArray("\xe2\x80\xae") << t + " 收: "
        << "e2 80 ae ";
}

void TestRecvRender::frameRuns()
{
    QFETCH(int, layout);
    QFETCH(bool, received);
    QFETCH(bool, recvHex);
    QFETCH(bool, asArrived);
    QFETCH(QByteArray, data);
    QFETCH(QString, mark);
    QFETCH(QString, text);
    const RecvRun run = frameRun(FrameLayout(layout), received, frameTimeAt("10:20:30.456"), data,
                                 recvHex, asArrived);
    QCOMPARE(run.mark, mark);
    QCOMPARE(run.received, received);
    QCOMPARE(run.text, text);
}

// The frame rows expect time and mark although withHeader is false: it matters only for received
// data in the continuous layout.
void TestRecvRender::fileLines_data()
{
    QTest::addColumn<bool>("frameLines");
    QTest::addColumn<bool>("received");
    QTest::addColumn<bool>("recvHex");
    QTest::addColumn<bool>("withHeader");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("line");
    const QString t = "10:20:30.456";
    QTest::newRow("frame, received text")
        << true << true << false << false << QByteArray("ok") << t + " 收: ok\n";
    QTest::newRow("frame, received hex")
        << true << true << true << false << QByteArray("\x01\xff") << t + " 收: 01 ff \n";
    QTest::newRow("frame, sent text even in hex mode")
        << true << false << true << false << QByteArray("AT") << t + " 发: AT\n";
    // The frame's own CR LF goes and one line feed is added, so a frame that ends its line leaves
    // no empty line behind it.
    QTest::newRow("frame, CR LF dropped")
        << true << false << false << false << QByteArray("AT\r\n") << t + " 发: AT\n";
    QTest::newRow("frame, zero byte ends text")
        << true << true << false << false << QByteArray("a\0b", 3) << t + " 收: a\n";
    // No line feed follows, which leaves the line open for the next received frame: "ab" and then
    // "cd" read as "abcd".
    QTest::newRow("continuous, first received")
        << false << true << false << true << QByteArray("ab") << "收: ab";
    QTest::newRow("continuous, following received")
        << false << true << false << false << QByteArray("cd\r\n") << "cd";
    // The leading line feed ends the received line still open before it.
    QTest::newRow("continuous, sent")
        << false << false << false << false << QByteArray("go") << "\n发: go";
    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // escape before it.
    QTest::newRow("a text file keeps bidirectional controls as they came")
        << true << true << false << false
        << QByteArray("a\xe2\x80\xae"
                      "b")
        << t + " 收: a" + QChar(0x202E) + "b\n";
}

void TestRecvRender::fileLines()
{
    QFETCH(bool, frameLines);
    QFETCH(bool, received);
    QFETCH(bool, recvHex);
    QFETCH(bool, withHeader);
    QFETCH(QByteArray, data);
    QFETCH(QString, line);
    QCOMPARE(
        recvFileLine(frameLines, received, recvHex, withHeader, frameTimeAt("10:20:30.456"), data),
        line);
}

// The marks are translated once per language: a switch must reach them, and the receive file,
// read by other tools, keeps its marks in either language.
void TestRecvRender::marksFollowTheLanguageButNotTheFile()
{
    const QString t = "10:20:30.456";
    const qint64 at = frameTimeAt(t);
    // Asking for a mark before the switch matters: a translation kept from this call would show up
    // as a stale mark in the English checks.
    QCOMPARE(frameRun(FrameLayout::Line, true, at, "ok", false, true).mark, t + " 收: ");
    QVERIFY(useUiLanguage(UiLanguage::English));
    QCOMPARE(frameRun(FrameLayout::Line, true, at, "ok", false, true).mark, t + " Rx: ");
    QCOMPARE(frameRun(FrameLayout::Line, false, at, "ok", false, true).mark, t + " Tx: ");
    QCOMPARE(frameRun(FrameLayout::ReceivedParagraph, true, at, "ok", false, true).mark, "Rx: ");
    QCOMPARE(frameRun(FrameLayout::SentParagraph, false, at, "ok", false, true).mark, "Tx: ");
    // English is still on here, yet the file line has the same mark as before the switch.
    QCOMPARE(recvFileLine(true, true, false, false, at, "ok"), t + " 收: ok\n");
    // Switching back shows that the marks follow in both directions, and leaves the language as
    // the other slots expect it.
    QVERIFY(useUiLanguage(UiLanguage::Chinese));
    QCOMPARE(frameRun(FrameLayout::SentParagraph, false, at, "ok", false, true).mark, "发: ");
}

// Rendering needs no window, so the generated main uses a core application and runs without a
// display.
QTEST_GUILESS_MAIN(TestRecvRender)
#include "testrecvrender.moc"
