/*
 * Defines the version and three shared pointers, null until main() sets them.
 */
#include "app/globals.h"

const QString programVersion = QStringLiteral("3.9.1");

MySerialPortInfo *globalPortInfo = nullptr;
MyConfigure *globalConfigure = nullptr;
MyHttpHandle *globalHttpHandle = nullptr;
