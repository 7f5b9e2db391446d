#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>

/**
 * The name to store a file under that the far side announced: its last path part only ('/',
 * '\\' and ':' all separate parts, so no drive letter or parent folder survives), with control
 * characters and the characters Windows forbids in names made '_', without the trailing dots
 * and spaces Windows drops, and never "." or ".." or a Windows device name. "received" when
 * nothing usable is left.
 */
QString safeReceivedName(const QByteArray &announced);

/**
 * A path in `dir` for `name` where neither the file nor its ".part" exists: "name.ext", else
 * "name (1).ext", "name (2).ext", ...
 */
QString unusedPath(const QString &dir, const QString &name);

/**
 * A file being received. Its bytes go to "<name>.part" and take the name itself only once
 * the protocol has confirmed the whole file, so an incomplete file never looks complete.
 * Abandoned, the ".part" stays for the user to inspect or resume by hand, unless it is empty.
 * Neither step ever replaces an existing file.
 */
class ReceivedFile
{
public:
    ~ReceivedFile() { abandon(); }

    bool open(const QString &dir, const QString &name);
    bool isOpen() const { return file.isOpen(); }
    bool write(const char *data, qint64 size);
    qint64 size() const { return written; }
    /** The final name, once the file is complete; empty when the rename failed. */
    QString commit(const QDateTime &modified = QDateTime());
    /** Closes an incomplete file: the path of the ".part" kept, or empty when none was. */
    QString abandon();

private:
    QFile file;
    QString dir;
    QString name;
    QString target;
    qint64 written = 0;
};
