// Escape sequences in received text: however a stream is cut into frames, it shows as the same
// text in the same styles, and any bytes at all give well-formed runs.

#include "fuzzcheck.h"

#include "receive/recvstyler.h"

#include <vector>

namespace {

// The text of a stream and the style of each of its characters.
struct Shown
{
    QString text;
    std::vector<TextStyle> styles;
};

void add(Shown &shown, const RecvRun &run)
{
    const size_t base = shown.styles.size();
    shown.text += run.text;
    shown.styles.resize(base + size_t(run.text.size()));
    int end = 0;
    for (const StyledRange &range : run.styles) {
        FUZZ_CHECK(range.start >= end && range.length > 0);
        end = range.start + range.length;
        FUZZ_CHECK(end <= run.text.size());
        // Line breaks may share a style with the lines around them, where it does not show.
        for (int i = range.start; i < end; ++i) {
            if (run.text.at(i) != QLatin1Char('\n'))
                shown.styles[base + size_t(i)] = range.style;
        }
    }
}

Shown show(RecvStyler &styler, const std::vector<QByteArray> &frames)
{
    Shown shown;
    for (const QByteArray &frame : frames) {
        RecvRun run = frameRun(FrameLayout::Continuation, true, 0, frame, false, true);
        styler.style(run, FrameLayout::Continuation, true, frame, false, true);
        add(shown, run);
    }
    return shown;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    const int cuts = in.byte() % 8;
    std::vector<int> cutAt;
    for (int i = 0; i < cuts; ++i)
        cutAt.push_back(int(in.number(2)));
    const QByteArray raw = in.rest();

    // Any bytes, in frames: well-formed runs (checked in add()), and an end.
    {
        RecvStyler styler;
        std::vector<QByteArray> frames;
        int at = 0;
        for (int cut : cutAt) {
            const int n = raw.isEmpty() ? 0 : cut % (raw.size() + 1);
            frames.push_back(raw.mid(at, n));
            at += n;
        }
        frames.push_back(raw.mid(at));
        show(styler, frames);
    }

    // ASCII without CR and zero bytes (which frame boundaries change by themselves, colours or
    // not): cut anywhere, it shows as when it came whole.
    QByteArray text = raw;
    for (char &c : text) {
        c = char(c & 0x7f);
        if (c == '\r' || c == '\0')
            c = '.';
    }
    RecvStyler wholeStyler;
    const Shown whole = show(wholeStyler, {text});
    std::vector<QByteArray> pieces;
    int at = 0;
    for (int cut : cutAt) {
        const int n = text.isEmpty() ? 0 : cut % (text.size() - at + 1);
        pieces.push_back(text.mid(at, n));
        at += n;
    }
    pieces.push_back(text.mid(at));
    RecvStyler cutStyler;
    const Shown cut = show(cutStyler, pieces);
    FUZZ_CHECK(cut.text == whole.text);
    FUZZ_CHECK(cut.styles == whole.styles);
    return 0;
}
