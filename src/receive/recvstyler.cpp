#include "receive/recvstyler.h"

#include "base/bidicontrols.h"

#include <climits>
#include <cstring>
#include <utility>

void RecvStyler::setAnsiColors(bool on)
{
    ansiOn = on;
    parser.reset();
}

namespace {

// plainLineBreaks(), in place. Only a CR changes: the stretches between them move down whole, and
// the changes in a stretch with it.
QString withPlainBreaks(QString text, QVector<StyleChange> &changes)
{
    const int size = int(text.size());
    int cr = text.indexOf(QLatin1Char('\r'));
    if (cr < 0)
        return text;
    QChar *const data = text.data();
    int read = 0;
    int write = 0;
    int next = 0;
    for (;;) {
        const int stretchEnd = cr < 0 ? size : cr;
        const int shift = read - write;
        for (; next < changes.size() && changes.at(next).position <= stretchEnd; ++next)
            changes[next].position -= shift;
        if (shift > 0)
            std::memmove(data + write, data + read, size_t(stretchEnd - read) * sizeof(QChar));
        write += stretchEnd - read;
        if (cr < 0)
            break;
        data[write++] = QLatin1Char('\n');
        read = cr + 1;
        if (read < size && data[read] == QLatin1Char('\n')) {
            for (; next < changes.size() && changes.at(next).position <= read; ++next)
                changes[next].position = write;
            ++read;
        }
        cr = text.indexOf(QLatin1Char('\r'), read);
    }
    text.truncate(write);
    return text;
}

} // namespace

QString renderStyledText(QString text, QVector<StyleChange> &changes, bool plainBreaks)
{
    // The same rewriting as plainLineBreaks() or bytesToDisplayText(), in place (the result is
    // never longer), moving each change to where its character went.
    if (plainBreaks)
        return withPlainBreaks(std::move(text), changes);
    QChar *out = text.data();
    const QChar *const begin = out;
    const QChar *in = out;
    const QChar *const end = in + text.size();
    int next = 0;
    bool inWhiteRun = false;
    // Where the next change stands in the input; checked per character, so kept at hand.
    int nextChangeAt = changes.isEmpty() ? INT_MAX : changes.at(0).position;
    auto moveChanges = [&] {
        const int at = int(in - begin);
        while (next < changes.size() && changes.at(next).position <= at)
            changes[next++].position = int(out - begin);
        nextChangeAt = next < changes.size() ? changes.at(next).position : INT_MAX;
    };
    for (; in < end; ++in) {
        if (in - begin >= nextChangeAt)
            moveChanges();
        const char16_t c = in->unicode();
        if (c == u'\r' && in + 1 < end && in[1] == QLatin1Char('\n')) {
            *out++ = QLatin1Char('\n');
            ++in;
            inWhiteRun = false;
        } else if (c == u' ') {
            *out++ = QChar(QChar::Nbsp);
            inWhiteRun = false;
        } else if (c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f') {
            if (!inWhiteRun)
                *out++ = QLatin1Char(' ');
            inWhiteRun = true;
        } else {
            *out++ = *in;
            inWhiteRun = false;
        }
    }
    moveChanges();
    for (; next < changes.size(); ++next)
        changes[next].position = int(out - begin);
    text.truncate(int(out - begin));
    return text;
}

namespace {

// withVisibleBidiControls() as frameRun() applies it, moving each change along by what the marks
// before it added.
QString showBidiControls(const QString &text, QVector<StyleChange> &changes)
{
    QString shown = withVisibleBidiControls(text);
    if (shown.size() == text.size())
        return shown;
    int next = 0;
    int added = 0;
    for (int i = 0; i < text.size(); ++i) {
        while (next < changes.size() && changes.at(next).position <= i)
            changes[next++].position += added;
        const char16_t c = text.at(i).unicode();
        if (isBidiControl(c))
            added += int(QString::number(c, 16).size()) + 3; // "<U+", the digits, ">" for one
    }
    for (; next < changes.size(); ++next)
        changes[next].position += added;
    return shown;
}

// Adds a stretch to the sorted ones. A log colours line after line in the same colour and resets
// it at each line end: where only line breaks stand between two stretches of one style, and the
// style looks the same on them (no background, no lines through or under), they become one
// stretch, so the area inserts the lines in one piece rather than two per line.
void appendStretch(QVector<StyledRange> &styles, const QString &text, const StyledRange &range)
{
    if (!styles.isEmpty()) {
        StyledRange &last = styles.last();
        const int gapFrom = last.start + last.length;
        constexpr quint8 visibleOnBreaks =
            TextStyle::HasBackground | TextStyle::Underline | TextStyle::StrikeOut;
        if (last.style == range.style && !(range.style.flags & visibleOnBreaks)) {
            bool onlyBreaks = true;
            for (int i = gapFrom; i < range.start && onlyBreaks; ++i)
                onlyBreaks = text.at(i) == QLatin1Char('\n');
            if (onlyBreaks) {
                last.length = range.start + range.length - last.start;
                return;
            }
        }
    }
    styles.append(range);
}

} // namespace

bool RecvStyler::parses(bool received, const QByteArray &data, bool recvHex) const
{
    if (!received || recvHex || !ansiOn)
        return false;
    // A frame without ESC, with no sequence pending, is all in the style in force.
    return !parser.isBetweenSequences()
           || (!data.isEmpty() && std::memchr(data.constData(), 0x1b, size_t(data.size())));
}

void RecvStyler::parse(RecvRun &run, FrameLayout layout, const QByteArray &data, bool asArrived)
{
    const TextStyle initial = parser.style();
    QString stripped = bytesToText(data);
    QVector<StyleChange> changes;
    parser.feed(stripped, changes);
    run.text = showBidiControls(renderStyledText(std::move(stripped), changes,
                                                 layout == FrameLayout::Continuation && asArrived),
                                changes);
    run.styles.clear();
    TextStyle style = initial;
    int from = 0;
    for (int i = 0; i <= changes.size(); ++i) {
        const int to = i < changes.size() ? changes.at(i).position : run.text.size();
        if (to > from && !style.isPlain())
            appendStretch(run.styles, run.text, {from, to - from, style});
        if (i < changes.size()) {
            from = qMax(from, to);
            style = changes.at(i).style;
        }
    }
}

RecvRun RecvStyler::styledRun(FrameLayout layout, bool received, qint64 timeMs,
                              const QByteArray &data, bool recvHex, bool asArrived)
{
    if (!parses(received, data, recvHex)) {
        RecvRun run = frameRun(layout, received, timeMs, data, recvHex, asArrived);
        style(run, layout, received, data, recvHex, asArrived);
        return run;
    }
    // The mark alone from frameRun(); the text is rendered once, without the sequences.
    RecvRun run = frameRun(layout, received, timeMs, QByteArray(), recvHex, asArrived);
    parse(run, layout, data, asArrived);
    if (!rules.isEmpty())
        rules.apply(run.text, run.styles, run.mark.isEmpty() ? nullptr : &run.markStyle);
    return run;
}

void RecvStyler::style(RecvRun &run, FrameLayout layout, bool received, const QByteArray &data,
                       bool recvHex, bool asArrived)
{
    if (received && recvHex)
        return; // hex shows every byte as it is
    if (parses(received, data, recvHex)) {
        parse(run, layout, data, asArrived);
    } else if (received && ansiOn && !parser.isPlain() && !run.text.isEmpty()) {
        // The common case: the text is as frameRun() made it, in the style in force.
        run.styles = {{0, int(run.text.size()), parser.style()}};
    }
    if (!rules.isEmpty())
        rules.apply(run.text, run.styles, run.mark.isEmpty() ? nullptr : &run.markStyle);
}
