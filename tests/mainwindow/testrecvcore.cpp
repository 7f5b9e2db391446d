/*
 * Checks the receive and send logic that needs no window: rendering bytes as text, filtering
 * frames, converting time stamps, trimming the frame cache, forming the lines of the receive file,
 * composing what is sent and turning a frequency into a timer interval. Most tests come in pairs,
 * where a function ending in _data fills a table of inputs and expected results and its partner
 * runs once per row. The cache tests are written out step by step instead, because their result
 * depends on the order of the appends. Nothing is shared between the tests, so they can run alone
 * or in any order.
 */
#include "common/verboselines.h"
#include "mainwindow/framecache.h"
#include "mainwindow/recvfile.h"
#include "mainwindow/recvrender.h"
#include "mainwindow/sendcompose.h"

#include <QtTest>

class TestRecvCore : public QObject
{
    Q_OBJECT
private slots:
    void renderings_data();
    void renderings();
    void filter_data();
    void filter();
    void timeStamps_data();
    void timeStamps();
    void currentTimeStampIsTheLocalTime();
    void cacheTrimsInSteps();
    void cacheCountsPerFrameOverhead();
    void cacheKeepNewestAndOddStamps();
    void fileLines_data();
    void fileLines();
    void manualSend_data();
    void manualSend();
    void timedSend_data();
    void timedSend();
    void frequency_data();
    void frequency();
};

// One input, three renderings: plain text, markup, and the text a reader would see once that
// markup is displayed. The last one must agree with the markup without parsing it.
void TestRecvCore::renderings_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("display");
    // Blanks become non-breaking ones in the display text, matching the &nbsp; of the markup, so
    // that runs of blanks do not collapse.
    const QString nbsp(QChar::Nbsp);
    // The length 5 keeps the bytes after the zero in the array. They must reach the functions for
    // the row to show that rendering stops at the zero.
    QTest::newRow("zero byte ends the text")
        << QByteArray("AB\0CD", 5) << "AB" << "AB" << "AB";
    QTest::newRow("markup is data") << QByteArray("a<b>&c</b>") << "a<b>&c</b>"
                                    << "a&lt;b&gt;&amp;c&lt;/b&gt;" << "a<b>&c</b>";
    QTest::newRow("quotes escaped") << QByteArray("say \"hi\"") << "say \"hi\""
                                    << "say&nbsp;&quot;hi&quot;" << "say" + nbsp + "\"hi\"";
    QTest::newRow("blanks kept, CR LF breaks the line")
        << QByteArray("a  b\r\nc") << "a  b\r\nc" << "a&nbsp;&nbsp;b<br>c"
        << "a" + nbsp + nbsp + "b\nc";
    // Other white space reads as markup white space: one blank per run.
    QTest::newRow("tabs and lone line ends") << QByteArray("a\t\nb\rc") << "a\t\nb\rc"
                                             << "a\t\nb\rc" << "a b c";
    QTest::newRow("UTF-8") << QByteArray("温度") << "温度" << "温度" << "温度";
}

// The three functions get the same bytes, so a rule changed in one of them, such as where text
// ends, shows up as a mismatch in its row.
void TestRecvCore::renderings()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, text);
    QFETCH(QString, html);
    QFETCH(QString, display);
    QCOMPARE(bytesToText(data), text);
    QCOMPARE(bytesToHtml(data), html);
    QCOMPARE(bytesToDisplayText(data), display);
}

// The column "hidden" is the expected answer: true means the frame is kept out of view.
void TestRecvCore::filter_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("filterText");
    QTest::addColumn<bool>("asHex");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("hidden");
    // Both hex rows use these two bytes. The filter is compared with the hex text "1f 0a", which
    // is in lower case, so "1F 0A" finds nothing.
    const QByteArray bytes("\x1f\x0a");
    QTest::newRow("off") << false << "zz" << false << QByteArray("abc") << false;
    QTest::newRow("empty text never filters") << true << "" << false << QByteArray("abc") << false;
    QTest::newRow("text found") << true << "bc" << false << QByteArray("abc") << false;
    QTest::newRow("text missing") << true << "cd" << false << QByteArray("abc") << true;
    QTest::newRow("case-sensitive") << true << "ABC" << false << QByteArray("abc") << true;
    QTest::newRow("text after a zero byte is not seen")
        << true << "cd" << false << QByteArray("ab\0cd", 5) << true;
    QTest::newRow("hex, lower-case pairs") << true << "1f 0a" << true << bytes << false;
    QTest::newRow("hex, upper case does not match") << true << "1F 0A" << true << bytes << true;
}

void TestRecvCore::filter()
{
    QFETCH(bool, on);
    QFETCH(QString, filterText);
    QFETCH(bool, asHex);
    QFETCH(QByteArray, data);
    QFETCH(bool, hidden);
    QCOMPARE(isFilteredOut(on, filterText, asHex, data), hidden);
}

// The expected value is milliseconds since midnight, or -1 for a text that is no valid stamp. For
// 09:05:07.042 it is 32707 seconds times 1000 plus 42, that is 32707042.
void TestRecvCore::timeStamps_data()
{
    QTest::addColumn<QString>("stamp");
    QTest::addColumn<int>("msecs");
    QTest::newRow("morning") << "09:05:07.042" << ((9 * 60 + 5) * 60 + 7) * 1000 + 42;
    QTest::newRow("midnight") << "00:00:00.000" << 0;
    QTest::newRow("last millisecond") << "23:59:59.999" << 86399999;
    // The milliseconds are a required part of the stamp, so a plausible time without them is
    // refused too.
    QTest::newRow("no milliseconds") << "09:05:07" << -1;
    QTest::newRow("hour 24") << "24:00:00.000" << -1;
    QTest::newRow("letters") << "ab:cd:ef.ghi" << -1;
}

void TestRecvCore::timeStamps()
{
    QFETCH(QString, stamp);
    QFETCH(int, msecs);
    QCOMPARE(timeStampToMsecs(stamp), msecs);
    // The way back is checked for valid stamps only, since -1 stands for no time.
    if (msecs >= 0)
        QCOMPARE(msecsToTimeStamp(msecs), stamp);
}

void TestRecvCore::currentTimeStampIsTheLocalTime()
{
    for (int i = 0; i < 3; ++i) {
        // The clock is read on both sides of the call, and the stamp must lie between the two
        // readings. A stamp in UTC would fall outside wherever the local time differs from it.
        const int before = QTime::currentTime().msecsSinceStartOfDay();
        const QString stamp = currentTimeStamp();
        const int after = QTime::currentTime().msecsSinceStartOfDay();
        const int ours = timeStampToMsecs(stamp);
        QVERIFY2(ours >= 0, qPrintable(stamp));
        if (after < before)
            continue; // midnight passed in between
        QVERIFY2(ours >= before && ours <= after, qPrintable(stamp));
        // A short wait makes the rounds read different milliseconds.
        QTest::qWait(5);
    }
}

void TestRecvCore::cacheTrimsInSteps()
{
    // The limit is soft. Trimming starts when the count passes the limit plus one step, and then
    // goes on until the count is at or below the limit itself.
    const quint64 step = FrameCache::BULK_SIZE_TO_DELETE_IN_RECV_DIS_BACKEND_CACHE;
    const quint64 overhead = FrameCache::PER_FRAME_OVERHEAD;
    const quint64 limit = 100000;
    FrameCache cache(limit);
    // append() returns the sequence number of the new frame, counted from 0.
    QVERIFY(cache.append(true, "00:00:00.001", QByteArray(40000, 'a')) == 0);
    QVERIFY(cache.append(true, "00:00:00.002", QByteArray(40000, 'b')) == 1);
    // A frame costs its bytes plus a fixed overhead, so the sums below carry one overhead per
    // frame kept.
    QCOMPARE(cache.byteCount(), 80000 + 2 * overhead);
    // 120000 + overhead is above the limit but not above limit + one step: nothing goes yet.
    cache.append(false, "00:00:00.003", QByteArray(40000, 'c'));
    QCOMPARE(cache.size(), 3);
    QVERIFY(cache.byteCount() <= limit + step);
    QCOMPARE(cache.byteCount(), 120000 + 3 * overhead);

    // Now above: the oldest frame loses 30720 bytes from its front first, then goes whole.
    const VerboseLinesOn verbose;
    // The expected lines trace the trimming. The fourth frame brings the data to 131000 bytes,
    // above 130720. Cutting 30720 from frame 0 leaves 9280 in it and 100280 in total, still over
    // the limit, so the rest of frame 0 goes as well and 91000 remain. The test fails if one of
    // these messages does not appear.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^recvAreaBackendCacheCount > "));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^while recvAreaBackendCacheCount"));
    QTest::ignoreMessage(QtDebugMsg, "remove bytes in frame0 40000");
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^while recvAreaBackendCacheCount"));
    QTest::ignoreMessage(QtDebugMsg, "remove frame 0 9280");
    cache.append(true, "00:00:00.004", QByteArray(11000, 'd'));
    QCOMPARE(cache.size(), 3);
    // Sequence numbers are not reused or shifted: with frame 0 gone, the frame now at index 0
    // still has number 1.
    QCOMPARE(cache.firstSequence(), qint64(1));
    QCOMPARE(cache.dataAt(0), QByteArray(40000, 'b'));
    QCOMPARE(cache.at(1).data, QByteArray(40000, 'c'));
    QCOMPARE(cache.at(1).direction, false);
    QCOMPARE(cache.at(2).timeStamp, QStringLiteral("00:00:00.004"));
    QVERIFY(cache.byteCount() <= limit);
    QCOMPARE(cache.byteCount(), quint64(40000 + 40000 + 11000) + 3 * overhead);

    // A frame larger than the whole limit is cut from its front, step by step, down to the limit.
    FrameCache small(limit);
    // The debug lines of this cut are not listed as expected, so they are swallowed. The old
    // handler is back before the checks run.
    QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &,
                                                          const QString &) {});
    QByteArray big(200000, 'x');
    // A different last byte shows which end of the frame survives.
    big[199999] = 'z';
    small.append(true, "00:00:01.000", big);
    qInstallMessageHandler(previous);
    QCOMPARE(small.size(), 1);
    // 200000 shrinks to 169280, 138560, 107840 and then 77120. The third value is still above
    // 100000, so a fourth full step is taken, which ends well below the limit.
    QCOMPARE(small.dataAt(0).size(), 200000 - 4 * int(step));
    QCOMPARE(small.dataAt(0).back(), 'z');
}

void TestRecvCore::cacheCountsPerFrameOverhead()
{
    // A flood of one-byte frames is bounded like large frames: each frame's record counts.
    const quint64 limit = 1600000;
    FrameCache cache(limit);
    // Silences the trimming messages during the flood. The previous handler must be restored
    // before the checks.
    QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &,
                                                          const QString &) {});
    for (int i = 0; i < 300000; ++i)
        cache.append(true, "12:00:00.000", QByteArray(1, char(i)));
    qInstallMessageHandler(previous);
    QVERIFY(cache.byteCount() <= limit + FrameCache::BULK_SIZE_TO_DELETE_IN_RECV_DIS_BACKEND_CACHE);
    // At one byte per frame, at most limit / (1 + overhead) frames fit. The extra 2000 allow for
    // the step by which the cache may exceed its limit before it trims.
    QVERIFY(quint64(cache.size()) <= limit / (1 + FrameCache::PER_FRAME_OVERHEAD) + 2000);
    // The newest frames are the ones kept, with their own bytes.
    QCOMPARE(cache.dataAt(cache.size() - 1), QByteArray(1, char(299999)));
    // The next number counts the frames appended, not those still held, so dropped frames leave it
    // untouched.
    QCOMPARE(cache.nextSequence(), qint64(300000));
}

void TestRecvCore::cacheKeepNewestAndOddStamps()
{
    FrameCache cache;
    QCOMPARE(cache.append(true, "x", QByteArray()), qint64(-1)); // empty frames are not cached
    // Even numbers are received frames, odd ones sent. Frame 7 gets a text that is no time stamp,
    // which the cache must hand back unchanged.
    for (int i = 0; i < 10; ++i)
        cache.append(i % 2 == 0, i == 7 ? QStringLiteral("not a stamp") : msecsToTimeStamp(i),
                     QByteArray::number(i));
    // Frames 6 to 9 stay, so index 1 is frame 7: sent, and with the odd stamp.
    cache.keepNewest(4);
    QCOMPARE(cache.size(), 4);
    QCOMPARE(cache.dataAt(0), QByteArray("6"));
    QCOMPARE(cache.timeStampAt(1), QStringLiteral("not a stamp"));
    QCOMPARE(cache.isReceived(1), false);
    // The count is worked out again for what is left: four frames of one digit, each with its
    // overhead.
    QCOMPARE(cache.byteCount(), 4 * (1 + FrameCache::PER_FRAME_OVERHEAD));
    cache.clear();
    QVERIFY(cache.isEmpty());
    QCOMPARE(cache.byteCount(), quint64(0));
}

// With frameLines set, a frame is a line of its own with stamp, mark and line end. Without it,
// received data runs on, and withHeader says whether a mark opens a new run.
void TestRecvCore::fileLines_data()
{
    QTest::addColumn<bool>("frameLines");
    QTest::addColumn<bool>("received");
    QTest::addColumn<bool>("recvHex");
    QTest::addColumn<bool>("withHeader");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("line");
    const QString t = "10:20:30.456";
    // The stamp is the fixed one that fileLines() passes in.
    QTest::newRow("frame, received text") << true << true << false << false << QByteArray("ok") << t + " 收: ok\n";
    QTest::newRow("frame, received hex") << true << true << true << false << QByteArray("\x01\xff") << t + " 收: 01 ff \n";
    QTest::newRow("frame, sent text even in hex mode") << true << false << true << false << QByteArray("AT") << t + " 发: AT\n";
    QTest::newRow("frame, CR LF dropped") << true << false << false << false << QByteArray("AT\r\n") << t + " 发: AT\n";
    QTest::newRow("frame, zero byte ends text") << true << true << false << false << QByteArray("a\0b", 3) << t + " 收: a\n";
    QTest::newRow("continuous, first received") << false << true << false << true << QByteArray("ab") << "收: ab";
    QTest::newRow("continuous, following received") << false << true << false << false << QByteArray("cd\r\n") << "cd";
    // A sent frame in continuous form starts a new line but does not end it. Whatever follows in
    // the file has to bring its own mark.
    QTest::newRow("continuous, sent") << false << false << false << false << QByteArray("go") << "\n发: go";
}

void TestRecvCore::fileLines()
{
    QFETCH(bool, frameLines);
    QFETCH(bool, received);
    QFETCH(bool, recvHex);
    QFETCH(bool, withHeader);
    QFETCH(QByteArray, data);
    QFETCH(QString, line);
    QCOMPARE(recvFileLine(frameLines, received, recvHex, withHeader, "10:20:30.456", data), line);
}

// The result enum travels through the table as an int and is cast back to one for the comparison.
void TestRecvCore::manualSend_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("hex");
    QTest::addColumn<bool>("autoLine");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("text") << "abc" << false << false << int(ComposedSend::Ok) << QByteArray("abc") << "abc";
    // The input holds four typed characters, backslash r backslash n, and they are sent as the two
    // bytes CR and LF. With auto line on, as in the next row, another pair is added.
    QTest::newRow("typed \\r\\n escape") << "ab\\r\\n" << false << false << int(ComposedSend::Ok) << QByteArray("ab\r\n") << "ab\r\n";
    QTest::newRow("escape and auto line") << "ab\\r\\n" << false << true << int(ComposedSend::Ok) << QByteArray("ab\r\n\r\n") << "ab\r\n\r\n";
    QTest::newRow("UTF-8") << "温" << false << false << int(ComposedSend::Ok) << QByteArray("温") << "温";
    QTest::newRow("spaced hex shown as typed") << "1F 0A 23" << true << false << int(ComposedSend::Ok) << QByteArray("\x1f\x0a\x23") << "1F 0A 23";
    // Digits are paired from the left: 1F, 0A, and the lone 2 left over counts as 02. The shown
    // text is spaced again to match the bytes.
    QTest::newRow("compact hex re-spaced") << "1F0A2" << true << false << int(ComposedSend::Ok) << QByteArray("\x1f\x0a\x02") << "1F 0A 02";
    // Auto line is on in this row, yet nothing is appended: hex input is sent as exactly the bytes
    // typed.
    QTest::newRow("single hex digit") << "A" << true << true << int(ComposedSend::Ok) << QByteArray("\x0a") << "A";
    QTest::newRow("invalid hex") << "1G" << true << false << int(ComposedSend::InvalidHex) << QByteArray() << QString();
    QTest::newRow("empty") << "" << false << false << int(ComposedSend::Empty) << QByteArray() << QString();
}

void TestRecvCore::manualSend()
{
    QFETCH(QString, text);
    QFETCH(bool, hex);
    QFETCH(bool, autoLine);
    QFETCH(int, result);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    const ComposedSend send = composeManualSend(text, hex, autoLine);
    QCOMPARE(int(send.result), result);
    // After a refusal only the result code is compared. The bytes and the shown text of those rows
    // are placeholders.
    if (result == ComposedSend::Ok) {
        QCOMPARE(send.bytes, bytes);
        QCOMPARE(send.shownText, shown);
    }
}

// Timed sending reads its text by other rules than manual sending, so the rows must not be merged:
// lines are trimmed and joined by a blank, typed escapes stay as they are, and compact hex is
// refused.
void TestRecvCore::timedSend_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("hex");
    QTest::addColumn<bool>("autoLine");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    // The line end goes out with the bytes but is left out of the shown text, unlike in manual
    // sending, where both have it.
    QTest::newRow("two lines joined by one blank, CR LF on bytes only")
        << "one\n  two " << false << true << int(ComposedSend::Ok) << QByteArray("one two\r\n") << "one two";
    QTest::newRow("escape not read") << "a\\r\\n" << false << false << int(ComposedSend::Ok) << QByteArray("a\\r\\n") << "a\\r\\n";
    QTest::newRow("spaced hex") << " 01\n02 " << true << false << int(ComposedSend::Ok) << QByteArray("\x01\x02") << "01 02";
    // The shown text is filled in although the input is refused, so "0102" is expected back next
    // to InvalidHex.
    QTest::newRow("compact hex refused") << "0102" << true << false << int(ComposedSend::InvalidHex) << QByteArray() << "0102";
    QTest::newRow("blank only") << " \n " << false << false << int(ComposedSend::Empty) << QByteArray() << QString();
}

void TestRecvCore::timedSend()
{
    QFETCH(QString, text);
    QFETCH(bool, hex);
    QFETCH(bool, autoLine);
    QFETCH(int, result);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    const ComposedSend send = composeTimedSend(text, hex, autoLine);
    // The three fields are compared in every row, failures included, unlike in manualSend().
    QCOMPARE(int(send.result), result);
    QCOMPARE(send.bytes, bytes);
    QCOMPARE(send.shownText, shown);
}

// The interval is 1000 / frequency in milliseconds, cut to a whole number: 1000 / 3 gives 333.
// Input that is not a number, not finite, not positive or above 1000 falls back to 1000 ms.
void TestRecvCore::frequency_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("period");
    QTest::newRow("1 Hz") << "1" << 1000;
    QTest::newRow("10 Hz") << "10" << 100;
    QTest::newRow("0.1 Hz") << "0.1" << 10000;
    QTest::newRow("3 Hz truncates") << "3" << 333;
    // The highest frequency accepted. Anything above it would truncate to an interval of 0.
    QTest::newRow("1000 Hz") << "1000" << 1;
    QTest::newRow("zero") << "0" << 1000;
    QTest::newRow("not a number") << "abc" << 1000;
    QTest::newRow("above 1000 Hz") << "5000" << 1000;
    QTest::newRow("negative refused like zero") << "-5" << 1000;
    QTest::newRow("not finite") << "inf" << 1000;
}

void TestRecvCore::frequency()
{
    QFETCH(QString, text);
    QFETCH(int, period);
    QCOMPARE(int(repeatIntervalForFrequency(text)), period);
}

// A core application is enough here, so these tests run without a display.
QTEST_GUILESS_MAIN(TestRecvCore)
#include "testrecvcore.moc"
