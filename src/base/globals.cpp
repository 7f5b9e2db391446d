/*
 * Defines the version string and the service pointers, null until set.
 */
#include "base/globals.h"

#include "base/version.h"

const QString programVersion = QStringLiteral(ZINTAR_VERSION);

MySerialPortInfo *globalPortInfo = nullptr;
MyConfigure *globalConfigure = nullptr;
MyHttpHandle *globalHttpHandle = nullptr;
