#pragma once

// How the process itself is set up, once, at the start of main(): its heap, its graphics
// integration and its threads' event loops.

/**
 * Keeps the C library from giving every thread its own heap. The serial worker allocates each
 * frame and the window frees it; with a heap per thread, memory freed by the window stays
 * reserved for the worker, and a long capture holds noticeably more memory than its data.
 * Call once at start-up, before the worker thread exists. Does nothing outside glibc.
 */
void limitHeapArenas();

/**
 * Keeps buffers of 512 KiB and more (the receive area's text, above all) in memory of their own,
 * which goes back to the system as soon as they are freed and grows without a copy. glibc starts
 * out that way from 128 KiB on, but raises that bound to the size of any such block freed, up to
 * 32 MiB. Once a burst has replaced the receive area, the next text and the other large buffers
 * of an update then come from the heap, where a buffer that grows is copied and what is freed
 * stays with the process: at the peak of a 64 MiB burst that was 2-15 MB more, varying from run
 * to run. Fixed bounds keep the first way. Call once at start-up. Does nothing outside glibc.
 */
void keepLargeBuffersMapped();

/**
 * Keeps the X11 platform from loading an OpenGL driver that the program never uses. Qt's xcb
 * platform sets up a GL integration at start whether or not a window asks for GL, and with the
 * usual software driver that maps some 40 MB (a whole compiler back end) and costs start-up time.
 * The program draws with the raster engine only, so it asks for no integration, unless the user
 * chose one through QT_XCB_GL_INTEGRATION. Call before the application object exists. Does
 * nothing on other platforms.
 */
void skipUnusedGlIntegration();

/**
 * Gives the program's own threads (the serial worker, the plot's reader) Qt's own event loop
 * instead of glib's. The worker wakes up for every read of a busy line, a hundred times a second
 * and more, and glib's loop costs noticeably more per wake-up (its sources are prepared, queried
 * and checked in turn around every poll); the window's thread keeps glib's, which the desktop's
 * dialogs use. Unless the user chose otherwise through QT_NO_THREADED_GLIB. Call before any
 * thread starts. Does nothing where Qt does not use glib.
 */
void useQtEventLoopInThreads();
