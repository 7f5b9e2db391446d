#pragma once

#include <QString>

class MySerialPortInfo;
class MyConfigure;
class MyHttpHandle;

/** The program's version, shown in the title and compared with the backend's newest version. */
extern const QString programVersion;

// Process-wide services, set once by main() in this order before the main window exists.
// They are a convenience for windows; core classes take what they need through constructors.
extern MySerialPortInfo *globalPortInfo;
extern MyConfigure *globalConfigure;
extern MyHttpHandle *globalHttpHandle;
