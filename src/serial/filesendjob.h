#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

/**
 * One file on its way to the port, read a piece at a time and only as the port takes the pieces
 * before it, so a large file at a low rate never sits in memory whole, never holds up the thread
 * and follows the line's own pace. The bytes go as they are in the file. Used by the serial
 * worker on its thread.
 */
class FileSendJob
{
public:
    /**
     * Why the file at path cannot be sent, in the user's words, or empty when it can. Only a
     * regular file (or a link to one) is sent: opening a FIFO waits until another program opens
     * its other end, and a device or a socket has no end to send up to. Looks at the path only,
     * without opening it, so it never waits.
     */
    static QString refusalFor(const QString &path);

    /** The size of a piece: about 100 ms of the line at baudRate (10 bits a byte), within
     *  64 bytes and 64 KiB; 4 KiB when the rate is unknown. */
    static qint64 pieceSizeFor(int baudRate);

    /**
     * Opens the file and takes its size, which is all that will be sent even if it grows.
     * Returns false, with why in the user's words, when it cannot be read or refusalFor() refuses
     * it; then it is not opened at all.
     */
    bool open(const QString &path, int baudRate, QString *failure);

    /**
     * The next piece to queue, when the port has fewer than one piece's worth of bytes left to
     * write (backlog); empty otherwise, after the end, after cancel() or after a read error.
     */
    QByteArray nextPiece(qint64 backlog);
    /** count bytes of the file went out. */
    void written(qint64 count) { sentBytes += count; }
    /** No further pieces; those already queued still go out. */
    void cancel() { cancelled = true; }

    /** Nothing more will be queued: the end was reached, or cancel() or a read error came. */
    bool allQueued() const { return cancelled || !failure.isEmpty() || queuedBytes >= totalBytes; }
    qint64 total() const { return totalBytes; }
    qint64 sent() const { return sentBytes; }
    /** Why the sending stopped early, in the user's words; empty when it did not. */
    QString readFailure() const { return failure; }

private:
    QFile file;
    qint64 pieceSize = 4096;
    qint64 totalBytes = 0;
    qint64 queuedBytes = 0;
    qint64 sentBytes = 0;
    bool cancelled = false;
    QString failure;
};
