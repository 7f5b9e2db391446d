#pragma once

#include "app/commandline.h"

/**
 * zintar --script FILE --port PORT: opens the port with its stored line settings (those of the
 * settings file when it names this port, else the usual defaults), runs the script on it with no
 * window, prints its log to stdout, and returns the script's exit code: 0 at its end, 1 after an
 * uncaught error (its line on stderr), a port that does not open or a script that cannot be
 * read, n after exit(n). Needs a QCoreApplication, and no display.
 */
int runScriptWithoutWindow(const StartOptions &options);
