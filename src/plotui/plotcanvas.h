#pragma once

#include "plot/plotaxis.h"
#include "plot/plotcolumncache.h"

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <vector>

class PlotData;
class QMutex;
class QPainter;

/**
 * Draws the plot's series over a time window that ends at the newest point (or, while paused,
 * where it stood when paused), each series in its colour from a fixed palette, with a y axis that
 * fits what is shown. Each series is reduced to the extremes of each pixel column first, so the
 * cost of a drawing follows the width, not the number of points.
 *
 * New data asks for a drawing at most MAX_REDRAWS_PER_SECOND times a second; Qt draws only a
 * window that is shown. The mouse wheel changes the time window; the pointer shows the time and
 * the values under it.
 */
class PlotCanvas : public QWidget
{
    Q_OBJECT
public:
    static constexpr int MAX_REDRAWS_PER_SECOND = 25;
    static constexpr qint64 MIN_WINDOW_MSECS = 1000;
    static constexpr qint64 MAX_WINDOW_MSECS = 10 * 60 * 1000;
    static constexpr qint64 DEFAULT_WINDOW_MSECS = 10 * 1000;

    /** data: read only while holding dataLock. */
    PlotCanvas(const PlotData &data, QMutex &dataLock, QWidget *parent = nullptr);

    /** The colour of the n-th series (a fixed palette of sixteen). */
    static QColor seriesColor(int series);

    void setSeriesShown(int series, bool shown);
    bool isSeriesShown(int series) const;
    /** Clamped to MIN_WINDOW_MSECS .. MAX_WINDOW_MSECS. */
    void setTimeWindow(qint64 msecs);
    qint64 timeWindow() const { return windowMsecs; }
    /** Holds the view where it is while data keeps arriving. */
    void setPaused(bool paused);
    bool isPaused() const { return paused; }

    /** The data changed: draws again soon, no sooner than the redraw rate allows. */
    void dataChanged();
    /** The data were cleared. */
    void dataCleared();

signals:
    /** The wheel changed the time window. */
    void timeWindowChanged(qint64 msecs);

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    struct View;
    qint64 viewEndKey() const;
    std::vector<int> shownSeries() const;
    PlotValueTicks layOut(View *view, const std::vector<int> &shown);
    void drawAxes(QPainter &painter, const View &view, const PlotValueTicks &ticks);
    quint32 *devicePixels(QPainter &painter, int *bytesPerLine, qreal *ratio);
    void draw(QPainter &painter, quint32 *pixels, int bytesPerLine, qreal ratio);
    void drawCurves(quint32 *pixels, int bytesPerLine, const View &view,
                    const std::vector<int> &shown);
    void drawReadout(QPainter &painter, const View &view, const std::vector<int> &shown);

    const PlotData &data;
    QMutex &dataLock;
    std::vector<bool> hidden; // by series
    qint64 windowMsecs = DEFAULT_WINDOW_MSECS;
    bool paused = false;
    qint64 pausedEndKey = 0;
    int pointerX = -1; // in widget coordinates; -1 when the pointer is elsewhere
    int pointerY = -1;
    std::vector<PlotColumnCache> columnCaches; // by series
    int labelWidth = 0;                        // of the value labels in the last drawing
    // Where the canvas is drawn when it cannot be drawn in place; kept between drawings.
    QImage canvasImage;
    QTimer redrawTimer;
    QElapsedTimer sinceDrawing;
};
