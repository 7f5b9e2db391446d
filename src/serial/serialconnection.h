#pragma once

#include "serial/connection.h"
#include "serial/porterrors.h"

#include <QSerialPort>

#include <memory>

class LineReader;

/**
 * A serial port as a Connection: the port name and the five line settings as the port panel
 * shows them. The QSerialPort is made with the connection, so create the connection on the
 * thread that is to use it.
 *
 * On Unix the port is read by a LineReader on a thread of its own (the port's own notifier is
 * switched off); writes, line controls and errors stay with the port on the owner's thread.
 * There the port is also locked (flock) while open, as other terminals do, and refused when
 * another program holds the lock; other programs that merely have it open are named in
 * openNotice().
 */
class SerialConnection : public Connection
{
    Q_OBJECT
public:
    SerialConnection(const QString &portName, const LineSettings &settings,
                     QObject *parent = nullptr);
    ~SerialConnection() override;

    QString target() const override { return portName; }
    bool open() override;
    QString openFailure() const override;
    QString openNotice() const override { return notice; }
    bool isOpen() const override { return port->isOpen(); }
    void close() override;

    qint64 bytesAvailable() const override;
    QByteArray read() override;
    qint64 readWaiting(char *buffer, qint64 size) override;
    bool readsOnOwnThread() const override { return reader != nullptr; }
    std::vector<Chunk> takeChunks() override;
    bool cutFramesOnOwnThread(uint32_t intervalMs, FrameSink sink,
                              const std::vector<Chunk> &first) override;
    void setFrameCutInterval(uint32_t intervalMs) override;
    void stopCuttingFrames() override;
    qint64 write(const QByteArray &data) override { return port->write(data); }
    qint64 bytesToWrite() const override { return port->bytesToWrite(); }
    int lineRate() const override { return port->baudRate(); }

    /** DTR and break always; RTS unless hardware flow control gives it to the driver. */
    LineControls lineControls() const override;
    bool setDataTerminalReady(bool on) override;
    bool setRequestToSend(bool on) override;
    bool setBreakEnabled(bool on) override;

private:
    bool lockPort();
    void startReader();
    void stopReader();
    void onReaderArrived();
    void onError(QSerialPort::SerialPortError error);
    bool lineHungUp() const;

    QString portName;
    LineSettings settings;
    QSerialPort *port;
    OpenFailure failure;
    QString notice;
    std::unique_ptr<LineReader> reader; // while open, where the port is read on its own thread
    bool lossReported = false;
};
