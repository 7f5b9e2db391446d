#pragma once

#include <QString>
#include <QVector>

#include <utility>

/** One occurrence of the searched text: positions, end exclusive. */
struct TextMatch
{
    int start = 0;
    int end = 0;
    bool operator==(const TextMatch &other) const
    {
        return start == other.start && end == other.end;
    }
};

/**
 * Finds every occurrence of a text in the receive area's text as the reader sees it, and keeps
 * which one is current, for the find bar. Matches do not overlap. Pure logic; GUI thread.
 */
class TextFinder
{
public:
    /**
     * Searches text for needle. The current match becomes the first one that starts at or after
     * fromPosition, or the first one of all when none does; none when nothing matches or needle
     * is empty.
     */
    void search(const QString &text, const QString &needle, Qt::CaseSensitivity sensitivity,
                int fromPosition = 0);
    /** Forgets the matches. */
    void clear();

    const QVector<TextMatch> &matches() const { return found; }
    /** Index of the current match in matches(); -1 when there is none. */
    int current() const { return currentIndex; }
    /** The next match becomes current, after the last one the first; nothing without matches. */
    void next();
    /** The match before becomes current, before the first one the last. */
    void previous();

    /** "n/m": the current match's number (from 1) of all; "0/0" without matches. */
    QString countText() const;

    /** The indexes [first, last) of the matches that overlap positions [from, to). */
    std::pair<int, int> matchesBetween(int from, int to) const;

private:
    QVector<TextMatch> found;
    int currentIndex = -1;
};

/**
 * Converts between positions in the text the reader sees and positions in the document that
 * holds it, where a long paragraph is held in pieces: the break between two pieces is a
 * character of the document the reader does not see. Pure logic; GUI thread.
 */
class ReaderPositions
{
public:
    /** hidden: the sorted document positions of the characters the reader does not see. */
    explicit ReaderPositions(QVector<int> hidden = {}) : hidden(std::move(hidden)) {}

    /** The document position of the character at reader position. */
    int toDocument(int reader) const;
    /** The reader position of the character at document position (of the next one, for a
     *  hidden character). */
    int toReader(int document) const;
    /** A match in reader positions as the document range it covers, hidden breaks included. */
    TextMatch toDocument(const TextMatch &match) const;
    /** The text the reader sees: documentText (one character per document position) without
     *  the hidden characters. */
    QString readerText(const QString &documentText) const;

private:
    QVector<int> hidden;
};
