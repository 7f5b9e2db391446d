#pragma once

/**
 * Keeps the C library from giving every thread its own heap. The serial worker allocates each
 * frame and the window frees it; with a heap per thread, memory freed by the window stays
 * reserved for the worker, and a long capture holds noticeably more memory than its data.
 * Call once at start-up, before the worker thread exists. Does nothing outside glibc.
 */
void limitHeapArenas();

/**
 * Keeps the X11 platform from loading an OpenGL driver that the program never uses. Qt's xcb
 * platform sets up a GL integration at start whether or not a window asks for GL, and with the
 * usual software driver that maps some 40 MB (a whole compiler back end) and costs start-up time.
 * The program draws with the raster engine only, so it asks for no integration, unless the user
 * chose one through QT_XCB_GL_INTEGRATION. Call before the application object exists. Does
 * nothing on other platforms.
 */
void skipUnusedGlIntegration();
