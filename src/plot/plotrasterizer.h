#pragma once

#include <QtGlobal>

/**
 * Draws curves one pixel wide into a 32-bit image, as runs down its pixel columns. A curve
 * reduced to pixel columns is mostly such runs (each column from its least to its greatest
 * value), and writing them straight costs a few instructions a pixel, many times less than
 * stroking thousands of short lines.
 *
 * Each column of a curve is one run: the rows its values cover, and toward each neighbour half
 * of the rows between where the curve leaves one column and enters the next. So a shallow line
 * is a pixel a column and a steep one splits its rise between the two columns, as a thin line
 * without antialiasing looks. Coordinates are in pixels (column x covers x - 0.5 .. x + 0.5);
 * whatever falls outside the image is left out. Any thread, one image at a time.
 */
class PlotRasterizer
{
public:
    PlotRasterizer(quint32 *pixels, int bytesPerLine, int width, int height);

    /** Starts a new curve in this colour (the pixel value as stored). */
    void begin(quint32 color);
    /** The curve runs on to (x, y); x must not be left of the curve's last point. */
    void lineTo(double x, double y);
    /** The curve reaches column x at `first`, spans min .. max there and leaves it at `last`. */
    void column(int x, double first, double min, double max, double last);
    /** Draws what the curve still holds back. */
    void end();

private:
    double columnOf(double x) const;
    void place(double x, double top, double bottom, double firstRow, double lastRow);
    void drawHeld();

    quint32 *pixels;
    int stride; // in pixels
    int width;
    int height;
    quint32 color = 0;
    bool started = false;
    double lastX = 0; // the curve's last point
    double lastY = 0;
    // The last column, drawn once it is known how the curve goes on from it. Rows are whole
    // numbers kept in doubles: they may lie far outside the image.
    bool holding = false;
    double heldX = 0;
    double heldTop = 0;
    double heldBottom = 0;
    double heldLastRow = 0;
};
