#pragma once

/**
 * Keeps the C library from giving every thread its own heap. The serial worker allocates each
 * frame and the window frees it; with a heap per thread, memory freed by the window stays
 * reserved for the worker, and a long capture holds noticeably more memory than its data.
 * Call once at start-up, before the worker thread exists. Does nothing outside glibc.
 */
void limitHeapArenas();
