#pragma once

#include <QString>

class FrameCache;

// Saving what came in from the receive area's menu. Both saves replace the file whole, through a
// temporary file beside it, so a failed save leaves an older file as it was. GUI thread.

/**
 * Writes the bytes of every received frame still in cache to path, oldest first, exactly as they
 * came: no marks, no time stamps, nothing between frames; sent frames are left out. False when
 * the file cannot be written.
 */
bool saveReceivedBytes(const FrameCache &cache, const QString &path);

/** Writes text to path as UTF-8, with the platform's line ends. False when it cannot be written. */
bool saveShownText(const QString &text, const QString &path);
