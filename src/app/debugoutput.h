#pragma once

/**
 * Debug lines logged on the application's thread are collected and written to stderr together,
 * when its event loop is about to wait, instead of with a write each: while a stream comes in,
 * the window logs a line for every frame. Lines of other threads, warnings and worse, and a
 * collection that has grown past a limit, are written at once, after everything collected
 * before them, so the order of the lines is kept.
 *
 * Call once, after the application object exists, on its thread. Not used on Windows, where
 * debug output goes to the debugger rather than to a stream.
 */
void installBatchedDebugOutput();

/** Writes whatever has been collected. */
void flushBatchedDebugOutput();
