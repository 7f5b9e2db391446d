#pragma once

#include "serial/frame.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>

#include <deque>

class PlotData;

/**
 * Reads received frames into the plot's data on a thread of its own, so that reading a flood of
 * numbers never holds up taking the bytes in. The window's thread hands frames over with push();
 * the reader thread reads them in the order they came, a portion at a time, and says when the
 * data changed. The data are shared with the window, which draws them: whoever touches them
 * holds the data lock. While the reader is more than MAX_BEHIND_BYTES behind (a machine with no
 * time to spare), the window's thread reads a portion for every frame it hands over, so what
 * waits stays bounded.
 *
 * Lives on the reader thread; push(), catchUp() and clear() are for the window's thread.
 */
class PlotReader : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 MAX_BEHIND_BYTES = 8 * 1024 * 1024;
    /** Read under the data lock at a time: the window waits for no more than that to draw. */
    static constexpr qint64 BYTES_PER_PORTION = 128 * 1024;

    PlotReader(PlotData &data, QMutex &dataLock);

    /** Queues a frame to be read (see PlotData::addFrame). */
    void push(const Frame &frame, bool linePerFrame);
    /** Reads everything that waits now, on the calling thread. */
    void catchUp();
    /** Drops what waits and clears the data. */
    void clear();

public slots:
    /** Reads what waits, portion by portion, until nothing does. */
    void readWaiting();

signals:
    /** Frames wait and the reader has not been told since it last found none. */
    void framesWaiting();
    /** A portion of frames was read into the data (emitted on the thread that read it). */
    void dataChanged();

private:
    struct Waiting
    {
        Frame frame;
        bool linePerFrame;
    };
    bool readPortion();

    PlotData &data;
    QMutex &dataLock;
    QMutex queueLock; // guards what follows
    std::deque<Waiting> waiting;
    qint64 waitingBytes = 0;
    bool told = false; // framesWaiting() was emitted and the reader has not found the queue empty
};
