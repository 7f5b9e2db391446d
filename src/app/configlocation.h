#pragma once

#include "app/commandline.h"

#include <QString>

/** The settings file's usual name. */
constexpr const char *CONFIG_FILE_NAME = "duru.cfg";

/**
 * Where this run keeps its settings file:
 * - the file that --config names, as given (a relative path is taken from the working directory);
 * - with --user-config, duru.cfg in the user's configuration directory
 *   (QStandardPaths::AppConfigLocation), which is created when missing;
 * - otherwise duru.cfg in the working directory, as always, when it is there or can be created
 *   there; when it cannot (the program started in "/" or in a read-only installation directory),
 *   the user's configuration directory, so the settings are still kept.
 * A directory that cannot be created still gives its path; the store then runs on defaults.
 */
QString configFilePathFor(const StartOptions &options);

/** duru.cfg in the user's configuration directory, which is created when missing. */
QString userConfigFilePath();
