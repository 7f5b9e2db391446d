#pragma once

class PlotData;
class QIODevice;

/**
 * Writes every point the plot holds as CSV: a header of "时间" and the series names, then one row
 * per line that gave values, oldest first: its time stamp ("hh:mm:ss.zzz") and each series'
 * value, empty where the line gave none. Values are written in the shortest form that reads back
 * as the same number. UTF-8 with a byte-order mark, so that spreadsheet programs on Windows read
 * the names right; rows end with "\r\n". Returns false when the device does not take it all.
 */
bool writePlotCsv(const PlotData &data, QIODevice &out);
