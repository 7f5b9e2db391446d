#pragma once

#include <QSerialPort>
#include <QString>

/** The setting that stopped a port from being opened, when one was not understood. */
enum class RefusedPortSetting { None, DataBits, StopBits, Parity, FlowControl };

/** The line settings of a port as QSerialPort takes them, read from the texts the window shows. */
struct PortSettings
{
    QString portName;
    qint32 baudRate = 0;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::FlowControl flowControl = QSerialPort::NoFlowControl;
    /** The first setting, in the order above, whose text is none of those offered. */
    RefusedPortSetting refused = RefusedPortSetting::None;
};

/**
 * Reads the six texts of the port panel and the extra-settings pop-up: data bits "5" to "8",
 * stop bits "1", "1.5" or "2", parity "None", "Even", "Odd", "Space" or "Mark", flow control
 * "None", "Software" or "Hardware". A baud rate that is not a number reads as 0, which the port
 * then refuses itself.
 */
PortSettings parsePortSettings(const QString &portName, const QString &baudRate,
                               const QString &dataBits, const QString &stopBits,
                               const QString &parity, const QString &flowControl);

/** The debug line that says which setting was refused. */
const char *refusedPortSettingMessage(RefusedPortSetting refused);
