#include "plotui/plotcanvas.h"

#include "base/qtcompat.h"
#include "plot/plotaxis.h"
#include "plot/plotdata.h"
#include "plot/plotrasterizer.h"
#include "base/bidicontrols.h"

#include <QMouseEvent>
#include <QMutexLocker>
#include <QPaintEngine>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QRgb seriesPalette[MAX_PLOT_SERIES] = {
    0x1f77b4, 0xd62728, 0x2ca02c, 0xff7f0e, 0x9467bd, 0x17becf, 0x8c564b, 0xe377c2,
    0xbcbd22, 0x000000, 0x1a237e, 0x00897b, 0xad1457, 0xf9a825, 0x7cb342, 0x607d8b};
// None of these is a series colour, so a picture of the plot tells the curves apart from the rest.
const QColor gridColor(0xec, 0xec, 0xec);
const QColor frameColor(0xbd, 0xbd, 0xbd);
const QColor textColor(0x61, 0x61, 0x61);
const QColor pointerColor(0x9e, 0x9e, 0x9e);
const QColor readoutBackground(255, 255, 255, 225);

constexpr int MARGIN = 8;
// Ticks keep this much room between them.
constexpr double VALUE_TICK_SPACING_LINES = 2.5;
constexpr int TIME_LABEL_GAP = 24;

} // namespace

// Where the plot area lies and how keys and values map to it. The area's pixel columns lie on a
// fixed grid of keys, so that a view moving on with the data keeps its columns (see
// PlotColumnCache); in device pixels, column c is centred on c.
struct PlotCanvas::View
{
    QRect area; // in the widget's coordinates
    double ratio = 1;
    int columns = 1; // device pixels of the area
    int rows = 1;
    qint64 keysPerColumn = 1;
    qint64 firstColumn = 0;
    PlotValueScale scale{-1, 1, 2};

    void setRange(double newLow, double newHigh) { scale = PlotValueScale(newLow, newHigh, rows); }

    qint64 startKey() const { return firstColumn * keysPerColumn; }
    qint64 endKey() const { return (firstColumn + columns) * keysPerColumn; }
    double columnOf(qint64 key) const
    {
        return double(key - startKey()) / double(keysPerColumn) - 0.5;
    }
    double rowOf(double value) const { return scale.rowOf(value); }
    double xOf(qint64 key) const { return area.left() + (columnOf(key) + 0.5) / ratio; }
    double yOf(double value) const { return area.top() + rowOf(value) / ratio; }
    double valueAtY(int y) const { return scale.valueAt((y - area.top()) * ratio); }
    /** The first key of the column under x. */
    qint64 keyAtX(int x) const
    {
        return startKey() + qint64(std::floor((x - area.left()) * ratio)) * keysPerColumn;
    }
};

PlotCanvas::PlotCanvas(const PlotData &data, QMutex &dataLock, QWidget *parent)
    : QWidget(parent), data(data), dataLock(dataLock)
{
    setMouseTracking(true);
    // The drawing covers every pixel: nothing needs to be painted beneath it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    redrawTimer.setSingleShot(true);
    connect(&redrawTimer, &QTimer::timeout, this, [this] { update(); });
}

QColor PlotCanvas::seriesColor(int series)
{
    return QColor(seriesPalette[series % MAX_PLOT_SERIES]);
}

void PlotCanvas::setSeriesShown(int series, bool shown)
{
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
    QMutexLocker lock(&dataLock);
    pausedEndKey = viewEndKey();
    paused = on;
    update();
}

void PlotCanvas::dataChanged()
{
    if (paused || redrawTimer.isActive())
        return;
    const qint64 period = 1000 / MAX_REDRAWS_PER_SECOND;
    const qint64 since = sinceDrawing.isValid() ? sinceDrawing.elapsed() : period;
    redrawTimer.start(int(std::max<qint64>(0, period - since)));
}

void PlotCanvas::dataCleared()
{
    hidden.clear();
    columnCaches.clear();
    QMutexLocker lock(&dataLock);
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

std::vector<int> PlotCanvas::shownSeries() const
{
    std::vector<int> shown;
    for (int s = 0; s < data.seriesCount(); ++s) {
        if (isSeriesShown(s))
            shown.push_back(s);
    }
    return shown;
}

void PlotCanvas::paintEvent(QPaintEvent *)
{
    sinceDrawing.start();
    QMutexLocker lock(&dataLock);
    QPainter painter(this);
    int bytesPerLine = 0;
    qreal ratio = 1;
    if (quint32 *pixels = devicePixels(painter, &bytesPerLine, &ratio)) {
        draw(painter, pixels, bytesPerLine, ratio);
        return;
    }
    ratio = devicePixelRatioF();
    const QSize size(int(width() * ratio), int(height() * ratio));
    if (canvasImage.size() != size) {
        canvasImage = QImage(size, QImage::Format_RGB32);
        canvasImage.setDevicePixelRatio(ratio);
    }
    QPainter imagePainter(&canvasImage);
    draw(imagePainter, reinterpret_cast<quint32 *>(canvasImage.bits()), canvasImage.bytesPerLine(),
         ratio);
    imagePainter.end();
    painter.drawImage(0, 0, canvasImage);
}

quint32 *PlotCanvas::devicePixels(QPainter &painter, int *bytesPerLine, qreal *ratio)
{
    // The curves are written straight into the pixels being painted on when that is safe: the
    // whole canvas, and nothing else, is painted into an image of 32-bit pixels (as a window's
    // backing store is). Else they go into an image of the canvas' own, which is then drawn: one
    // pass over every pixel more.
    QPaintEngine *engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster)
        return nullptr;
    auto *image = dynamic_cast<QImage *>(engine->paintDevice());
    if (!image || !image->isDetached())
        return nullptr;
    switch (image->format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        break;
    default:
        return nullptr;
    }
    const QTransform toDevice = painter.deviceTransform();
    if (toDevice.type() > QTransform::TxScale || toDevice.m11() != toDevice.m22())
        return nullptr;
    const QRect deviceRect = toDevice.mapRect(rect());
    if (engine->systemClip() != QRegion(deviceRect) || !image->rect().contains(deviceRect))
        return nullptr;
    *bytesPerLine = image->bytesPerLine();
    *ratio = toDevice.m11();
    return reinterpret_cast<quint32 *>(image->bits()) + qint64(deviceRect.y()) * (*bytesPerLine / 4)
           + deviceRect.x();
}

void PlotCanvas::draw(QPainter &painter, quint32 *pixels, int bytesPerLine, qreal ratio)
{
    painter.fillRect(rect(), Qt::white);
    painter.setFont(font());
    const std::vector<int> shown = shownSeries();
    View view;
    view.ratio = ratio;
    const PlotValueTicks ticks = layOut(&view, shown);
    if (view.area.height() < 2 || view.area.width() < 2)
        return;
    drawAxes(painter, view, ticks);
    const QPoint origin(int(view.area.left() * ratio), int(view.area.top() * ratio));
    drawCurves(pixels + qint64(origin.y()) * (bytesPerLine / 4) + origin.x(), bytesPerLine, view,
               shown);
    if (data.isEmpty()) {
        painter.setPen(textColor);
        painter.drawText(view.area, Qt::AlignCenter, tr("等待数据…"));
    } else if (view.area.contains(pointerX, pointerY)) {
        drawReadout(painter, view, shown);
    }
}

PlotValueTicks PlotCanvas::layOut(View *view, const std::vector<int> &shown)
{
    const QFontMetrics metrics = fontMetrics();
    const int lineHeight = metrics.height();
    const int top = MARGIN + lineHeight / 2;
    const int bottom = height() - MARGIN - lineHeight - 4;
    const int areaHeight = std::max(1, bottom - top);
    const int maxTicks = std::max(2, int(areaHeight / (lineHeight * VALUE_TICK_SPACING_LINES)));
    const qint64 windowKeys = PlotData::keyOfMsecs(windowMsecs);
    const qint64 endKey = viewEndKey();
    // The value labels' width decides the area's, and the area the view; the width of the last
    // drawing is tried first and almost always fits.
    PlotValueTicks ticks;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int left = MARGIN + labelWidth + 6;
        view->area = QRect(left, top, std::max(1, width() - left - MARGIN * 2), areaHeight);
        view->columns = std::max(1, int(view->area.width() * view->ratio));
        view->rows = std::max(2, int(view->area.height() * view->ratio));
        view->keysPerColumn = std::max<qint64>(1, (windowKeys + view->columns - 1) / view->columns);
        view->firstColumn =
            PlotColumnCache::columnOf(endKey - 1, view->keysPerColumn) - view->columns + 1;

        // The y axis fits the shown series within the view.
        double min = std::numeric_limits<double>::infinity();
        double max = -min;
        if (columnCaches.size() < size_t(data.seriesCount()))
            columnCaches.resize(size_t(data.seriesCount()));
        for (const int s : shown) {
            PlotColumnCache &cache = columnCaches[size_t(s)];
            cache.reduce(data.points(s), view->keysPerColumn, view->firstColumn, view->columns);
            for (int c = 0; c < view->columns; ++c) {
                const PlotColumn &column = cache.column(c);
                if (!column.empty) {
                    min = std::min(min, column.min);
                    max = std::max(max, column.max);
                }
            }
        }
        const PlotRange range = min <= max ? fitValueRange(min, max) : PlotRange{-1, 1};
        view->setRange(range.low, range.high);
        ticks = valueTicks(range.low, range.high, maxTicks);
        int widest = 0;
        for (int i = 0; i < ticks.count; ++i) {
            widest =
                std::max(widest, metrics.horizontalAdvance(valueTickLabel(ticks.value(i), ticks)));
        }
        if (widest == labelWidth)
            break;
        labelWidth = widest;
    }
    return ticks;
}

void PlotCanvas::drawAxes(QPainter &painter, const View &view, const PlotValueTicks &ticks)
{
    const QFontMetrics metrics = fontMetrics();
    const int lineHeight = metrics.height();
    const QRect &area = view.area;
    for (int i = 0; i < ticks.count; ++i) {
        const double value = ticks.value(i);
        const int y = int(std::round(view.yOf(value)));
        // Filled rather than stroked: a one-pixel rectangle costs a fraction of a line.
        painter.fillRect(QRect(area.left(), y, area.width(), 1), gridColor);
        painter.setPen(textColor);
        painter.drawText(QRect(MARGIN, y - lineHeight / 2, labelWidth, lineHeight),
                         Qt::AlignRight | Qt::AlignVCenter, valueTickLabel(value, ticks));
    }
    if (!data.isEmpty()) {
        const int timeLabelWidth = metrics.horizontalAdvance(QStringLiteral("00:00:00.000"));
        const qint64 step = timeTickStep(
            windowMsecs, std::max(2, area.width() / (timeLabelWidth + TIME_LABEL_GAP)));
        const qint64 startMsecs = PlotData::msecsOfKey(view.startKey());
        for (qint64 t = (startMsecs / step + 1) * step; PlotData::keyOfMsecs(t) < view.endKey();
             t += step) {
            const int x = int(std::round(view.xOf(PlotData::keyOfMsecs(t))));
            painter.fillRect(QRect(x, area.top(), 1, area.height()), gridColor);
            painter.setPen(textColor);
            const QString label = timeTickLabel(t, step);
            const int w = metrics.horizontalAdvance(label);
            painter.drawText(QRect(x - w / 2, area.bottom() + 4, w, lineHeight), Qt::AlignCenter,
                             label);
        }
    }
    painter.fillRect(QRect(area.left(), area.top(), area.width(), 1), frameColor);
    painter.fillRect(QRect(area.left(), area.bottom(), area.width(), 1), frameColor);
    painter.fillRect(QRect(area.left(), area.top(), 1, area.height()), frameColor);
    painter.fillRect(QRect(area.right(), area.top(), 1, area.height()), frameColor);
}

void PlotCanvas::drawCurves(quint32 *pixels, int bytesPerLine, const View &view,
                            const std::vector<int> &shown)
{
    PlotRasterizer raster(pixels, bytesPerLine, view.columns, view.rows);
    for (const int s : shown) {
        const PlotColumnCache &cache = columnCaches[size_t(s)];
        const PlotReduction &around = cache.around();
        raster.begin(seriesColor(s).rgb());
        if (around.hasBefore)
            raster.lineTo(view.columnOf(around.before.key), view.rowOf(around.before.value));
        for (int c = 0; c < view.columns; ++c) {
            const PlotColumn &column = cache.column(c);
            if (!column.empty) {
                raster.column(c, view.rowOf(column.first), view.rowOf(column.min),
                              view.rowOf(column.max), view.rowOf(column.last));
            }
        }
        if (around.hasAfter)
            raster.lineTo(view.columnOf(around.after.key), view.rowOf(around.after.value));
    }
    raster.end();
}

void PlotCanvas::drawReadout(QPainter &painter, const View &view, const std::vector<int> &shown)
{
    // What lies under the pointer: its time and value, and each shown series' last value by the
    // end of the pointer's column.
    const QFontMetrics metrics = fontMetrics();
    const int lineHeight = metrics.height();
    const QRect &area = view.area;
    const qint64 pointerKey = view.keyAtX(pointerX);
    painter.setPen(QPen(pointerColor, 0, Qt::DashLine));
    painter.drawLine(pointerX, area.top(), pointerX, area.bottom());
    QStringList lines{timeTickLabel(PlotData::msecsOfKey(pointerKey), 1) + QStringLiteral("  y=")
                      + QString::number(view.valueAtY(pointerY), 'g', 6)};
    QList<QColor> colors{textColor};
    for (const int s : shown) {
        const PlotSeriesBuffer &points = data.points(s);
        const qint64 at = points.lowerBound(pointerKey + view.keysPerColumn) - 1;
        if (at < points.firstIndex())
            continue;
        const double value = points.valueAt(at);
        lines << withVisibleBidiControls(data.seriesName(s)) + QStringLiteral(": ")
                     + QString::number(value, 'g', 12);
        colors << seriesColor(s);
        const QPointF dot(view.xOf(points.keyAt(at)), view.yOf(value));
        // Compared as it is: a value far off the scale has no integer position.
        if (QRectF(area).contains(dot))
            painter.fillRect(QRectF(dot.x() - 2, dot.y() - 2, 5, 5), seriesColor(s));
    }
    int boxWidth = 0;
    for (const QString &line : lines)
        boxWidth = std::max(boxWidth, metrics.horizontalAdvance(line));
    boxWidth += 12;
    const int boxHeight = int(lines.size()) * lineHeight + 8;
    // On the side away from the pointer, so it never covers what is pointed at.
    const int boxX = pointerX < area.center().x() ? area.right() - boxWidth - 6 : area.left() + 6;
    const QRect box(boxX, area.top() + 6, boxWidth, boxHeight);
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
        event->ignore();
        return;
    }
    // A notch away from the user shows less time, toward the user more; 25 % a notch.
    const double factor = std::pow(1.25, -delta / 120.0);
    const qint64 before = windowMsecs;
    setTimeWindow(qint64(std::llround(double(windowMsecs) * factor)));
    if (windowMsecs != before)
        emit timeWindowChanged(windowMsecs);
    event->accept();
}

void PlotCanvas::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = mouseEventPosition(event);
    pointerX = at.x();
    pointerY = at.y();
    update();
}

void PlotCanvas::leaveEvent(QEvent *event)
{
    pointerX = pointerY = -1;
    update();
    QWidget::leaveEvent(event);
}
