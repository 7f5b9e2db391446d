/*
 * Checks the text search behind a find bar: which ranges match, which match is current, and which
 * matches touch a stretch of text. Ranges are half-open, start included and end not, and count
 * QString positions rather than bytes. The last test adds ReaderPositions, which takes hidden
 * break characters out of a document before the search and maps the matches back to document
 * positions afterwards. Most tests are tables, a _data method filling the rows that the method of
 * the same name fetches.
 */
#include "receive/textfinder.h"

#include <QtTest>

Q_DECLARE_METATYPE(QVector<TextMatch>)

namespace QTest {
// Lets a failed QCOMPARE print the ranges, as in "0-2 7-9". QtTest frees the returned string with
// delete[], which is why it is made by qstrdup.
template<>
char *toString(const QVector<TextMatch> &matches)
{
    QStringList parts;
    for (const TextMatch &match : matches)
        parts << QStringLiteral("%1-%2").arg(match.start).arg(match.end);
    return qstrdup(qPrintable(parts.join(QLatin1Char(' '))));
}
} // namespace QTest

class TestTextFinder : public QObject
{
    Q_OBJECT
private slots:
    void findsEveryOccurrence_data();
    void findsEveryOccurrence();
    void currentStartsAtThePosition_data();
    void currentStartsAtThePosition();
    void nextAndPreviousWrapAround();
    void matchesBetweenPositions_data();
    void matchesBetweenPositions();
    void readerAndDocumentPositions_data();
    void readerAndDocumentPositions();
};

void TestTextFinder::findsEveryOccurrence_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<QVector<TextMatch>>("matches");

    // The line break counts as one position: OK, LF, ERR, LF put the second OK at 2 + 1 + 3 + 1 =
    // 7.
    QTest::newRow("two in a line") << "OK\nERR\nOK"
                                   << "OK" << true << QVector<TextMatch>{{0, 2}, {7, 9}};
    QTest::newRow("case ignored") << "Temp temp TEMP"
                                  << "temp" << false
                                  << QVector<TextMatch>{{0, 4}, {5, 9}, {10, 14}};
    QTest::newRow("case kept") << "Temp temp TEMP"
                               << "temp" << true << QVector<TextMatch>{{5, 9}};
    // Hex is shown in lower case; a user types it either way.
    QTest::newRow("hex in upper case, case ignored")
        << "收: 1f 0a 23 "
        << "1F 0A" << false << QVector<TextMatch>{{3, 8}};
    // The time takes 12 positions, then come a space, the direction, a colon and a space, so the
    // text starts at 16. The second line starts at 19, and 19 + 16 = 35.
    QTest::newRow("chinese") << "12:00:00.000 收: 你好\n12:00:01.000 发: 你好"
                             << "你好" << true << QVector<TextMatch>{{16, 18}, {35, 37}};
    // "aa" in "aaaaa" is two matches, not four: each match is a place the view can show.
    QTest::newRow("no overlaps") << "aaaaa"
                                 << "aa" << true << QVector<TextMatch>{{0, 2}, {2, 4}};
    // An empty needle matches nowhere, not at each position.
    QTest::newRow("empty needle") << "abc"
                                  << "" << true << QVector<TextMatch>{};
    QTest::newRow("needle longer than text") << "ab"
                                             << "abc" << true << QVector<TextMatch>{};
    QTest::newRow("empty text") << ""
                                << "a" << true << QVector<TextMatch>{};
}

void TestTextFinder::findsEveryOccurrence()
{
    QFETCH(QString, text);
    QFETCH(QString, needle);
    QFETCH(bool, matchCase);
    QFETCH(QVector<TextMatch>, matches);

    TextFinder finder;
    finder.search(text, needle, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
    QCOMPARE(finder.matches(), matches);
    // A search selects a match by itself: index 0 when there is one, -1 when there is none. The
    // count text is one-based, so index 0 of two matches reads "1/2".
    QCOMPARE(finder.current(), matches.isEmpty() ? -1 : 0);
    QCOMPARE(finder.countText(), matches.isEmpty() ? QStringLiteral("0/0")
                                                   : QStringLiteral("1/%1").arg(matches.size()));
}

void TestTextFinder::currentStartsAtThePosition_data()
{
    QTest::addColumn<int>("fromPosition");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("count");
    // "ab ab ab": matches at 0, 3 and 6.
    QTest::newRow("from the top") << 0 << 0 << "1/3";
    QTest::newRow("on a match") << 3 << 1 << "2/3";
    // The current match is the first one that starts at or after the position. Position 4 lies in
    // the match at 3, which has already begun, so the one at 6 is taken.
    QTest::newRow("inside a match") << 4 << 2 << "3/3";
    QTest::newRow("past the last wraps to the first") << 7 << 0 << "1/3";
}

void TestTextFinder::currentStartsAtThePosition()
{
    QFETCH(int, fromPosition);
    QFETCH(int, current);
    QFETCH(QString, count);
    TextFinder finder;
    finder.search(QStringLiteral("ab ab ab"), QStringLiteral("ab"), Qt::CaseSensitive,
                  fromPosition);
    QCOMPARE(finder.current(), current);
    QCOMPARE(finder.countText(), count);
}

void TestTextFinder::nextAndPreviousWrapAround()
{
    TextFinder finder;
    // Stepping before there was a search must leave the finder without a current match.
    finder.next();
    finder.previous();
    QCOMPARE(finder.current(), -1);
    QCOMPARE(finder.countText(), QStringLiteral("0/0"));

    finder.search(QStringLiteral("x-x-x"), QStringLiteral("x"), Qt::CaseSensitive);
    // Going back from the first match lands on the last, index 2 of three; the next step forward
    // wraps to the first again.
    finder.previous();
    QCOMPARE(finder.countText(), QStringLiteral("3/3"));
    finder.next();
    QCOMPARE(finder.countText(), QStringLiteral("1/3"));
    finder.next();
    QCOMPARE(finder.countText(), QStringLiteral("2/3"));

    // A new search drops the old matches and the old current one, even when it finds nothing.
    finder.search(QStringLiteral("x-x-x"), QStringLiteral("y"), Qt::CaseSensitive);
    QCOMPARE(finder.countText(), QStringLiteral("0/0"));
}

void TestTextFinder::matchesBetweenPositions_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    // The result is a half-open range of match indexes, so first equals last when no match is
    // touched.
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    // "ab ab ab ab": matches [0,2) [3,5) [6,8) [9,11).
    QTest::newRow("all") << 0 << 11 << 0 << 4;
    QTest::newRow("middle two") << 3 << 8 << 1 << 3;
    // The match at [3,5) still reaches into 4 to 6 and counts; the one at [6,8) starts where the
    // range ends and does not.
    QTest::newRow("a match cut at the top counts") << 4 << 6 << 1 << 2;
    QTest::newRow("a match cut at the bottom counts") << 7 << 10 << 2 << 4;
    // The match [3,5) ends at 5 and [6,8) starts at 6, so neither has a character in the range.
    // The empty result still tells where it lies: index 2, the next match.
    QTest::newRow("between two matches") << 5 << 6 << 2 << 2;
    QTest::newRow("past the end") << 20 << 30 << 4 << 4;
}

void TestTextFinder::matchesBetweenPositions()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, first);
    QFETCH(int, last);
    TextFinder finder;
    finder.search(QStringLiteral("ab ab ab ab"), QStringLiteral("ab"), Qt::CaseSensitive);
    const auto range = finder.matchesBetween(from, to);
    QCOMPARE(range.first, first);
    QCOMPARE(range.second, last);
}

void TestTextFinder::readerAndDocumentPositions_data()
{
    QTest::addColumn<QString>("document"); // '|' marks a break the reader does not see
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QVector<TextMatch>>("documentRanges");

    QTest::newRow("no breaks") << "ab\ncd"
                               << "cd" << QVector<TextMatch>{{3, 5}};
    // A long paragraph held in two pieces: a match runs across the break between them.
    QTest::newRow("match across a break") << "abc|def"
                                          << "cd" << QVector<TextMatch>{{2, 5}};
    // The document places are a0 b1 |2 c3 |4 d5 e6, so the three letters of the needle cover 1 to
    // 6, both breaks included.
    QTest::newRow("two breaks in a match") << "ab|c|de"
                                           << "bcd" << QVector<TextMatch>{{1, 6}};
    // A break right after a match is not part of it.
    QTest::newRow("match ends at a break") << "abc|def"
                                           << "bc" << QVector<TextMatch>{{1, 3}};
    // The hidden first character moves the match from 0 to 1, and the hidden last one stays
    // outside it.
    QTest::newRow("break at the start and at the end") << "|ab|"
                                                       << "ab" << QVector<TextMatch>{{1, 3}};
    QTest::newRow("matches after breaks keep their places")
        << "x|x|xx"
        << "x" << QVector<TextMatch>{{0, 1}, {2, 3}, {4, 5}, {5, 6}};
}

void TestTextFinder::readerAndDocumentPositions()
{
    QFETCH(QString, document);
    QFETCH(QString, needle);
    QFETCH(QVector<TextMatch>, documentRanges);

    // Places of the breaks in the document, collected in rising order.
    QVector<int> hidden;
    for (int i = 0; i < document.size(); ++i) {
        if (document[i] == QLatin1Char('|'))
            hidden.append(i);
    }
    const ReaderPositions positions(hidden);
    const QString shown = positions.readerText(document);
    QCOMPARE(shown, QString(document).remove(QLatin1Char('|')));
    TextFinder finder;
    finder.search(shown, needle, Qt::CaseSensitive);
    QVector<TextMatch> ranges;
    for (const TextMatch &match : finder.matches()) {
        // A start and an end at the same reader position can map to different document places. In
        // "x|x" the first match ends at 1, before the break, and the second starts at 2, after it,
        // though both are 1 to the reader.
        ranges.append(positions.toDocument(match));
        // And back: each character the reader sees has one place in the document.
        QCOMPARE(positions.toReader(ranges.last().start), match.start);
        // The end must map back as well, although it may stand on a break: in "abc|def" the end of
        // "bc" is 3 in both counts.
        QCOMPARE(positions.toReader(ranges.last().end), match.end);
    }
    QCOMPARE(ranges, documentRanges);
}

QTEST_GUILESS_MAIN(TestTextFinder)
#include "testtextfinder.moc"
