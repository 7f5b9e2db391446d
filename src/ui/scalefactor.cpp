#include "ui/scalefactor.h"

#include <cmath>

float scaleFactorForDpi(qreal logicalDpi)
{
    // Screens report fractions (191.755 for a 200 % X11 desktop), so the DPI is compared as a
    // whole number. The four classic steps keep their exact factors, tested in this order.
    const qreal dpi = std::round(logicalDpi);
    static const struct
    {
        qreal dpi;
        float scale;
    } table[] = {{144, 1.5f}, {120, 1.25f}, {96, 1.0f}, {168, 1.75f}};
    for (const auto &row : table) {
        if (dpi == row.dpi)
            return row.scale;
    }
    // High-DPI screens (200 % and more) scale with the screen in quarter steps; without this a
    // 4K laptop would show the window at half size.
    if (dpi >= 180)
        return float(std::round(dpi / 96 * 4) / 4);
    return 1.0f;
}
