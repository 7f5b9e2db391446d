// The plot window: curves of the numbers in received text.

#include "mainwindow/mainwindow.h"

#include "plotui/plotform.h"
#include "receive/recvpipeline.h"

#include <QAction>

void MainWindow::createPlotAction()
{
    plotAction = new QAction(tr("波形显示…"), this);
    plotAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+G")));
    // Part of the window, so the shortcut works wherever the focus is in it.
    addAction(plotAction);
    connect(plotAction, &QAction::triggered, this, &MainWindow::showPlotWindow);
}

void MainWindow::showPlotWindow()
{
    if (!plotForm) {
        plotForm = new PlotForm(scaleFactor, this);
        plotForm->setWindowFlag(Qt::Window, true);
        // Every received frame, from the session; the plot reads it only while open, and splits
        // lines as the receive area shows frames.
        plotForm->setLinePerFrame(recvPipeline->showsFrameLines());
        connect(terminal.get(), &Session::frameReceived, plotForm, &PlotForm::receiveFrame);
        // Under a stream the receive area is updated only a few times a second; the open plot
        // still gets what came every display period, so that its curves move smoothly.
        connect(plotForm, &PlotForm::shownChanged, recvPipeline.get(),
                &RecvPipeline::setTakeEveryPeriod);
    }
    plotForm->show();
    plotForm->raise();
    plotForm->activateWindow();
}
