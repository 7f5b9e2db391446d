#pragma once

#include <QtGlobal>

/**
 * The window scale for a screen's logical DPI: 1.5 at 144, 1.25 at 120, 1.0 at 96, 1.75 at 168,
 * and 1.0 for every other value (exact comparison; 96.5 or 110 give 1.0).
 */
float scaleFactorForDpi(qreal logicalDpi);

/** A design size or offset at a scale: the single-precision product, truncated toward zero. */
inline int scaledPixels(int designValue, float scale)
{
    return int(float(designValue) * scale);
}
