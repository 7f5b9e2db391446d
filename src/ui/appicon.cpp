#include "ui/appicon.h"

#include <QString>

QIcon applicationIcon()
{
    // Pictures rather than the SVG drawing: they need no icon engine plugin, which a Windows
    // installation may lack.
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/zintar-%1.png").arg(size), QSize(size, size));
    return icon;
}
