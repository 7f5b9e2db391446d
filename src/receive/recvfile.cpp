/*
 * Builds the text a frame adds to the receive file and writes queued output in batches. append()
 * and appendRaw() collect bytes in pending, and flush() hands them to the file in one write.
 */
#include "receive/recvfile.h"

#include "receive/recvrender.h"
#include "sending/hexconvert.h"
#include "serial/frame.h"

QString recvFileLine(bool frameLines, bool received, bool recvHex, bool withHeader, qint64 timeMs,
                     const QByteArray &data)
{
    // Sent frames are written as text even when recvHex is on.
    const QString rendering = received && recvHex ? bytesToHex(data) : bytesToText(data);
    QString line;
    if (frameLines) {
        line = frameTimeText(timeMs)
               + (received ? QStringLiteral(" 收: ") : QStringLiteral(" 发: ")) + rendering;
    } else if (received) {
        line = withHeader ? QStringLiteral("收: ") + rendering : rendering;
    } else {
        line = QStringLiteral("\n发: ") + rendering;
    }
    // One CR LF goes, so a frame "AT\r\n" does not leave an empty line after it; a lone "\n"
    // stays.
    if (line.endsWith(QLatin1String("\r\n")))
        line.chop(2);
    if (frameLines)
        line += QLatin1Char('\n');
    return line;
}

bool RecvFileWriter::open(const QString &fileName, Mode newMode)
{
    close();
    mode = newMode;
    file.setFileName(fileName);
    // A raw capture must not have its line ends translated (Windows).
    const QIODevice::OpenMode text = mode == Mode::Text ? QIODevice::Text : QIODevice::NotOpen;
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate | text);
}

void RecvFileWriter::close()
{
    // Has to precede closing, as flush() writes nothing to a closed file.
    flush();
    file.close();
}

void RecvFileWriter::append(const QString &line)
{
    pending += line.toUtf8();
}

void RecvFileWriter::appendRaw(const QByteArray &bytes)
{
    pending += bytes;
}

void RecvFileWriter::flush()
{
    if (pending.isEmpty() || !file.isOpen())
        return;
    // A short write counts as failure too.
    const bool ok = file.write(pending) == pending.size() && file.flush();
    pending.clear();
    if (ok)
        return;
    // Read before close(), which resets the file's error.
    const QString reason = file.errorString();
    file.close(); // what the failed write left in Qt's buffer goes with it
    if (onFailure)
        onFailure(reason);
}
