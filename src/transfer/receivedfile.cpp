/*
 * Cleans an announced file name and stores the incoming bytes under a ".part" name until the file
 * is complete. open() chooses the target through unusedPath(), write() appends and counts, then
 * commit() renames or abandon() closes. commit() and abandon() do nothing unless the file is open,
 * so a further abandon() after either, such as the destructor's, has no effect.
 */
#include "transfer/receivedfile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

QString safeReceivedName(const QByteArray &announced)
{
    QString name = QString::fromUtf8(announced);
    // lastIndexOf() gives -1 for a missing separator, so a plain name is kept whole from index 0,
    // while "C:\tmp\a.txt" becomes "a.txt".
    const int cut =
        qMax(qMax(name.lastIndexOf('/'), name.lastIndexOf('\\')), name.lastIndexOf(':'));
    name = name.mid(cut + 1);
    for (QChar &c : name) {
        const ushort u = c.unicode();
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0)
            || QStringLiteral("<>\"|?*").contains(c))
            c = '_';
    }
    // Turns "." and ".." into an empty name, which ends as "received".
    while (name.endsWith('.') || name.endsWith(' '))
        name.chop(1);
    name = name.trimmed();
    if (name.size() > 200)
        name = name.left(100) + name.right(100);
    // Windows opens its devices under these names whatever the folder or extension.
    static const QRegularExpression device(
        QStringLiteral("^(con|prn|aux|nul|com\\d|lpt\\d)(\\..*)?$"),
        QRegularExpression::CaseInsensitiveOption);
    if (device.match(name).hasMatch())
        name.prepend('_');
    if (name.isEmpty())
        name = QStringLiteral("received");
    return name;
}

QString unusedPath(const QString &dir, const QString &name)
{
    const QDir folder(dir);
    QString candidate = folder.filePath(name);
    // A leading dot starts no extension: ".profile" becomes ".profile (1)", and "a.tar.gz" becomes
    // "a.tar (1).gz".
    const int dot = name.lastIndexOf('.');
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString ext = dot > 0 ? name.mid(dot) : QString();
    for (int n = 1; QFileInfo::exists(candidate) || QFileInfo::exists(candidate + ".part"); ++n)
        candidate = folder.filePath(QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(ext));
    return candidate;
}

bool ReceivedFile::open(const QString &folder, const QString &fileName)
{
    abandon();
    dir = folder;
    name = fileName;
    written = 0;
    target = unusedPath(dir, name);
    file.setFileName(target + ".part");
    // NewOnly makes the open fail if the file appeared after unusedPath() looked.
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
}

bool ReceivedFile::write(const char *data, qint64 size)
{
    if (size <= 0)
        return true;
    if (file.write(data, size) != size)
        return false;
    written += size;
    return true;
}

QString ReceivedFile::commit(const QDateTime &modified)
{
    if (!file.isOpen())
        return QString();
    // Buffered bytes written after the time is set would change it again.
    file.flush();
    if (modified.isValid())
        file.setFileTime(modified, QFileDevice::FileModificationTime);
    file.close();
    // QFile::rename never replaces an existing file; another name is tried if one appeared
    // while the file was arriving.
    if (!QFileInfo::exists(target) && file.rename(target))
        return target;
    // Our own ".part" still exists, so unusedPath() passes over the original target and offers
    // another number.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QString other = unusedPath(dir, name);
        if (file.rename(other))
            return other;
    }
    return QString();
}

QString ReceivedFile::abandon()
{
    if (!file.isOpen())
        return QString();
    file.close();
    if (written == 0) {
        file.remove();
        return QString();
    }
    return file.fileName();
}
