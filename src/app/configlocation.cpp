#include "app/configlocation.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

// Whether a file of this name can be created. Trying is the only test that holds everywhere (access
// rules on Windows, read-only mounts); the file is removed again, since the store decides itself
// when its file first appears.
bool canCreateFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    file.close();
    file.remove();
    return true;
}

} // namespace

QString userConfigFilePath()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(dir);
    return QDir(dir).filePath(QLatin1String(CONFIG_FILE_NAME));
}

QString configFilePathFor(const StartOptions &options)
{
    if (!options.configFile.isEmpty())
        return options.configFile;
    if (options.userConfig)
        return userConfigFilePath();
    const QString inWorkingDirectory = QLatin1String(CONFIG_FILE_NAME);
    // An existing file is used as it is, whatever its state: the store reports what it finds.
    if (QFile::exists(inWorkingDirectory) || canCreateFile(inWorkingDirectory))
        return inWorkingDirectory;
    return userConfigFilePath();
}
