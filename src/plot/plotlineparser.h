#pragma once

#include <string_view>

// Reads the values a device prints on one text line, for the plot. Stateless; any thread.

/** The plot draws at most this many series, and a line gives at most this many values. */
constexpr int MAX_PLOT_SERIES = 16;

/** One value of a line: the series it belongs to and the number. */
struct PlotLineValue
{
    std::string_view name; // points into the line, or to a static "1" ... "16"
    double value;
};

/**
 * The values of one line (without its line end), by the first rule that fits:
 *
 * 1. Pairs anywhere in the line: a name, '=' or ':', then a number ("temp=24.15C hum: 49.3%").
 *    A name starts with a letter, '_' or a non-ASCII byte and goes on with those, digits and
 *    '.'; blanks may stand around the '=' or ':'. Whatever follows the number up to the next
 *    blank, tab or comma is its unit and is ignored. A pair whose value is not a number gives
 *    nothing. Repeated names are given as they come (the plot keeps the first).
 * 2. Otherwise a list of numbers separated by commas, blanks or tabs ("1.5, -2, 3e-3") gives
 *    the series "1", "2", ... by position. An empty field between two commas, nan and inf take
 *    their position and give nothing. Any other text makes the line text, not readings: it
 *    gives nothing at all.
 *
 * Numbers may be signed and have decimals and an exponent. Values that are not finite are never
 * given. Returns how many values were written to out, at most MAX_PLOT_SERIES; positions beyond
 * MAX_PLOT_SERIES are ignored.
 */
int parsePlotLine(std::string_view line, PlotLineValue (&out)[MAX_PLOT_SERIES]);
