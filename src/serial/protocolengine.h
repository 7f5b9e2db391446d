#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

/**
 * Something that speaks a protocol over a session's link for a while: a file transfer (XMODEM,
 * YMODEM, ZMODEM), a script. While an engine holds the link, every received byte goes to it
 * instead of the frame splitter, what it sends goes out on the link, and what it reports is shown
 * in the receive area in place of the bytes. When it finishes the link is the terminal's again.
 *
 * The engine is handed to Session::takeOver() and from then on lives on the worker's thread: its
 * functions are called there, and it talks only through its signals.
 */
class ProtocolEngine : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~ProtocolEngine() override = default;

    /** The link is the engine's from now on; it may send at once (a receiver's first 'C'). */
    virtual void start() = 0;
    /** Bytes the link received, in order, as they arrive. */
    virtual void received(const QByteArray &bytes) = 0;
    /** The link is closing or gone: the engine stops; finished() need not follow. */
    virtual void abort() {}
    /** The user stops the engine: it sends its protocol's abort, then finished(). */
    virtual void cancel() { abort(); }
    /** The link has sent count more of the bytes the engine asked for (paces a streamer). */
    virtual void written(qint64 count) { Q_UNUSED(count) }

signals:
    /** Bytes for the link. */
    void send(QByteArray bytes);
    /** A line for the receive area (progress, the file received, an error). */
    void report(QString text);
    /** Done: the link goes back to the terminal. failure is empty on success. */
    void finished(QString failure);
};
