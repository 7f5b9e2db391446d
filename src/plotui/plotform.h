#pragma once

#include "plot/plotdata.h"

#include <QList>
#include <QMutex>
#include <QThread>
#include <QWidget>

class PlotCanvas;
class PlotReader;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

/**
 * The plot window "波形显示": curves of the numbers in received text, a legend whose entries
 * switch series on and off, a time window, pause, clear, and export as CSV or PNG. It takes
 * frames only while it is open; closing only hides it, so it keeps its contents and size. The
 * frames are read on a thread of the window's own (see PlotReader).
 */
class PlotForm : public QWidget
{
    Q_OBJECT
public:
    explicit PlotForm(float scaleFactor, QWidget *parent = nullptr);
    ~PlotForm() override;

    /** A received frame; ignored while the window is closed. See PlotData::addFrame. */
    void addFrame(const Frame &frame, bool linePerFrame);
    /** Received frames are shown one per line (else as a continuous stream); see receiveFrame. */
    void setLinePerFrame(bool on) { linePerFrame = on; }
    /** Reads the frames that still wait, now, and shows them. */
    void catchUp();
    /** What the plot holds; read it after catchUp() and before any further frame. */
    const PlotData &plotData() const { return data; }

public slots:
    /** A received frame, read as the receive area shows frames now (setLinePerFrame()). */
    void receiveFrame(const Frame &frame) { addFrame(frame, linePerFrame); }

signals:
    /** The window was opened (true) or closed (false). */
    void shownChanged(bool shown);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private slots:
    void on_plotPauseBtn_clicked();
    void on_plotClearBtn_clicked();
    void on_plotSaveCsvBtn_clicked();
    void on_plotSaveImageBtn_clicked();
    void on_plotWindowSpinBox_valueChanged(double seconds);

private:
    void dataRead();
    int scaled(int designValue) const;
    void addLegendEntries();
    void showNotice(const QString &text, bool success);
    QString askFileName(const QString &caption, const QString &filter, const QString &suffix);

    float scaleFactor;
    bool linePerFrame = true;
    PlotData data;
    QMutex dataLock; // held by whoever touches data
    QThread readerThread;
    PlotReader *reader = nullptr; // lives on readerThread
    PlotCanvas *canvas = nullptr;
    QWidget *plotArea = nullptr; // the canvas and the legend, as saved to a picture
    QVBoxLayout *legendLayout = nullptr;
    QList<QCheckBox *> legendBoxes;
    QPushButton *plotPauseBtn = nullptr;
    QDoubleSpinBox *plotWindowSpinBox = nullptr;
    QLabel *plotNoticeLabel = nullptr;
    bool refusalShown = false;
};
