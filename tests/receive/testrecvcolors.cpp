// The receive area's colours without a window: escape sequences taken out of a device's text and
// turned into styles (also when a frame cuts a sequence anywhere), highlight rules painted over
// them, and both settings as they are stored.

#include "common/frametime.h"
#include "config/myconfigure.h"
#include "receive/ansiparser.h"
#include "receive/highlightrules.h"
#include "receive/recvstyler.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

// Checks how received bytes become styled text. Most tests build a plain run with frameRun, hand
// it with the same frame and flags to RecvStyler::style, and compare the result, usually flattened
// by annotated into one string that shows each style in brackets. A styler remembers where the
// stream stands between frames, so tests share one when frames belong together and build a new one
// when they do not. The last tests need no styler: they check pattern refusal and write settings
// to a temporary file and read them back. The declaration here lets lists of rules travel in a
// test data column.
Q_DECLARE_METATYPE(HighlightRuleCfg)

namespace {

// Gives a style a short name in a fixed order: foreground, background, then b, i, u and s. The
// expected strings in the tables depend on that order, so bold red is "#b30000b" and not
// "b#b30000". A style with nothing set gives an empty name.
QString styleName(const TextStyle &style)
{
    QString name;
    // The flag decides and not the colour value, because 0 is also a real colour: black set by a
    // sequence must read as "#000000", while no colour at all adds nothing. Padding to six digits
    // keeps 0x80 readable as "000080".
    if (style.has(TextStyle::HasForeground))
        name += QStringLiteral("#%1").arg(style.foreground, 6, 16, QLatin1Char('0'));
    if (style.has(TextStyle::HasBackground))
        name += QStringLiteral("/bg#%1").arg(style.background, 6, 16, QLatin1Char('0'));
    if (style.has(TextStyle::Bold))
        name += QLatin1Char('b');
    if (style.has(TextStyle::Italic))
        name += QLatin1Char('i');
    if (style.has(TextStyle::Underline))
        name += QLatin1Char('u');
    if (style.has(TextStyle::StrikeOut))
        name += QLatin1Char('s');
    return name;
}

// The text with each styled stretch as [style:text].
QString annotated(const RecvRun &run)
{
    QString out;
    // End of the last range written. The loop relies on ranges that are sorted and do not overlap;
    // for "red ok" with a range of 3 characters at 0 it writes "[#b30000:red]", moves to 3, and
    // the rest " ok" is added after the loop.
    int at = 0;
    for (const StyledRange &range : run.styles) {
        out += run.text.mid(at, range.start - at);
        out += QLatin1Char('[') + styleName(range.style) + QLatin1Char(':')
               + run.text.mid(range.start, range.length) + QLatin1Char(']');
        at = range.start + range.length;
    }
    return out + run.text.mid(at);
}

// Frames of a received stream as they arrive in continuous mode, each styled in turn, read as
// one text: a stretch that a frame boundary cuts reads as one.
QString shown(RecvStyler &styler, const QList<QByteArray> &frames)
{
    RecvRun all;
    for (const QByteArray &frame : frames) {
        // The run and the styler must get the same layout, direction and flags, since style works
        // on the run that frameRun made from this very frame.
        RecvRun run = frameRun(FrameLayout::Continuation, true, 0, frame, false, true);
        styler.style(run, FrameLayout::Continuation, true, frame, false, true);
        for (StyledRange range : qAsConst(run.styles)) {
            // Ranges count from the start of their own frame, so they are moved by the length of
            // the text gathered so far. This has to come before the frame's text is appended, or
            // each range would be shifted by its own frame as well.
            range.start += all.text.size();
            // Joins only ranges that have the same style and touch. Red "re" at 0 and red "d" at 2
            // become one range of 3 characters; with a plain character between them they stay two.
            if (!all.styles.isEmpty() && all.styles.last().style == range.style
                && all.styles.last().start + all.styles.last().length == range.start)
                all.styles.last().length += range.length;
            else
                all.styles.append(range);
        }
        all.text += run.text;
    }
    return annotated(all);
}

// One frame through a new styler, so no colour or unfinished sequence from an earlier row can
// reach this one.
QString shown(const QByteArray &data)
{
    RecvStyler styler;
    return shown(styler, {data});
}

// Each coloured line is reset before its CR LF, so the line ends lie outside the colours, and the
// last line has no sequence at all.
const QByteArray espIdfLog = "\x1b[0;32mI (318) cpu_start: Starting scheduler.\x1b[0m\r\n"
                             "\x1b[0;33mW (412) wifi: bad rssi\x1b[0m\r\n"
                             "\x1b[0;31mE (512) app: sensor timeout\x1b[0m\r\n"
                             "plain line\r\n";

} // namespace

// Qt Test runs every private slot here as a test, except that a slot ending in _data runs before
// its namesake and fills the table whose rows the namesake is then called with. The two names must
// change together.
class TestRecvColors : public QObject
{
    Q_OBJECT
private slots:
    void sequences_data();
    void sequences();
    void splitAtEveryByte_data();
    void splitAtEveryByte();
    void textWithoutEscapeIsUntouched();
    void coloursAreReadableOnWhite();
    void randomBytesWithEscapes();
    void optionOffKeepsTheBytes();
    void hexAndSentFramesAreLeftAlone();
    void highlights_data();
    void highlights();
    void refusedPatterns();
    void settingsAreStored();
};

void TestRecvColors::sequences_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("expected");
    // Used in rows where a broken sequence is given back: the ESC itself then stays in the
    // expected text.
    const QString esc(QChar(0x1b));
    QTest::newRow("plain") << QByteArray("hello") << "hello";
    QTest::newRow("red, then reset") << QByteArray("\x1b[31mred\x1b[0m ok") << "[#b30000:red] ok";
    QTest::newRow("empty parameters reset")
        << QByteArray("\x1b[31mred\x1b[m ok") << "[#b30000:red] ok";
    QTest::newRow("attributes and their resets")
        << QByteArray("\x1b[1mB\x1b[22;3mI\x1b[23;4mU\x1b[24;9mS\x1b[29mn")
        << "[b:B][i:I][u:U][s:S]n";
    // The leading zero in 01 must not matter, and ESC [ K, which erases to the end of the line,
    // leaves no trace. This is the form in which grep marks a match.
    QTest::newRow("bold and colour together")
        << QByteArray("\x1b[01;31m\x1b[Kerr\x1b[m\x1b[K") << "[#b30000b:err]";
    QTest::newRow("bright colour") << QByteArray("\x1b[94mX\x1b[39mY") << "[#1a5cff:X]Y";
    // In the 256-colour palette the colour cube starts at 16, so 21 is its sixth blue step, pure
    // blue. Index 0 is a black that was set, so it is named, unlike the default.
    QTest::newRow("256 colours") << QByteArray("\x1b[38;5;21mX\x1b[38;5;0mY")
                                 << "[#0000ff:X][#000000:Y]";
    QTest::newRow("true colour") << QByteArray("\x1b[38;2;0;0;128mX") << "[#000080:X]";
    // The colon form is accepted both with the empty colour space field (2::0:0:128) and without
    // it (2:128:0:0). Reading the empty field as red would shift the colours by one.
    QTest::newRow("true colour, colons")
        << QByteArray("\x1b[38:2::0:0:128mX\x1b[38:2:128:0:0mY") << "[#000080:X][#800000:Y]";
    // 49 drops only the background; the black foreground set by 30 stays on Y.
    QTest::newRow("background keeps text readable")
        << QByteArray("\x1b[30;47mX\x1b[49mY") << "[#000000/bg#e5e5e5:X][#000000:Y]";
    // With no colours set, inverse swaps the defaults, black on white, and so has to name both
    // colours.
    QTest::newRow("inverse") << QByteArray("\x1b[7mX\x1b[27mY") << "[#ffffff/bg#000000:X]Y";
    QTest::newRow("underline styles") << QByteArray("\x1b[4:3mX\x1b[4:0mY") << "[u:X]Y";
    QTest::newRow("unknown SGR codes are plain") << QByteArray("\x1b[2;5;8mX") << "X";
    // The > marks a private sequence. Read as ordinary SGR, 4;1 would make X underlined and bold.
    QTest::newRow("private SGR is not SGR") << QByteArray("\x1b[>4;1mX") << "X";
    QTest::newRow("bracketed paste") << QByteArray("\x1b[?2004hbash$ \x1b[?2004l\r") << "bash$ \n";
    QTest::newRow("cursor moves and erasing")
        << QByteArray("a\x1b[2J\x1b[H\x1b[10;20Hb\x1b[Kc") << "abc";
    QTest::newRow("window title") << QByteArray("\x1b]0;user@host: ~\x07prompt") << "prompt";
    QTest::newRow("hyperlink") << QByteArray("\x1b]8;;http://e.org\x1b\\link\x1b]8;;\x1b\\.")
                               << "link.";
    // The literals are split because a hex escape in C++ takes every hex digit that follows:
    // "\x1b7a" would be read as one character and not as ESC, 7, a.
    QTest::newRow("short sequences") << QByteArray("\x1b"
                                                   "7a\x1b"
                                                   "8\x1b(Bb\x1b=c\x1b"
                                                   "c")
                                     << "abc";
    QTest::newRow("DCS") << QByteArray("a\x1bP1$r0m\x1b\\b") << "ab";
    // A line end proves that the sequence was never finished, so its characters return as text and
    // the line end still counts. Otherwise a damaged sequence would swallow what follows.
    QTest::newRow("line end inside a sequence gives it back")
        << QByteArray("\x1b[31\r\nnext") << esc + "[31\nnext";
    QTest::newRow("title cut by a line end")
        << QByteArray("\x1b]0;title\nX") << esc + "]0;title\nX";
    // Unlike a line end, CAN drops the unfinished sequence without giving it back.
    QTest::newRow("CAN cancels") << QByteArray("\x1b[31\x18X") << "X";
    // The unfinished part comes back as text, and the ESC that cut it still starts a sequence of
    // its own, so X is green.
    QTest::newRow("ESC ends a sequence")
        << QByteArray("\x1b[31\x1b[32mX") << esc + "[31[#007a00:X]";
    // The parser holds back a limited length only. Past that, all of it is text, including the m
    // that would have ended the sequence.
    QTest::newRow("longer than any sequence") << QByteArray("\x1b[") + QByteArray(300, '1') + "mX"
                                              << esc + "[" + QString(300, QLatin1Char('1')) + "mX";
    // A device cannot turn the line around from inside a colour either; the marks take their
    // places and the colours stay on the characters they were set on.
    QTest::newRow("bidi controls as marks") << QByteArray("a\xe2\x80\xae\x1b[31mb\xe2\x81\xa6"
                                                          "c\x1b[0md")
                                            << "a<U+202E>[#b30000:b<U+2066>c]d";
    // Line ends are rewritten after the sequences go: a colour keeps to its characters.
    QTest::newRow("colour between CR and LF")
        << QByteArray("a\r\x1b[31m\nb\x1b[0m\rc") << "a\n[#b30000:b]\nc";
    // Each lone CR becomes a line end of its own, and both were received while red was set, so
    // both belong to the coloured stretch.
    QTest::newRow("colour over lone CRs")
        << QByteArray("a\x1b[31m\rb\r\x1b[0mc") << "a[#b30000:\nb\n]c";
    QTest::newRow("ESP-IDF log") << espIdfLog
                                 << "[#007a00:I (318) cpu_start: Starting scheduler.]\n"
                                    "[#8a6a00:W (412) wifi: bad rssi]\n"
                                    "[#b30000:E (512) app: sensor timeout]\nplain line\n";
}

void TestRecvColors::sequences()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, expected);
    QCOMPARE(shown(data), expected);
}

void TestRecvColors::splitAtEveryByte_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("ESP-IDF") << espIdfLog;
    QTest::newRow("grep") << QByteArray("be\x1b[01;31m\x1b[Kta\x1b[m\x1b[K\r\n");
    // Foreground and background share one long parameter list, so cuts fall between and inside the
    // numbers of a colour, and also inside OSC strings with either ending.
    QTest::newRow("true colour and OSC")
        << QByteArray("\x1b]0;t\x07x\x1b[38;2;10;20;30;48;5;230my\x1b[0mz\x1b]8;;u\x1b\\w");
    // Sequences that a line end breaks, and a bare ESC as the last byte: what is held back or
    // given back must not depend on the frames.
    QTest::newRow("broken") << QByteArray("a\x1b[31\nb\x1b]x\rc\x1b");
}

// Compares the parser with itself: the uncut stream sets the expected text, first for each cut
// into two frames, then for single bytes. Whether that text is right is the business of
// sequences().
void TestRecvColors::splitAtEveryByte()
{
    QFETCH(QByteArray, data);
    const QString whole = shown(data);
    for (int cut = 1; cut < data.size(); ++cut) {
        // A CR LF that a frame boundary cuts is two line ends with or without colours.
        if (data.at(cut - 1) == '\r' && data.at(cut) == '\n')
            continue;
        // A new styler for each cut, as the one before ended with whatever state the data left in
        // it.
        RecvStyler styler;
        QCOMPARE(shown(styler, {data.left(cut), data.mid(cut)}), whole);
    }
    RecvStyler styler;
    QList<QByteArray> pieces;
    for (int i = 0; i < data.size(); ++i) {
        // Keeps CR LF in one piece, for the reason given above. A piece exists whenever i > 0, so
        // last() is valid.
        if (i > 0 && data.at(i) == '\n' && data.at(i - 1) == '\r')
            pieces.last() += '\n';
        else
            pieces << QByteArray(1, data.at(i));
    }
    QCOMPARE(shown(styler, pieces), whole);
}

void TestRecvColors::textWithoutEscapeIsUntouched()
{
    // In every layout a frame without ESC is exactly what it was without colours.
    QRandomGenerator random(7);
    RecvStyler styler;
    for (int i = 0; i < 200; ++i) {
        QByteArray data(int(random.bounded(64)), Qt::Uninitialized);
        // The literal has ten characters, and index 10 is its closing NUL, so zero bytes are drawn
        // too. The two bytes of é are drawn one by one, which mostly gives broken UTF-8.
        for (char &c : data)
            c = "ab \t\r\n\xc3\xa9<&"[random.bounded(11)];
        for (FrameLayout layout : {FrameLayout::Line, FrameLayout::Continuation}) {
            for (bool asArrived : {false, true}) {
                const RecvRun plain = frameRun(layout, true, 0, data, false, asArrived);
                RecvRun run = plain;
                styler.style(run, layout, true, data, false, asArrived);
                QCOMPARE(run, plain);
                // The same text through the parser, with a sequence that changes nothing.
                const QByteArray withEscape = "\x1b[0m" + data;
                run = frameRun(layout, true, 0, withEscape, false, asArrived);
                styler.style(run, layout, true, withEscape, false, asArrived);
                QCOMPARE(run.text, plain.text);
                QVERIFY(run.styles.isEmpty());
            }
        }
    }
}

void TestRecvColors::coloursAreReadableOnWhite()
{
    // QVERIFY2 returns from the lambda only, so after a failure the remaining sequences are still
    // tried.
    auto check = [](const QByteArray &sequence) {
        RecvStyler styler;
        const QByteArray data = sequence + "X";
        RecvRun run = frameRun(FrameLayout::Line, true, 0, data, false, false);
        styler.style(run, FrameLayout::Line, true, data, false, false);
        // No style means the default black on white, which needs no check.
        if (run.styles.isEmpty())
            return;
        const TextStyle &style = run.styles.first().style;
        // A colour that is not set counts as what the window shows: black text, white background.
        const quint32 fg = style.has(TextStyle::HasForeground) ? style.foreground : 0;
        const quint32 bg = style.has(TextStyle::HasBackground) ? style.background : 0xffffff;
        // The small allowance covers rounding. The message skips the ESC, so a failure prints as
        // "[38;5;7m".
        QVERIFY2(contrastRatio(fg, bg) >= MIN_CONTRAST - 0.01, sequence.constData() + 1);
    };
    for (int i = 0; i < 256; ++i) {
        check("\x1b[38;5;" + QByteArray::number(i) + "m");
        check("\x1b[48;5;" + QByteArray::number(i) + "m");
        // With inverse the chosen colour becomes the background, so the text on it has to be
        // readable instead.
        check("\x1b[7;38;5;" + QByteArray::number(i) + "m");
        check("\x1b[38;5;" + QByteArray::number(i) + ";48;5;" + QByteArray::number(255 - i) + "m");
    }
    for (const char *rgb : {"255;255;255", "255;255;0", "200;255;200", "128;128;128", "0;0;0"}) {
        check(QByteArray("\x1b[38;2;") + rgb + "m");
        check(QByteArray("\x1b[48;2;") + rgb + "m");
    }
}

void TestRecvColors::randomBytesWithEscapes()
{
    // A megabyte of noise full of ESC and of the bytes that continue sequences, in frames of
    // every size: it ends, and what it shows is well formed.
    QRandomGenerator random(29);
    RecvStyler styler;
    qint64 total = 0;
    while (total < 1024 * 1024) {
        QByteArray frame(int(random.bounded(1, 4097)), Qt::Uninitialized);
        for (char &c : frame) {
            // Of 16 values, 3 give ESC, 2 give one of the eight bytes that open, continue or end
            // sequences, and 11 give any byte. Sequences are thus started, cut and broken far more
            // often than in plain noise.
            const quint32 r = random.bounded(16);
            c = r < 3   ? '\x1b'
                : r < 5 ? "[];:m\\\x07P"[random.bounded(8)]
                        : char(random.generate());
        }
        total += frame.size();
        const FrameLayout layout =
            random.bounded(2) ? FrameLayout::Line : FrameLayout::Continuation;
        RecvRun run = frameRun(layout, true, 0, frame, false, true);
        styler.style(run, layout, true, frame, false, true);
        // End of the previous range. Ranges must be sorted, not empty, free of overlap and inside
        // the text, which is what annotated relies on when it cuts the text up.
        int end = 0;
        for (const StyledRange &range : run.styles) {
            QVERIFY(range.start >= end && range.length > 0);
            end = range.start + range.length;
        }
        QVERIFY(end <= run.text.size());
    }
}

void TestRecvColors::optionOffKeepsTheBytes()
{
    RecvStyler styler;
    styler.setAnsiColors(false);
    const QByteArray data("\x1b[31mred\x1b[0m");
    RecvRun run = frameRun(FrameLayout::Line, true, 0, data, false, false);
    // Copied before style, which changes the run in place.
    const RecvRun plain = run;
    styler.style(run, FrameLayout::Line, true, data, false, false);
    QCOMPARE(run, plain);
    // Shows that the comparison above means something: the ESC really was in the text.
    QVERIFY(run.text.contains(QChar(0x1b)));
}

void TestRecvColors::hexAndSentFramesAreLeftAlone()
{
    RecvStyler styler;
    const QByteArray data("\x1b[31mred");
    RecvRun hex = frameRun(FrameLayout::Line, true, 0, data, true, false);
    styler.style(hex, FrameLayout::Line, true, data, true, false);
    // Three characters for each of the eight bytes, the last blank included; the sequence is shown
    // as bytes and colours nothing.
    QCOMPARE(hex.text, QStringLiteral("1b 5b 33 31 6d 72 65 64 "));
    QVERIFY(hex.styles.isEmpty());
    RecvRun sent = frameRun(FrameLayout::Line, false, 0, data, false, false);
    styler.style(sent, FrameLayout::Line, false, data, false, false);
    QVERIFY(sent.text.contains(QChar(0x1b)));
    // And a sent frame does not disturb the received stream's colour.
    QCOMPARE(shown(styler, {"\x1b[31ma"}), QStringLiteral("[#b30000:a]"));
}

void TestRecvColors::highlights_data()
{
    QTest::addColumn<QList<HighlightRuleCfg>>("rules");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("markPainted");
    // The fields are pattern, colour, whole line and case sensitive, in that order.
    const HighlightRuleCfg err{QStringLiteral("err\\w*"), QStringLiteral("#d32f2f"), false, false};
    const HighlightRuleCfg errCase{QStringLiteral("err"), QStringLiteral("#d32f2f"), false, true};
    const HighlightRuleCfg line{QStringLiteral("WARN"), QStringLiteral("#fff59d"), true, true};
    const HighlightRuleCfg blue{QStringLiteral("error"), QStringLiteral("#1565c0"), false, false};
    QTest::newRow("foreground, any case")
        << QList<HighlightRuleCfg>{err} << QByteArray("an ERROR here") << "an [#d32f2f:ERROR] here"
        << false;
    QTest::newRow("case on") << QList<HighlightRuleCfg>{errCase} << QByteArray("ERR err")
                             << "ERR [#d32f2f:err]" << false;
    // The painted stretch takes in the line end. The match is on the second line, so the mark in
    // front of the first stays unpainted.
    QTest::newRow("whole line") << QList<HighlightRuleCfg>{line} << QByteArray("ok\r\nWARN x\r\nok")
                                << "ok\n[/bg#fff59d:WARN x\n]ok" << false;
    QTest::newRow("whole first line paints the mark")
        << QList<HighlightRuleCfg>{line} << QByteArray("WARN") << "[/bg#fff59d:WARN]" << true;
    QTest::newRow("blanks match as blanks")
        << QList<HighlightRuleCfg>{{"a b", "#d32f2f", false, false}} << QByteArray("xa by")
        << "x[#d32f2f:a b]y" << false;
    QTest::newRow("the earlier rule wins")
        << QList<HighlightRuleCfg>{blue, err} << QByteArray("error") << "[#1565c0:error]" << false;
    // The rule replaces the device's green but keeps its bold, so the stretch splits where the
    // match begins.
    QTest::newRow("over a device's colour")
        << QList<HighlightRuleCfg>{err} << QByteArray("\x1b[1;32mok err\x1b[0m")
        << "[#007a00b:ok ][#d32f2fb:err]" << false;
    // x* matches without any character at every place in "abc"; even a whole line rule must not
    // paint for that.
    QTest::newRow("empty matches paint nothing")
        << QList<HighlightRuleCfg>{{"x*", "#d32f2f", true, false}} << QByteArray("abc") << "abc"
        << false;
    QTest::newRow("a rule that is no colour is left out")
        << QList<HighlightRuleCfg>{{"a", "red", false, false}} << QByteArray("abc") << "abc"
        << false;
}

void TestRecvColors::highlights()
{
    QFETCH(QList<HighlightRuleCfg>, rules);
    QFETCH(QByteArray, data);
    QFETCH(QString, expected);
    QFETCH(bool, markPainted);
    RecvStyler styler;
    styler.setHighlightRules(rules);
    // Given a real time, unlike the other tests, because the style of the mark is checked as well.
    RecvRun run =
        frameRun(FrameLayout::Line, true, frameTimeAt("12:00:00.000"), data, false, false);
    styler.style(run, FrameLayout::Line, true, data, false, false);
    QString text = annotated(run);
    // The run may hold no-break spaces for blanks; the tables are written with ordinary ones.
    text.replace(QChar(QChar::Nbsp), QLatin1Char(' '));
    QCOMPARE(text, expected);
    QCOMPARE(run.markStyle.has(TextStyle::HasBackground), markPainted);
}

void TestRecvColors::refusedPatterns()
{
    QVERIFY(HighlightRules::patternProblem(QStringLiteral("ok|fine")).isEmpty());
    QVERIFY(!HighlightRules::patternProblem(QString()).isEmpty());
    const QString problem = HighlightRules::patternProblem(QStringLiteral("err("));
    QVERIFY(!problem.isEmpty());
    QVERIFY2(problem.contains(QLatin1String("5")), qPrintable(problem)); // where: after "err("
    QVERIFY(!HighlightRules::patternProblem(QStringLiteral("[a-")).isEmpty());
}

void TestRecvColors::settingsAreStored()
{
    QTemporaryDir dir;
    // The first object is gone before the file is read again, so the values below can come only
    // from the file.
    const QString path = dir.filePath(QStringLiteral("duru.cfg"));
    {
        MyConfigure config(path);
        QCOMPARE(config.ansiColor, true); // on by default
        QVERIFY(config.highlightRules.isEmpty());
        config.saveAnsiColor(false);
        QList<HighlightRuleCfg> rules;
        // More rules than are kept. The flags differ from rule to rule so that a swap of the two
        // would show: rule 3 is odd and divisible by 3, hence false and true.
        for (int i = 0; i < 40; ++i)
            rules << HighlightRuleCfg{QStringLiteral("r%1").arg(i), "#d32f2f", i % 2 == 0,
                                      i % 3 == 0};
        config.saveHighlightRules(rules);
        // The list in memory is cut to the limit too, not just the stored one.
        QCOMPARE(config.highlightRules.size(), HighlightRules::MAX_RULES);
    }
    MyConfigure config(path);
    QCOMPARE(config.ansiColor, false);
    QCOMPARE(config.highlightRules.size(), HighlightRules::MAX_RULES);
    QCOMPARE(config.highlightRules.at(3),
             (HighlightRuleCfg{QStringLiteral("r3"), "#d32f2f", false, true}));
    const QJsonObject root = config.rootObjectCopy();
    QCOMPARE(root.value("ansiColor").type(), QJsonValue::Bool);
    QCOMPARE(root.value("highlightRules").toArray().at(0).toObject().value("pattern").toString(),
             QStringLiteral("r0"));

    // The usual type rules: a value of the wrong type reads as false or "", a missing key takes
    // the default.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(R"({"ansiColor": "yes", "highlightRules": [{"pattern": 5, "wholeLine": true}, 3]})");
    file.close();
    MyConfigure typed(path);
    QCOMPARE(typed.ansiColor, false);
    // The 3 is no object, yet it keeps its place as an entry; nothing is dropped from the list.
    QCOMPARE(typed.highlightRules.size(), 2);
    QCOMPARE(typed.highlightRules.at(0), (HighlightRuleCfg{QString(), QString(), true, false}));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(R"({"checkOpt": {}})");
    file.close();
    QCOMPARE(MyConfigure(path).ansiColor, true);
}

// Runs without a GUI application, so nothing tested here may need a window or a screen.
QTEST_GUILESS_MAIN(TestRecvColors)
#include "testrecvcolors.moc"
