#include "app/processtuning.h"

#include <QByteArray>
#include <QtGlobal>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

/*
 * Keeps the C library from giving every thread its own heap. The serial worker allocates each
 * frame and the window frees it; with a heap per thread, memory freed by the window stays
 * reserved for the worker, and a long capture holds noticeably more memory than its data.
 * Before the worker thread exists. Does nothing outside glibc.
 */
void limitHeapArenas()
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 2);
#endif
}

/*
 * Keeps buffers of 512 KiB and more (the receive area's text, above all) in memory of their own,
 * which goes back to the system as soon as they are freed and grows without a copy. glibc starts
 * out that way from 128 KiB on, but raises that bound to the size of any such block freed, up to
 * 32 MiB. Once a burst has replaced the receive area, the next text and the other large buffers
 * of an update then come from the heap, where a buffer that grows is copied and what is freed
 * stays with the process: at the peak of a 64 MiB burst that was 2-15 MB more, varying from run
 * to run. Fixed bounds keep the first way. Does nothing outside glibc.
 */
void keepLargeBuffersMapped()
{
#if defined(__GLIBC__)
    // Setting the bounds at all is what stops glibc from moving them. Smaller buffers come and go
    // many times a second under a burst (laying out a long paragraph takes some 140 KiB): mapped
    // anew each time, each cost system calls and fresh pages. The heap keeps up to twice the
    // bound free at its top before it gives memory back, as glibc's own rule has it.
    mallopt(M_MMAP_THRESHOLD, 512 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
#endif
}

/*
 * Keeps the X11 platform from loading an OpenGL driver that the program never uses. Qt's xcb
 * platform sets up a GL integration at start whether or not a window asks for GL, and with the
 * usual software driver that maps some 40 MB (a whole compiler back end) and costs start-up time.
 * The program draws with the raster engine only, so it asks for no integration, unless the user
 * chose one through QT_XCB_GL_INTEGRATION. Before the application object exists. Does nothing on
 * other platforms.
 */
void skipUnusedGlIntegration()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", QByteArrayLiteral("none"));
#endif
}

/*
 * Gives the program's own threads (the serial worker, the plot's reader) Qt's own event loop
 * instead of glib's. The worker wakes up for every read of a busy line, a hundred times a second
 * and more, and glib's loop costs noticeably more per wake-up (its sources are prepared, queried
 * and checked in turn around every poll); the window's thread keeps glib's, which the desktop's
 * dialogs use. Unless the user chose otherwise through QT_NO_THREADED_GLIB. Before any thread
 * starts. Does nothing where Qt does not use glib.
 */
void useQtEventLoopInThreads()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    if (!qEnvironmentVariableIsSet("QT_NO_THREADED_GLIB"))
        qputenv("QT_NO_THREADED_GLIB", QByteArrayLiteral("1"));
#endif
}

} // namespace

void tuneProcess()
{
    limitHeapArenas();
    keepLargeBuffersMapped();
    skipUnusedGlIntegration();
    useQtEventLoopInThreads();
}
