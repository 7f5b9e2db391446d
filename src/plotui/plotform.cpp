/*
 * Builds the plot window and moves frames between two threads. addFrame() hands a frame to the
 * reader, which fills data under dataLock on its own thread; the reader's signal then brings
 * control back to dataRead() on the window's thread, which extends the legend and asks the canvas
 * for a drawing. The toolbar slots act on the same canvas, reader and data, and Qt finds them by
 * object name. Widgets are touched on the window's thread, while data may be touched on either
 * side and so needs the lock.
 */
#include "plotui/plotform.h"

#include "plotui/plotcanvas.h"
#include "plot/plotcsv.h"
#include "plot/plotreader.h"
#include "ui/dialogseam.h"
#include "ui/scalefactor.h"
#include "ui/widgetfactory.h"
#include "base/bidicontrols.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMutexLocker>
#include <QPixmap>
#include <QPushButton>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

namespace {
// The reader takes time only that nothing else wants: a flood of numbers never slows taking the
// bytes in, and what it cannot read meanwhile it reads once the flood is over.
constexpr QThread::Priority READER_PRIORITY = QThread::NormalPriority;
} // namespace

PlotForm::PlotForm(float scaleFactor, QWidget *parent) : QWidget(parent), scaleFactor(scaleFactor)
{
    setObjectName(QStringLiteral("PlotForm"));
    setWindowTitle(tr("波形显示"));

    plotPauseBtn = make<QPushButton>(this, "plotPauseBtn");
    plotPauseBtn->setText(tr("暂停"));
    auto *clearBtn = make<QPushButton>(this, "plotClearBtn");
    clearBtn->setText(tr("清空"));
    auto *csvBtn = make<QPushButton>(this, "plotSaveCsvBtn");
    csvBtn->setText(tr("保存为CSV…"));
    auto *imageBtn = make<QPushButton>(this, "plotSaveImageBtn");
    imageBtn->setText(tr("保存为图片…"));
    for (QPushButton *button : {plotPauseBtn, clearBtn, csvBtn, imageBtn}) {
        button->setFixedHeight(scaled(28));
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(button->text())
                                + scaled(24));
    }
    auto *windowLabel = make<QLabel>(this, "plotWindowLabel");
    windowLabel->setText(tr("时间窗口"));
    plotWindowSpinBox = make<QDoubleSpinBox>(this, "plotWindowSpinBox");
    // Milliseconds become seconds here: 1000 to 600000 gives a range of 1.0 to 600.0.
    plotWindowSpinBox->setRange(PlotCanvas::MIN_WINDOW_MSECS / 1000.0,
                                PlotCanvas::MAX_WINDOW_MSECS / 1000.0);
    plotWindowSpinBox->setDecimals(1);
    plotWindowSpinBox->setSuffix(tr(" 秒"));
    plotWindowSpinBox->setValue(PlotCanvas::DEFAULT_WINDOW_MSECS / 1000.0);
    plotWindowSpinBox->setFixedHeight(scaled(28));
    plotNoticeLabel = make<QLabel>(this, "plotNoticeLabel");

    auto *toolbar = new QHBoxLayout;
    toolbar->setSpacing(scaled(8));
    toolbar->addWidget(plotPauseBtn);
    toolbar->addWidget(clearBtn);
    toolbar->addWidget(csvBtn);
    toolbar->addWidget(imageBtn);
    toolbar->addSpacing(scaled(12));
    toolbar->addWidget(windowLabel);
    toolbar->addWidget(plotWindowSpinBox);
    toolbar->addSpacing(scaled(12));
    toolbar->addWidget(plotNoticeLabel, 1);

    plotArea = make<QWidget>(this, "plotArea");
    plotArea->setAutoFillBackground(true);
    QPalette white = plotArea->palette();
    white.setColor(QPalette::Window, Qt::white);
    plotArea->setPalette(white);
    // The canvas gets the same data and mutex as the reader below, so both sides lock the one
    // mutex.
    canvas = new PlotCanvas(data, dataLock, plotArea);
    canvas->setObjectName(QStringLiteral("plotCanvas"));
    auto *legend = make<QWidget>(plotArea, "plotLegend");
    legend->setMinimumWidth(scaled(90));
    legendLayout = new QVBoxLayout(legend);
    legendLayout->setContentsMargins(0, scaled(8), scaled(8), scaled(8));
    legendLayout->setSpacing(scaled(2));
    // This stretch stays the layout's last item and keeps the entries at the top;
    // addLegendEntries() counts on it.
    legendLayout->addStretch(1);
    auto *areaLayout = new QHBoxLayout(plotArea);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    areaLayout->setSpacing(0);
    areaLayout->addWidget(canvas, 1);
    areaLayout->addWidget(legend);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(scaled(8), scaled(8), scaled(8), scaled(8));
    layout->setSpacing(scaled(6));
    layout->addLayout(toolbar);
    layout->addWidget(plotArea, 1);
    resize(scaled(640), scaled(400));

    // The canvas has already changed its window, so the box must follow silently. It keeps one
    // decimal: a window of 12345 ms shows as 12.3, and without the blocker valueChanged would set
    // the canvas back to 12300.
    connect(canvas, &PlotCanvas::timeWindowChanged, this, [this](qint64 msecs) {
        const QSignalBlocker quiet(plotWindowSpinBox);
        plotWindowSpinBox->setValue(double(msecs) / 1000.0);
    });
    // Created without a parent, because Qt refuses to move an object that has one to another
    // thread.
    reader = new PlotReader(data, dataLock);
    reader->moveToThread(&readerThread);
    // Qt still carries out deferred deletions as a thread finishes, so the reader is destroyed on
    // the thread it lives on.
    connect(&readerThread, &QThread::finished, reader, &QObject::deleteLater);
    connect(reader, &PlotReader::framesWaiting, reader, &PlotReader::readWaiting);
    // The two objects live on different threads, so a signal from the reader's thread is queued
    // and dataRead() runs on the window's.
    connect(reader, &PlotReader::dataChanged, this, &PlotForm::dataRead);
    readerThread.setObjectName(QStringLiteral("PlotReader"));
    readerThread.start(READER_PRIORITY);

    // Connects the on_name_signal slots to children by object name; renaming a widget or slot
    // alone breaks the link. It comes last because the children must exist, and because setValue()
    // above would otherwise reach the slot while canvas is still null.
    QMetaObject::connectSlotsByName(this);
}

// The reader uses data and dataLock, which are destroyed after this body, so its thread must have
// ended by then. Qt also aborts if a running QThread is destroyed.
PlotForm::~PlotForm()
{
    readerThread.quit();
    readerThread.wait();
}

int PlotForm::scaled(int designValue) const
{
    return scaledPixels(designValue, scaleFactor);
}

void PlotForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    emit shownChanged(true);
}

void PlotForm::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    emit shownChanged(false);
}

void PlotForm::addFrame(const Frame &frame, bool linePerFrame)
{
    // Closed, the plot costs nothing; what came meanwhile is not in it.
    if (isVisible())
        reader->push(frame, linePerFrame);
}

// Call it without holding dataLock: dataRead() takes the lock, and the mutex is not recursive.
void PlotForm::catchUp()
{
    reader->catchUp();
    // The reader thread may have read the last frames itself, its word still on the way.
    dataRead();
}

// Runs both from the reader's signal and directly from catchUp(). A repeated call does no harm, as
// the legend grows only by what it lacks.
void PlotForm::dataRead()
{
    QMutexLocker lock(&dataLock);
    if (data.seriesCount() != legendBoxes.size())
        addLegendEntries();
    // The flag lets the refusal show once until the next clear, so later frames do not overwrite a
    // newer notice.
    if (data.namesRefused() && !refusalShown) {
        refusalShown = true;
        showNotice(tr("最多%1条曲线，其余名称已忽略").arg(MAX_PLOT_SERIES), false);
    }
    // dataLock is still held here, so this call must not take it.
    canvas->dataChanged();
}

// Needs dataLock held by the caller. A box's index in legendBoxes is its series number, so with 2
// boxes and 5 series it adds 2, 3 and 4.
void PlotForm::addLegendEntries()
{
    const int swatch = scaled(12);
    for (int s = int(legendBoxes.size()); s < data.seriesCount(); ++s) {
        auto *box = make<QCheckBox>(legendLayout->parentWidget(), "plotLegendCheckBox");
        // As the receive area shows it: a name cannot turn the rest of its line around.
        box->setText(withVisibleBidiControls(data.seriesName(s)));
        QPixmap colour(swatch, swatch);
        colour.fill(PlotCanvas::seriesColor(s));
        box->setIcon(QIcon(colour));
        // Checked before the connection exists, so the canvas is not told; a new series has to
        // start out shown there.
        box->setChecked(true);
        connect(box, &QCheckBox::toggled, this,
                [this, s](bool on) { canvas->setSeriesShown(s, on); });
        // Inserts just before the stretch: with two boxes present the count is 3 and the new one
        // goes to index 2.
        legendLayout->insertWidget(legendLayout->count() - 1, box);
        legendBoxes << box;
    }
}

void PlotForm::showNotice(const QString &text, bool success)
{
    plotNoticeLabel->setStyleSheet(success ? QStringLiteral("QLabel{color:#2e7d32}")
                                           : QStringLiteral("QLabel{color:#d32f2f}"));
    plotNoticeLabel->setText(text);
}

void PlotForm::on_plotPauseBtn_clicked()
{
    // The canvas alone holds the paused state; the button's text names what the next click will
    // do.
    canvas->setPaused(!canvas->isPaused());
    plotPauseBtn->setText(canvas->isPaused() ? tr("继续") : tr("暂停"));
}

// The data go first, then the boxes, so the next dataRead() rebuilds the legend from series 0.
// Deleting a box also takes it out of the layout, but the list must be emptied separately or it
// would keep dangling pointers.
void PlotForm::on_plotClearBtn_clicked()
{
    reader->clear();
    qDeleteAll(legendBoxes);
    legendBoxes.clear();
    refusalShown = false;
    plotNoticeLabel->clear();
    canvas->dataCleared();
}

// Returns an empty name when the dialog is cancelled. "run" becomes "run.csv", while "run.txt"
// stays as typed.
QString PlotForm::askFileName(const QString &caption, const QString &filter, const QString &suffix)
{
    QString name = DialogSeam::getSaveFileName(this, caption, QString(), filter);
    // Not every platform's dialog adds the type's suffix to a name typed without one.
    if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty())
        name += QLatin1Char('.') + suffix;
    return name;
}

void PlotForm::on_plotSaveCsvBtn_clicked()
{
    const QString name = askFileName(tr("保存为CSV"), tr("CSV文件(*.csv)"), "csv");
    if (name.isEmpty())
        return;
    // Written beside the target and renamed over it when complete: a failed save leaves any
    // earlier file as it was.
    catchUp();
    QSaveFile file(name);
    // Taken only after catchUp(), which locks for itself, and held through the writing so that the
    // reader cannot change the data between rows.
    QMutexLocker lock(&dataLock);
    // commit() is reached only if opening and writing both succeeded; otherwise the target is not
    // replaced.
    const bool saved = file.open(QIODevice::WriteOnly) && writePlotCsv(data, file) && file.commit();
    showNotice(saved ? tr("已保存") : tr("保存失败"), saved);
}

void PlotForm::on_plotSaveImageBtn_clicked()
{
    const QString name = askFileName(tr("保存为图片"), tr("PNG图片(*.png)"), "png");
    if (name.isEmpty())
        return;
    // Grabs the canvas and legend without the toolbar. The format is PNG whatever suffix was
    // typed.
    const bool saved = plotArea->grab().save(name, "PNG");
    showNotice(saved ? tr("已保存") : tr("保存失败"), saved);
}

void PlotForm::on_plotWindowSpinBox_valueChanged(double seconds)
{
    // Rounded, not truncated, since tenths are not exact in binary: 12.3 must give 12300, not
    // 12299.
    canvas->setTimeWindow(std::llround(seconds * 1000));
}
