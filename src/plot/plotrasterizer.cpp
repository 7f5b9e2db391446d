#include "plot/plotrasterizer.h"

#include <algorithm>
#include <cmath>

namespace {
// Rows and columns this far out are as good as infinitely far, and still convert to integers.
constexpr double FAR = 1e9;
// Far enough off for any slope toward it to cross the image where the true one does, to the
// pixel; near enough for the slope to be a finite number.
constexpr double FAR_ROW = 1e15;

// The nearest whole number. std::round is a library call, and this runs for every column: here
// the value is made positive, so that truncating rounds down.
double nearest(double v)
{
    // A row that could not be worked out (NaN) is nowhere on the image, never an integer.
    if (std::isnan(v))
        return FAR;
    v = std::clamp(v, -FAR, FAR);
    return double(qint64(v + (FAR + 0.5)) - qint64(FAR));
}

double halfOf(double wholeNumber)
{
    return double(qint64(wholeNumber) / 2);
}
} // namespace

PlotRasterizer::PlotRasterizer(quint32 *pixels, int bytesPerLine, int width, int height)
    : pixels(pixels), stride(bytesPerLine / 4), width(width), height(height)
{
}

double PlotRasterizer::columnOf(double x) const
{
    // Columns beyond the image all count as just outside it.
    return nearest(std::clamp(x, -2.0, double(width) + 1));
}

void PlotRasterizer::begin(quint32 newColor)
{
    end();
    color = newColor;
    started = false;
}

void PlotRasterizer::end()
{
    drawHeld();
}

void PlotRasterizer::drawHeld()
{
    if (!holding)
        return;
    holding = false;
    if (heldX < 0 || heldX >= width || heldBottom < 0 || heldTop >= height)
        return;
    const int top = int(std::max(heldTop, 0.0));
    const int bottom = int(std::min(heldBottom, double(height - 1)));
    quint32 *p = pixels + qint64(top) * stride + int(heldX);
    for (int y = top; y <= bottom; ++y, p += stride)
        *p = color;
}

void PlotRasterizer::place(double x, double top, double bottom, double firstRow, double lastRow)
{
    if (holding && x == heldX + 1) {
        // Where the curve leaves the held column and where it enters this one: the rows between
        // go half to each.
        const double leave = heldLastRow;
        if (firstRow > leave + 1) {
            const double reach = leave + halfOf(firstRow - leave);
            heldBottom = std::max(heldBottom, reach);
            top = std::min(top, reach + 1);
        } else if (firstRow < leave - 1) {
            const double reach = leave - halfOf(leave - firstRow);
            heldTop = std::min(heldTop, reach);
            bottom = std::max(bottom, reach - 1);
        }
    }
    drawHeld();
    holding = true;
    heldX = x;
    heldTop = top;
    heldBottom = bottom;
    heldLastRow = lastRow;
}

void PlotRasterizer::lineTo(double x, double y)
{
    // A point off the scale (a row of 1e300, or an infinite one) is taken as one far off in the
    // same direction, so that the slope toward it stays a number; NaN, which no value gives, as
    // one far below.
    y = std::isnan(y) ? FAR_ROW : std::clamp(y, -FAR_ROW, FAR_ROW);
    const double row = nearest(y);
    if (!started || !holding) {
        started = true;
        lastX = x;
        lastY = y;
        place(columnOf(x), row, row, row, row);
        return;
    }
    const double x0 = lastX;
    const double y0 = lastY;
    lastX = x;
    lastY = y;
    const double lastColumn = columnOf(x);
    if (lastColumn <= heldX) { // within the held column
        heldTop = std::min(heldTop, row);
        heldBottom = std::max(heldBottom, row);
        heldLastRow = row;
        return;
    }
    // A point in every column the segment crosses, where it crosses the column's middle; only
    // the columns of the image and one on either side.
    const double slope = (y - y0) / (x - x0);
    for (double c = std::max(heldX + 1, -1.0); c <= lastColumn; ++c) {
        const double r = c == lastColumn ? row : nearest(y0 + (c - x0) * slope);
        place(c, r, r, r, r);
    }
}

void PlotRasterizer::column(int x, double first, double min, double max, double last)
{
    const double minRow = nearest(min);
    const double maxRow = nearest(max);
    if (started && holding && x > heldX + 1)
        lineTo(x, first); // across columns without points
    if (holding && heldX == x) {
        heldTop = std::min({heldTop, minRow, maxRow});
        heldBottom = std::max({heldBottom, minRow, maxRow});
        heldLastRow = nearest(last);
    } else {
        place(x, std::min(minRow, maxRow), std::max(minRow, maxRow), nearest(first), nearest(last));
    }
    started = true;
    lastX = x;
    lastY = last;
}
