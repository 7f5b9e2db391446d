#include "mainwindow/scalefactor.h"

float scaleFactorForDpi(qreal logicalDpi)
{
    // Tested in this order; a screen matches only at exactly these whole numbers.
    static const struct
    {
        qreal dpi;
        float scale;
    } table[] = {{144, 1.5f}, {120, 1.25f}, {96, 1.0f}, {168, 1.75f}};
    for (const auto &row : table) {
        if (logicalDpi == row.dpi)
            return row.scale;
    }
    return 1.0f;
}
