// Plot drawing compared: the plot's own canvas (pixel columns reduced to their extremes, drawn with
// QPainter) against the same curves drawn by Qt Charts, offscreen, on the same data.
//
//   bench_plotcharts [--live S] [--deep N]   (0 skips a part)
//
// --live S (default 20): S seconds of 16 series at 1,000 points a second each in a 10 s window,
//   640 x 400 pixels, drawn 25 times a second as the plot window draws a stream: every 40 ms the
//   new points are added (and those out of the window dropped, for the chart) and the view is
//   drawn into an image. Time is simulated, so the figures are the CPU each way needs per second
//   of the stream, as a share of one core.
// --deep N (default 100000): one drawing of 16 series of N points each in view, both ways.
//
// CPU is the thread's own run time (CLOCK_THREAD_CPUTIME_ID), not wall time.

#include "benchmeasure.h"

#include "plotui/plotcanvas.h"
#include "plot/plotdata.h"

#include <QApplication>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <ctime>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
using namespace QtCharts;
#endif

namespace {

constexpr int SERIES = 16;
constexpr int WIDTH = 640;
constexpr int HEIGHT = 400;
constexpr int POINTS_PER_SECOND = 1000;
constexpr int DRAW_PERIOD_MS = 40;
constexpr int WINDOW_MS = 10 * 1000;

// The n-th reading of series s: slow waves with a little noise, as in bench_plot.
double reading(long n, int s)
{
    return (s + 1) * 10 * std::sin(double(n) / (300 + 37 * s)) + double((n * (s + 3)) % 17) * 0.05;
}

// The plot's own canvas, fed through its data as received lines are.
class OwnPlot
{
public:
    explicit OwnPlot(qint64 pointsPerSeries) : data(pointsPerSeries), canvas(data, lock)
    {
        canvas.resize(WIDTH, HEIGHT);
        canvas.setTimeWindow(PlotCanvas::MAX_WINDOW_MSECS);
    }
    void setTimeWindow(qint64 msecs) { canvas.setTimeWindow(msecs); }
    // A received line of the n-th readings, arriving at msecs.
    void add(const std::string &line, int msecs) { data.addLine(msecs, line); }
    void draw(QImage &image)
    {
        QPainter painter(&image);
        canvas.render(&painter);
    }

private:
    QMutex lock;
    PlotData data;
    PlotCanvas canvas;
};

// The same curves as Qt Charts draws them: a line series each, value axes fitted by hand.
class ChartsPlot
{
public:
    ChartsPlot()
    {
        chart = new QChart;
        chart->legend()->hide();
        chart->setAnimationOptions(QChart::NoAnimation);
        xAxis = new QValueAxis;
        yAxis = new QValueAxis;
        chart->addAxis(xAxis, Qt::AlignBottom);
        chart->addAxis(yAxis, Qt::AlignLeft);
        for (int s = 0; s < SERIES; ++s) {
            auto *line = new QLineSeries;
            line->setUseOpenGL(false);
            line->setColor(PlotCanvas::seriesColor(s));
            chart->addSeries(line);
            line->attachAxis(xAxis);
            line->attachAxis(yAxis);
            series.push_back(line);
        }
        view = std::make_unique<QChartView>(chart);
        view->setRenderHint(QPainter::Antialiasing, false);
        view->resize(WIDTH, HEIGHT);
    }
    // Points of readings first .. first + count - 1 at 1 ms apart; the window keeps windowMs.
    // Each series' points are handed over with one replace() a drawing, the cheapest way to
    // feed a live chart: every append() or removePoints() would lay out the curve again.
    void add(long first, long count, qint64 windowMs)
    {
        const double end = double(first + count);
        double low = std::numeric_limits<double>::infinity();
        double high = -low;
        for (int s = 0; s < SERIES; ++s) {
            std::deque<QPointF> &kept = points[size_t(s)];
            for (long n = first; n < first + count; ++n)
                kept.emplace_back(double(n), reading(n, s));
            while (!kept.empty() && kept.front().x() < end - double(windowMs))
                kept.pop_front();
            // Qt Charts does not fit the axis to the data: done here, as the plot window would.
            for (const QPointF &p : kept) {
                low = std::min(low, p.y());
                high = std::max(high, p.y());
            }
            series[size_t(s)]->replace(QVector<QPointF>(kept.begin(), kept.end()));
        }
        xAxis->setRange(end - double(windowMs), end);
        yAxis->setRange(low, high);
    }
    void draw(QImage &image)
    {
        QPainter painter(&image);
        view->render(&painter);
    }

private:
    QChart *chart = nullptr; // owned by the view
    QValueAxis *xAxis = nullptr;
    QValueAxis *yAxis = nullptr;
    std::vector<QLineSeries *> series;
    std::deque<QPointF> points[SERIES];
    std::unique_ptr<QChartView> view;
};

std::string readingLine(long n)
{
    std::string line;
    for (int s = 0; s < SERIES; ++s)
        line += "ch" + std::to_string(s + 1) + '=' + std::to_string(reading(n, s)) + ' ';
    return line;
}

struct Cost
{
    double feed = 0; // CPU seconds taking the points in
    double draw = 0; // CPU seconds drawing
};

// The live stream, drawn 25 times a second.
template<typename Feed, typename Draw>
Cost live(int seconds, Feed feed, Draw draw)
{
    QImage image(WIDTH, HEIGHT, QImage::Format_ARGB32_Premultiplied);
    const int pointsPerDrawing = POINTS_PER_SECOND * DRAW_PERIOD_MS / 1000;
    Cost cost;
    for (long n = 0; n < long(seconds) * POINTS_PER_SECOND; n += pointsPerDrawing) {
        const double cpu0 = bench::threadCpuSeconds();
        feed(n, pointsPerDrawing);
        const double cpu1 = bench::threadCpuSeconds();
        draw(image);
        cost.feed += cpu1 - cpu0;
        cost.draw += bench::threadCpuSeconds() - cpu1;
    }
    return cost;
}

void runLive(int seconds)
{
    std::vector<std::string> lines;
    for (long n = 0; n < long(seconds) * POINTS_PER_SECOND; ++n)
        lines.push_back(readingLine(n));
    OwnPlot own(PlotSeriesBuffer::DEFAULT_CAPACITY);
    own.setTimeWindow(WINDOW_MS);
    const Cost ownCost = live(
        seconds,
        [&](long first, long count) {
            for (long n = first; n < first + count; ++n)
                own.add(lines[size_t(n)], int(n * 1000 / POINTS_PER_SECOND));
        },
        [&](QImage &image) { own.draw(image); });
    ChartsPlot charts;
    const Cost chartsCost = live(
        seconds, [&](long first, long count) { charts.add(first, count, WINDOW_MS); },
        [&](QImage &image) { charts.draw(image); });
    const auto share = [seconds](double cpu) { return 100 * cpu / seconds; };
    std::printf("live: %d series x %d points/s, 10 s window, %dx%d, %d drawings a second, %d s, "
                "as a share of one core: own canvas draws %.2f %% (reads the lines %.2f %%), "
                "Qt Charts draws %.2f %% (takes the points and fits the axis %.2f %%): "
                "drawing %.1fx, all %.1fx\n",
                SERIES, POINTS_PER_SECOND, WIDTH, HEIGHT, 1000 / DRAW_PERIOD_MS, seconds,
                share(ownCost.draw), share(ownCost.feed), share(chartsCost.draw),
                share(chartsCost.feed), chartsCost.draw / ownCost.draw,
                (chartsCost.draw + chartsCost.feed) / (ownCost.draw + ownCost.feed));
}

// CPU seconds of one call.
template<typename F>
double cpuOf(F f)
{
    const double cpu0 = bench::threadCpuSeconds();
    f();
    return bench::threadCpuSeconds() - cpu0;
}

void runDeep(long points)
{
    QImage image(WIDTH, HEIGHT, QImage::Format_ARGB32_Premultiplied);
    OwnPlot own(points);
    own.setTimeWindow(PlotCanvas::MAX_WINDOW_MSECS);
    // Spread over the longest time window, so that every point is in view.
    for (long n = 0; n < points; ++n)
        own.add(readingLine(n), int(n * (PlotCanvas::MAX_WINDOW_MSECS - 1000) / points));
    // The first drawing reduces every column; later ones only those that changed.
    const double ownFirst = cpuOf([&] { own.draw(image); });
    const double ownAgain = cpuOf([&] { own.draw(image); });
    ChartsPlot charts;
    charts.add(0, points, points);
    const double chartsFirst = cpuOf([&] { charts.draw(image); });
    const double chartsAgain = cpuOf([&] { charts.draw(image); });
    std::printf("deep: %d series x %ld points in view, %dx%d: own canvas %.2f ms the first "
                "drawing, %.2f ms the next; Qt Charts %.1f ms, %.1f ms (%.0fx the first)\n",
                SERIES, points, WIDTH, HEIGHT, 1000 * ownFirst, 1000 * ownAgain, 1000 * chartsFirst,
                1000 * chartsAgain, chartsFirst / ownFirst);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as soon as it is known
    int liveSeconds = 20;
    long deepPoints = 100000;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--live")
            liveSeconds = args[i + 1].toInt();
        else if (args[i] == "--deep")
            deepPoints = args[i + 1].toLong();
    }
    if (liveSeconds > 0)
        runLive(liveSeconds);
    if (deepPoints > 0)
        runDeep(deepPoints);
    return 0;
}
