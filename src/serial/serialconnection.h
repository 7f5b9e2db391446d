#pragma once

#include "serial/connection.h"
#include "serial/porterrors.h"

#include <QSerialPort>

/**
 * A serial port as a Connection: the port name and the five line settings as the port panel
 * shows them. The QSerialPort is made with the connection, so create the connection on the
 * thread that is to use it.
 */
class SerialConnection : public Connection
{
    Q_OBJECT
public:
    SerialConnection(const QString &portName, const LineSettings &settings,
                     QObject *parent = nullptr);

    QString target() const override { return portName; }
    bool open() override;
    QString openFailure() const override;
    bool isOpen() const override { return port->isOpen(); }
    void close() override;

    qint64 bytesAvailable() const override { return port->bytesAvailable(); }
    QByteArray read() override;
    qint64 readWaiting(char *buffer, qint64 size) override;
    qint64 write(const QByteArray &data) override { return port->write(data); }
    qint64 bytesToWrite() const override { return port->bytesToWrite(); }
    int lineRate() const override { return port->baudRate(); }

    /** DTR and break always; RTS unless hardware flow control gives it to the driver. */
    LineControls lineControls() const override;
    bool setDataTerminalReady(bool on) override;
    bool setRequestToSend(bool on) override;
    bool setBreakEnabled(bool on) override;

private:
    void onError(QSerialPort::SerialPortError error);
    bool lineHungUp() const;

    QString portName;
    LineSettings settings;
    QSerialPort *port;
    OpenFailure failure;
};
