#pragma once

// What the benchmarks of the receive area share: the window shown with the options under test,
// and the time a burst that waits in its inbox takes until the window has shown it and has
// nothing more to do.

#include "benchmeasure.h"

#include "mainwindow/mainwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>

namespace bench {

/** The window on screen, with the receive options under test set as a user sets them. */
inline void showWithOptions(MainWindow &window, bool hex, bool continuous)
{
    globalMainWindow = &window;
    window.show();
    // Clicked only where the window does not show the option already: the window starts as the
    // last one left the settings, and a click on an option already set would turn it off.
    QCheckBox *hexBox = window.findChild<QCheckBox *>("recvHexCheckBox");
    if (hexBox->isChecked() != hex)
        hexBox->click();
    QCheckBox *frameLinesBox = window.findChild<QCheckBox *>("autoSplitterFrameCheckBox");
    if (frameLinesBox->isChecked() == continuous)
        frameLinesBox->click();
}

/** Wall and CPU seconds until idle, and until the last frame had been taken from the inbox. */
struct IdleTimes
{
    double wall = 0;
    double cpu = 0;
    double takenWall = 0;
    double takenCpu = 0;
};

/**
 * Runs the event loop from now until the window has taken the frames that wait in its inbox (the
 * frame cache counts frameCount frames), shown the newest of them and has nothing more due, and
 * the last paint has been handled; at most a minute.
 */
inline IdleTimes untilIdle(QApplication &app, MainWindow &window, qint64 frameCount)
{
    IdleTimes times;
    const double cpu0 = processCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    qint64 takenAt = -1;
    do {
        app.processEvents(QEventLoop::WaitForMoreEvents);
        if (takenAt < 0 && window.frameCache().nextSequence() == frameCount) {
            takenAt = wall.elapsed();
            times.takenCpu = processCpuSeconds() - cpu0;
        }
    } while (window.receiver().nextWakeAt() >= 0 && wall.elapsed() < 60000);
    app.processEvents();
    times.wall = wall.elapsed() / 1000.0;
    times.cpu = processCpuSeconds() - cpu0;
    times.takenWall = takenAt / 1000.0;
    return times;
}

} // namespace bench
