#include "receive/recvsave.h"

#include "receive/framecache.h"

#include <QSaveFile>

bool saveReceivedBytes(const FrameCache &cache, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (int i = 0; i < cache.size(); ++i) {
        if (cache.isReceived(i) && file.write(cache.dataAt(i)) != cache.dataSizeAt(i)) {
            file.cancelWriting();
            break;
        }
    }
    return file.commit();
}

bool saveShownText(const QString &text, const QString &path)
{
    QSaveFile file(path);
    // Text mode: the line ends are those of the receive file on the same system.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    file.write(text.toUtf8());
    return file.commit();
}
