#pragma once

#include "app/commandline.h"

/**
 * Runs the transfer the command line asks for (--send or --receive with --protocol) on the port
 * --port names, with the line settings stored in the settings file, and no window: progress
 * goes to standard error. Needs a QCoreApplication and runs its loop. Returns the process's
 * exit code: 0 when every file went through, 1 when the port did not open or the transfer
 * failed or was cancelled (Ctrl+C sends the protocol's abort first).
 */
int runTransfer(const StartOptions &options);
