/*
 * Collects the pieces of an unfinished line; once they exceed the limit, further pieces are
 * ignored until that line ends.
 */
#include "plot/plotlinesplitter.h"

void PlotLineSplitter::hold(const char *begin, const char *end)
{
    if (heldTooLong)
        return;
    if (held.size() + std::size_t(end - begin) > MAX_LINE) {
        heldTooLong = true;
        held.clear();
        return;
    }
    held.append(begin, std::size_t(end - begin));
}

void PlotLineSplitter::clear()
{
    held.clear();
    heldTooLong = false;
}
