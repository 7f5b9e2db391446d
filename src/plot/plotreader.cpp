#include "plot/plotreader.h"

#include "plot/plotdata.h"

#include <QMutexLocker>

PlotReader::PlotReader(PlotData &data, QMutex &dataLock) : data(data), dataLock(dataLock) {}

void PlotReader::push(const Frame &frame, bool linePerFrame)
{
    bool tell = false;
    bool behind = false;
    {
        QMutexLocker lock(&queueLock);
        waiting.push_back(Waiting{frame, linePerFrame});
        waitingBytes += frame.bytes.size();
        tell = !told;
        told = true;
        behind = waitingBytes > MAX_BEHIND_BYTES;
    }
    if (tell)
        emit framesWaiting();
    // One portion for every frame that comes while the reader is behind: more than the frame
    // brings, so what waits shrinks, and never a long stop for the window.
    if (behind && readPortion())
        emit dataChanged();
}

bool PlotReader::readPortion()
{
    // The portion is taken and read under the data lock: whoever reads, frames are read in the
    // order they came.
    QMutexLocker dataLocker(&dataLock);
    std::deque<Waiting> portion;
    {
        QMutexLocker lock(&queueLock);
        qint64 bytes = 0;
        while (!waiting.empty() && bytes < BYTES_PER_PORTION) {
            bytes += waiting.front().frame.bytes.size();
            portion.push_back(std::move(waiting.front()));
            waiting.pop_front();
        }
        waitingBytes -= bytes;
        if (waiting.empty())
            told = false;
    }
    for (const Waiting &w : portion)
        data.addFrame(w.frame, w.linePerFrame);
    return !portion.empty();
}

void PlotReader::readWaiting()
{
    while (readPortion())
        emit dataChanged();
}

void PlotReader::catchUp()
{
    bool read = false;
    while (readPortion())
        read = true;
    if (read)
        emit dataChanged();
}

void PlotReader::clear()
{
    QMutexLocker dataLocker(&dataLock);
    {
        QMutexLocker lock(&queueLock);
        waiting.clear();
        waitingBytes = 0;
    }
    data.clear();
}
