#pragma once

#include "receive/recvrender.h"

#include <QtGlobal>

/**
 * Where the receive pipeline shows what it decided: the receive area and the byte counters
 * under it. The pipeline tells it what to show next; it keeps the area within the pipeline's
 * bound. GUI thread.
 */
class RecvDisplay
{
public:
    virtual ~RecvDisplay() = default;

    /** Starts an update: the runs appended until endUpdate() are shown together. */
    virtual void beginUpdate() = 0;
    /** A run with a mark starts a new paragraph; one without continues the last paragraph. */
    virtual void append(const RecvRun &run) = 0;
    /**
     * Ends the update, bringing the end of the area into view when showEnd; returns the lines it
     * started (paragraphs and line breaks, not wraps).
     */
    virtual int endUpdate(bool showEnd) = 0;
    /** Empties the area. */
    virtual void clear() = 0;
    /** Lines of text the area shows at once. */
    virtual int visibleLines() const = 0;
    virtual void showCounters(quint64 receivedBytes, quint64 sentBytes) = 0;
};
