#include "receive/textfinder.h"

#include <QStringMatcher>

#include <algorithm>

void TextFinder::search(const QString &text, const QString &needle, Qt::CaseSensitivity sensitivity,
                        int fromPosition)
{
    clear();
    if (needle.isEmpty() || text.isEmpty())
        return;
    const QStringMatcher matcher(needle, sensitivity);
    for (int at = matcher.indexIn(text, 0); at >= 0; at = matcher.indexIn(text, at + needle.size()))
        found.append({at, at + int(needle.size())});
    if (found.isEmpty())
        return;
    const auto after = std::lower_bound(
        found.cbegin(), found.cend(), fromPosition,
        [](const TextMatch &match, int position) { return match.start < position; });
    currentIndex = after == found.cend() ? 0 : int(after - found.cbegin());
}

void TextFinder::clear()
{
    found.clear();
    currentIndex = -1;
}

void TextFinder::next()
{
    if (!found.isEmpty())
        currentIndex = (currentIndex + 1) % found.size();
}

void TextFinder::previous()
{
    if (!found.isEmpty())
        currentIndex = (currentIndex + found.size() - 1) % found.size();
}

QString TextFinder::countText() const
{
    return QStringLiteral("%1/%2").arg(currentIndex + 1).arg(found.size());
}

std::pair<int, int> TextFinder::matchesBetween(int from, int to) const
{
    // Matches do not overlap, so their ends rise with their starts.
    const auto first =
        std::upper_bound(found.cbegin(), found.cend(), from,
                         [](int position, const TextMatch &match) { return position < match.end; });
    const auto last =
        std::lower_bound(first, found.cend(), to, [](const TextMatch &match, int position) {
            return match.start < position;
        });
    return {int(first - found.cbegin()), int(last - found.cbegin())};
}

int ReaderPositions::toDocument(int reader) const
{
    // The k-th hidden character (from 0) would stand at reader position hidden[k] - k; each one
    // at or before the reader position moves it one further on in the document.
    int low = 0;
    int high = hidden.size();
    while (low < high) {
        const int mid = (low + high) / 2;
        if (hidden[mid] - mid <= reader)
            low = mid + 1;
        else
            high = mid;
    }
    return reader + low;
}

int ReaderPositions::toReader(int document) const
{
    const auto before = std::lower_bound(hidden.cbegin(), hidden.cend(), document);
    return document - int(before - hidden.cbegin());
}

TextMatch ReaderPositions::toDocument(const TextMatch &match) const
{
    if (match.end <= match.start)
        return {toDocument(match.start), toDocument(match.start)};
    // The end is just after the last character, not before the next one: a break that follows
    // the match is not part of it.
    return {toDocument(match.start), toDocument(match.end - 1) + 1};
}

QString ReaderPositions::readerText(const QString &documentText) const
{
    if (hidden.isEmpty())
        return documentText;
    QString text;
    text.reserve(documentText.size());
    int from = 0;
    for (const int position : hidden) {
        if (position < from || position >= documentText.size())
            continue;
        text.append(documentText.constData() + from, position - from);
        from = position + 1;
    }
    text.append(documentText.constData() + from, documentText.size() - from);
    return text;
}
