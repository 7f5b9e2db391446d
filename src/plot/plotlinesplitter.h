#pragma once

#include "serial/framesplitter.h"

#include <QByteArray>

#include <cstring>

#include <string>
#include <string_view>

/**
 * Cuts received frames into the text lines the plot reads. Lines end at "\n", "\r" or "\r\n".
 *
 * A line may come in pieces: a fast stream is cut into frames every thousand-odd bytes whatever
 * it holds, and in continuous mode frames are cut by pauses only. So the unfinished end of a
 * frame waits for the rest of its line in the next frame. With one line per frame, that happens
 * only where the frame looks cut in the middle of a line (it is longer than the splitter's bound,
 * or an earlier line in it has ended); otherwise the frame's last line ends with the frame, for
 * devices that send each reading as a frame without a line end. A line longer than MAX_LINE
 * bytes is not a reading: it is dropped. GUI thread.
 */
class PlotLineSplitter
{
public:
    static constexpr std::size_t MAX_LINE = 4096;

    /** Calls onLine(std::string_view) for every line the frame completes, in order. */
    template<typename OnLine>
    void split(const QByteArray &frame, bool linePerFrame, OnLine &&onLine);
    void clear();

private:
    template<typename OnLine>
    void endLine(const char *begin, const char *end, OnLine &onLine);
    void hold(const char *begin, const char *end);

    std::string held; // the start of a line that has not ended yet
    bool heldTooLong = false;
};

template<typename OnLine>
void PlotLineSplitter::split(const QByteArray &frame, bool linePerFrame, OnLine &&onLine)
{
    const char *p = frame.constData();
    const char *const end = p + frame.size();
    bool sawLineEnd = false;
    // Line ends are looked for with memchr, many times quicker than byte by byte: "\n" first,
    // then any lone "\r" before it.
    while (p < end) {
        const char *lineFeed = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        const char *stop = lineFeed ? lineFeed : end;
        const char *q = static_cast<const char *>(std::memchr(p, '\r', size_t(stop - p)));
        if (q) {
            endLine(p, q, onLine);
            p = q + 1;
            if (p == lineFeed) // "\r\n"
                ++p;
        } else if (lineFeed) {
            endLine(p, lineFeed, onLine);
            p = lineFeed + 1;
        } else {
            break;
        }
        sawLineEnd = true;
    }
    const bool tailContinues =
        !linePerFrame || sawLineEnd || frame.size() > FrameSplitter::MAX_FRAME_BUFFER;
    if (tailContinues)
        hold(p, end);
    else if (p < end || !held.empty())
        endLine(p, end, onLine);
}

template<typename OnLine>
void PlotLineSplitter::endLine(const char *begin, const char *end, OnLine &onLine)
{
    if (held.empty() && !heldTooLong) {
        if (begin < end && std::size_t(end - begin) <= MAX_LINE)
            onLine(std::string_view(begin, std::size_t(end - begin)));
        return;
    }
    hold(begin, end);
    if (!heldTooLong && !held.empty())
        onLine(std::string_view(held));
    held.clear();
    heldTooLong = false;
}
