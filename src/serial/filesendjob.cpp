#include "serial/filesendjob.h"

#include <QCoreApplication>
#include <QFileInfo>

QString FileSendJob::refusalFor(const QString &path)
{
    const QFileInfo info(path); // follows links: a link to a FIFO is a FIFO
    if (!info.exists())
        return QCoreApplication::translate("FileSendJob", "文件无法读取");
    if (!info.isFile())
        return QCoreApplication::translate("FileSendJob", "不是普通文件，无法发送");
    return QString();
}

qint64 FileSendJob::pieceSizeFor(int baudRate)
{
    if (baudRate <= 0)
        return 4096;
    // Small pieces keep a cancel prompt; large ones keep a fast line busy between two wake-ups.
    return qBound(qint64(64), qint64(baudRate / 100), qint64(64 * 1024));
}

bool FileSendJob::open(const QString &path, int baudRate, QString *failureText)
{
    const QString refusal = refusalFor(path);
    if (!refusal.isEmpty()) {
        if (failureText)
            *failureText = refusal;
        return false;
    }
    file.setFileName(path);
    // Unbuffered: the pieces are the reads, with no read-ahead copy of the file beside them.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        if (failureText)
            *failureText = QCoreApplication::translate("FileSendJob", "文件无法读取");
        return false;
    }
    pieceSize = pieceSizeFor(baudRate);
    totalBytes = file.size();
    return true;
}

QByteArray FileSendJob::nextPiece(qint64 backlog)
{
    if (allQueued() || backlog >= pieceSize)
        return QByteArray();
    const QByteArray piece = file.read(qMin(pieceSize, totalBytes - queuedBytes));
    if (piece.isEmpty()) {
        // A read error, or the file was cut short since it was opened: what is queued is all.
        failure = file.error() != QFileDevice::NoError
                      ? QCoreApplication::translate("FileSendJob", "读取文件出错")
                      : QCoreApplication::translate("FileSendJob", "文件在发送中变短了");
        return QByteArray();
    }
    queuedBytes += piece.size();
    return piece;
}
