/*
 * Draws the shown series over a time window, with value and time axes, a grid and a readout under
 * the pointer. The window ends at the newest data or, while paused, at a held key. Changes of
 * view, data or pointer only ask for a repaint, and paintEvent works out ranges, ticks and curves
 * afresh from the data. New data goes through a single-shot timer that limits the redraw rate,
 * whereas the other changes call update() directly.
 */
#include "plot/plotcanvas.h"

#include "plot/plotaxis.h"
#include "plot/plotdata.h"
#include "plot/plotrasterizer.h"
#include "plot/plotreduction.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Written as 0xRRGGBB without alpha; the QColor constructor used in seriesColor ignores alpha and
// makes them opaque. If MAX_PLOT_SERIES grows, entries not listed here become zero, which is
// black.
const QRgb seriesPalette[MAX_PLOT_SERIES] = {
    0x1f77b4, 0xd62728, 0x2ca02c, 0xff7f0e, 0x9467bd, 0x17becf, 0x8c564b, 0xe377c2,
    0xbcbd22, 0x000000, 0x1a237e, 0x00897b, 0xad1457, 0xf9a825, 0x7cb342, 0x607d8b};
// None of these is a series colour, so a picture of the plot tells the curves apart from the rest.
const QColor gridColor(0xec, 0xec, 0xec);
const QColor frameColor(0xbd, 0xbd, 0xbd);
const QColor textColor(0x61, 0x61, 0x61);
const QColor pointerColor(0x9e, 0x9e, 0x9e);
// Slightly translucent, so curves beneath the readout box still show faintly.
const QColor readoutBackground(255, 255, 255, 225);

constexpr int MARGIN = 8;
// Ticks keep this much room between them.
constexpr double VALUE_TICK_SPACING_LINES = 2.5;
constexpr int TIME_LABEL_GAP = 24;

QPoint pointerPosition(const QMouseEvent *event)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // Qt 6 gives a fractional position; rounding it yields whole widget pixels as in the other
    // branch.
    return event->position().toPoint();
#else
    return event->pos();
#endif
}

// Maps keys and values to pixels of the plot area.
struct Frame
{
    // The pixels may be those of the widget or of the image, depending on the area given. The
    // conversions divide by spanKeys, high - low and, in valueAtY, the height less one, so none of
    // these may be zero.
    QRect area;
    qint64 startKey;
    qint64 spanKeys;
    double low;
    double high;

    double xOf(qint64 key) const
    {
        // startKey falls on the left edge and the end of the span one pixel past the last column.
        // Halfway through the span, an area 400 wide gives left + 200.
        return area.left() + double(key - startKey) * area.width() / double(spanKeys);
    }
    double yOf(double value) const
    {
        // Rows grow downward, so high lies on the top row and low on the last one. With top 12,
        // height 101 and a range of 0 to 10, the value 7.5 gives 12 + 0.25 * 100 = 37.
        return area.top() + (high - value) / (high - low) * (area.height() - 1);
    }
    double valueAtY(int y) const
    {
        // The inverse of yOf: in the same example, row 37 gives 10 - 0.25 * 10 = 7.5.
        return high - double(y - area.top()) / (area.height() - 1) * (high - low);
    }
};

} // namespace

PlotCanvas::PlotCanvas(const PlotData &data, QWidget *parent) : QWidget(parent), data(data)
{
    // Without tracking, move events would arrive only while a button is held, and the readout
    // would not follow the pointer.
    setMouseTracking(true);
    redrawTimer.setSingleShot(true);
    connect(&redrawTimer, &QTimer::timeout, this, [this] { update(); });
}

QColor PlotCanvas::seriesColor(int series)
{
    return QColor(seriesPalette[series % MAX_PLOT_SERIES]);
}

void PlotCanvas::setSeriesShown(int series, bool shown)
{
    // The list grows only when a series is switched, and isSeriesShown takes a series beyond its
    // end as shown. New series therefore appear without being registered here.
    if (series >= int(hidden.size()))
        hidden.resize(size_t(series) + 1, false);
    hidden[size_t(series)] = !shown;
    update();
}

bool PlotCanvas::isSeriesShown(int series) const
{
    return series >= int(hidden.size()) || !hidden[size_t(series)];
}

void PlotCanvas::setTimeWindow(qint64 msecs)
{
    // The wheel comes through here as well, so this one clamp keeps the window within its limits.
    msecs = std::clamp(msecs, MIN_WINDOW_MSECS, MAX_WINDOW_MSECS);
    if (msecs == windowMsecs)
        return;
    windowMsecs = msecs;
    update();
}

void PlotCanvas::setPaused(bool on)
{
    if (on == paused)
        return;
    // Must be read before paused is set: from then on viewEndKey returns pausedEndKey itself, and
    // the view would jump to an old value.
    pausedEndKey = viewEndKey();
    paused = on;
    update();
}

void PlotCanvas::dataChanged()
{
    // Calls made while the timer runs are absorbed by the redraw already due, which reads all data
    // present by then.
    if (paused || redrawTimer.isActive())
        return;
    const qint64 period = 1000 / MAX_REDRAWS_PER_SECOND;
    const qint64 since = sinceDrawing.isValid() ? sinceDrawing.elapsed() : period;
    // Waits only for the rest of the period: if it were 40 ms and the last paint 15 ms ago, the
    // timer would run for 25 ms. Before the first paint, or after a longer gap, it is started with
    // 0.
    redrawTimer.start(int(std::max<qint64>(0, period - since)));
}

void PlotCanvas::dataCleared()
{
    // Forgets which series were hidden, so that whatever comes next starts out shown.
    hidden.clear();
    pausedEndKey = viewEndKey();
    update();
}

qint64 PlotCanvas::viewEndKey() const
{
    if (paused)
        return pausedEndKey;
    // Up to the end of the newest point's millisecond, so all lines of it are in view.
    return PlotData::keyOfMsecs(PlotData::msecsOfKey(data.newestKey()) + 1);
}

void PlotCanvas::paintEvent(QPaintEvent *)
{
    // Counted from every paint, whatever caused it, so a repaint for a pointer move also delays
    // the next redraw for data.
    sinceDrawing.start();
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const QFontMetrics metrics = fontMetrics();
    const int lineHeight = metrics.height();

    Frame frame;
    frame.spanKeys = PlotData::keyOfMsecs(windowMsecs);
    const qint64 endKey = viewEndKey();
    frame.startKey = endKey - frame.spanKeys;

    // The y axis fits the shown series within the window.
    double min = std::numeric_limits<double>::infinity();
    // The range starts out inverted, so any value replaces both ends, and it stays inverted if
    // there is none.
    double max = -min;
    std::vector<int> shown;
    for (int s = 0; s < data.seriesCount(); ++s) {
        if (!isSeriesShown(s))
            continue;
        shown.push_back(s);
        // Starts from the extremes found so far, so the axis ends up covering all shown series
        // together.
        PlotSeriesBuffer::Extremes e{min, max};
        const PlotSeriesBuffer &points = data.points(s);
        points.extremesBelow(points.lowerBound(frame.startKey), endKey, &e);
        min = e.min;
        max = e.max;
    }
    // With no shown point in the window, min is still above max and a plain -1 to 1 is used.
    const PlotRange range = min <= max ? fitValueRange(min, max) : PlotRange{-1, 1};
    frame.low = range.low;
    frame.high = range.high;

    // Half a line is kept free above, since the label of a tick on the top row is centred on that
    // row. Below, there is room for the time labels and the gap of 4 pixels over them.
    const int top = MARGIN + lineHeight / 2;
    const int bottom = height() - MARGIN - lineHeight - 4;
    const int plotHeight = std::max(1, bottom - top);
    // A plot 200 pixels high with lines of 16 allows 200 / (16 * 2.5) = 5 ticks.
    const PlotValueTicks ticks =
        valueTicks(frame.low, frame.high,
                   std::max(2, int(plotHeight / (lineHeight * VALUE_TICK_SPACING_LINES))));
    QStringList valueLabels;
    int labelWidth = 0;
    for (int i = 0; i < ticks.count; ++i) {
        valueLabels << valueTickLabel(ticks.first + i * ticks.step, ticks);
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(valueLabels.last()));
    }
    // The left edge depends on the widest value label, which is why range, ticks and label texts
    // are worked out before the area.
    const int left = MARGIN + labelWidth + 6;
    frame.area = QRect(left, top, std::max(1, width() - left - MARGIN * 2), plotHeight);
    // A height of 1 would make valueAtY divide by zero. Only the white background is left in that
    // case.
    if (frame.area.height() < 2)
        return;

    // The area is drawn into an image of its own: grid, frame and curves, the curves by the
    // rasterizer straight into its pixels.
    const qreal ratio = devicePixelRatioF();
    // Measured in device pixels, so curves stay sharp on scaled screens: an area of 400 by 200 at
    // a ratio of 1.5 becomes 600 by 300.
    const QSize imageSize(int(frame.area.width() * ratio), int(frame.area.height() * ratio));
    if (areaImage.size() != imageSize) {
        // 32 bits a pixel, as the rasterizer needs, since it writes the buffer as quint32 values.
        areaImage = QImage(imageSize, QImage::Format_RGB32);
        areaImage.setDevicePixelRatio(ratio);
    }
    areaImage.fill(Qt::white);
    const QPoint origin = frame.area.topLeft();
    QPainter area(&areaImage);
    // Lets the image be drawn on with the widget coordinates that frame gives.
    area.translate(-origin);
    for (int i = 0; i < ticks.count; ++i) {
        const int y = int(std::round(frame.yOf(ticks.first + i * ticks.step)));
        area.setPen(gridColor);
        area.drawLine(frame.area.left(), y, frame.area.right(), y);
        // Labels lie outside the area, so they go to the widget's painter and not into the image.
        painter.setPen(textColor);
        painter.drawText(QRect(MARGIN, y - lineHeight / 2, labelWidth, lineHeight),
                         Qt::AlignRight | Qt::AlignVCenter, valueLabels.at(i));
    }
    if (!data.isEmpty()) {
        // Spacing is based on the longest form of label, because the step that decides the real
        // length is not known yet.
        const int timeLabelWidth = metrics.horizontalAdvance(QStringLiteral("00:00:00.000"));
        const qint64 step = timeTickStep(
            windowMsecs, std::max(2, frame.area.width() / (timeLabelWidth + TIME_LABEL_GAP)));
        const qint64 startMsecs = PlotData::msecsOfKey(frame.startKey);
        // Begins at the first multiple of step after the window's start: from 12345 ms with a step
        // of 1000, it is (12 + 1) * 1000 = 13000.
        for (qint64 t = (startMsecs / step + 1) * step; PlotData::keyOfMsecs(t) < endKey;
             t += step) {
            const int x = int(std::round(frame.xOf(PlotData::keyOfMsecs(t))));
            area.setPen(gridColor);
            area.drawLine(x, frame.area.top(), x, frame.area.bottom());
            painter.setPen(textColor);
            const QString label = timeTickLabel(t, step);
            const int w = metrics.horizontalAdvance(label);
            painter.drawText(QRect(x - w / 2, frame.area.bottom() + 4, w, lineHeight),
                             Qt::AlignCenter, label);
        }
    }
    area.setPen(frameColor);
    // An outline drawn by drawRect reaches one pixel beyond the rectangle's size, so it is shrunk
    // to keep the right and bottom edges inside the image.
    area.drawRect(frame.area.adjusted(0, 0, -1, -1));
    // The painter has to be finished before the rasterizer writes to the same pixels directly.
    area.end();

    // In image pixels: one column a pixel.
    Frame image = frame;
    // This width is also the number of columns asked of reduceToColumns, so column c belongs to x
    // = c.
    image.area = QRect(QPoint(0, 0), imageSize);
    PlotRasterizer raster(reinterpret_cast<quint32 *>(areaImage.bits()), areaImage.bytesPerLine(),
                          imageSize.width(), imageSize.height());
    for (const int s : shown) {
        const PlotReduction reduction =
            reduceToColumns(data.points(s), frame.startKey, endKey, imageSize.width());
        raster.begin(seriesColor(s).rgb());
        if (reduction.hasBefore)
            raster.lineTo(image.xOf(reduction.before.key), image.yOf(reduction.before.value));
        for (size_t c = 0; c < reduction.columns.size(); ++c) {
            const PlotColumn &column = reduction.columns[c];
            if (!column.empty) {
                // One column may stand for many points, so it is passed as four heights instead of
                // one. yOf turns the axis over, so the column's min has the larger y.
                raster.column(int(c), image.yOf(column.first), image.yOf(column.min),
                              image.yOf(column.max), image.yOf(column.last));
            }
        }
        if (reduction.hasAfter)
            raster.lineTo(image.xOf(reduction.after.key), image.yOf(reduction.after.value));
    }
    raster.end();
    painter.drawImage(origin, areaImage);

    if (data.isEmpty()) {
        painter.setPen(textColor);
        painter.drawText(frame.area, Qt::AlignCenter, QStringLiteral("等待数据…"));
        return;
    }
    // Also false after leaveEvent, since the area starts at least MARGIN pixels in and the
    // coordinates are then -1.
    if (!frame.area.contains(pointerX, pointerY))
        return;

    // What lies under the pointer: its time and value, and each shown series' last value by then.
    const qint64 keyPerColumn = std::max<qint64>(1, frame.spanKeys / frame.area.width());
    // With 60000 keys over 400 columns a column is 150 keys, so 100 columns in is startKey +
    // 15000. The lower limit of 1 keeps the pointer's time moving when there are fewer keys than
    // columns.
    const qint64 pointerKey = frame.startKey + qint64(pointerX - frame.area.left()) * keyPerColumn;
    painter.setPen(QPen(pointerColor, 0, Qt::DashLine));
    painter.drawLine(pointerX, frame.area.top(), pointerX, frame.area.bottom());
    QStringList lines{timeTickLabel(PlotData::msecsOfKey(pointerKey), 1) + QStringLiteral("  y=") +
                      QString::number(frame.valueAtY(pointerY), 'g', 6)};
    // Kept in step with lines, entry for entry, as the last loop reads both with the same index.
    QList<QColor> colors{textColor};
    for (const int s : shown) {
        const PlotSeriesBuffer &points = data.points(s);
        // Searches from the end of the pointer's column, so that a point within that column still
        // counts.
        const qint64 at = points.lowerBound(pointerKey + keyPerColumn) - 1;
        if (at < points.firstIndex())
            continue;
        const double value = points.valueAt(at);
        lines << data.seriesName(s) + QStringLiteral(": ") + QString::number(value, 'g', 12);
        colors << seriesColor(s);
        const QPointF dot(frame.xOf(points.keyAt(at)), frame.yOf(value));
        // The last value may date from before the window; it is then listed in the readout but
        // gets no dot.
        if (frame.area.contains(dot.toPoint()))
            painter.fillRect(QRectF(dot.x() - 2, dot.y() - 2, 5, 5), seriesColor(s));
    }
    int boxWidth = 0;
    for (const QString &line : lines)
        boxWidth = std::max(boxWidth, metrics.horizontalAdvance(line));
    // Room for the 6 pixels left free on either side of the text; the 8 added to the height are 4
    // above and 4 below.
    boxWidth += 12;
    const int boxHeight = int(lines.size()) * lineHeight + 8;
    // On the side away from the pointer, so it never covers what is pointed at.
    const int boxX = pointerX < frame.area.center().x() ? frame.area.right() - boxWidth - 6
                                                        : frame.area.left() + 6;
    const QRect box(boxX, frame.area.top() + 6, boxWidth, boxHeight);
    painter.fillRect(box, readoutBackground);
    painter.setPen(frameColor);
    painter.drawRect(box);
    for (int i = 0; i < lines.size(); ++i) {
        painter.setPen(colors.at(i));
        painter.drawText(
            QRect(box.left() + 6, box.top() + 4 + i * lineHeight, boxWidth - 12, lineHeight),
            Qt::AlignLeft | Qt::AlignVCenter, lines.at(i));
    }
}

void PlotCanvas::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        // A purely horizontal turn is passed on, so that a parent widget may use it.
        event->ignore();
        return;
    }
    // A notch away from the user shows less time, toward the user more; 25 % a notch.
    const double factor = std::pow(1.25, -delta / 120.0);
    const qint64 before = windowMsecs;
    // From 10000 ms, one notch of 120 away from the user gives 8000 ms, and one toward the user
    // 12500 ms.
    setTimeWindow(qint64(std::llround(double(windowMsecs) * factor)));
    // At a limit the clamp may leave the window as it was, and then nothing is signalled.
    // setTimeWindow emits no signal itself, so only changes by wheel are reported.
    if (windowMsecs != before)
        emit timeWindowChanged(windowMsecs);
    event->accept();
}

void PlotCanvas::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = pointerPosition(event);
    pointerX = at.x();
    pointerY = at.y();
    // Repaints while paused too, so the readout keeps following the pointer over a held view.
    update();
}

void PlotCanvas::leaveEvent(QEvent *event)
{
    pointerX = pointerY = -1;
    update();
    QWidget::leaveEvent(event);
}
