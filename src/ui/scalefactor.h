#pragma once

#include <QtGlobal>

/**
 * The window scale for a screen's logical DPI, rounded to a whole number first: 1.5 at 144,
 * 1.25 at 120, 1.0 at 96, 1.75 at 168; from 180 on DPI / 96 to the nearest quarter (192 gives
 * 2.0, 240 gives 2.5); 1.0 for every other value below 180 (110 gives 1.0).
 */
float scaleFactorForDpi(qreal logicalDpi);

/** A design size or offset at a scale: the single-precision product, truncated toward zero. */
inline int scaledPixels(int designValue, float scale)
{
    return int(float(designValue) * scale);
}
