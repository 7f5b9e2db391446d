#pragma once

#include <QIcon>

/**
 * The program's icon, from its pictures at 16 to 256 pixels, for every window. Needs the
 * resources (Q_INIT_RESOURCE(resources)).
 */
QIcon applicationIcon();
