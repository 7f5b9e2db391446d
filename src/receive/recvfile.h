#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>

/**
 * The text one frame adds to the receive file. One line per frame (frameLines): time stamp,
 * " 收: " or " 发: ", the rendering, "\n". Continuous: "收: " before a received frame that starts
 * a new received run (withHeader), "\n发: " before a sent frame, no line end. A trailing CR LF
 * of the line is dropped in both modes. Received frames are written as hex when recvHex is on.
 */
QString recvFileLine(bool frameLines, bool received, bool recvHex, bool withHeader, qint64 timeMs,
                     const QByteArray &data);

/**
 * The receive file while "接收到文件" is ticked. Lines are collected and reach the file with one
 * write per flush(), which the window calls once it has handled the frames of one pass of the
 * event loop, so a flood of small frames does not cost a system call each. GUI thread.
 *
 * A text file holds the lines of recvFileLine(); a raw capture holds every received byte as it
 * came and nothing else, so that it stays exact beyond what the frame cache keeps.
 *
 * The first write that fails (a full disk) closes the file, drops what waited and calls the
 * failure handler with the system's reason: a log with a hole in it is worse than none.
 */
class RecvFileWriter
{
public:
    enum class Mode { Text, Raw };

    /** Opens (truncating) for writing, in text mode unless raw. False when it cannot be opened. */
    bool open(const QString &fileName, Mode mode = Mode::Text);
    bool isOpen() const { return file.isOpen(); }
    bool isRaw() const { return mode == Mode::Raw; }
    void close();

    /** Queues a line (UTF-8); it reaches the file at the next flush(). */
    void append(const QString &line);
    /** Queues bytes as they are (raw capture). */
    void appendRaw(const QByteArray &bytes);
    /** Writes and flushes what was queued. */
    void flush();
    bool hasPending() const { return !pending.isEmpty(); }

    /** Called once the file is closed after a failed write, with the system's reason. */
    void setFailureHandler(std::function<void(const QString &reason)> handler)
    {
        onFailure = std::move(handler);
    }

private:
    QFile file;
    QByteArray pending;
    Mode mode = Mode::Text;
    std::function<void(const QString &)> onFailure;
};
