#pragma once

#include <QSerialPort>
#include <QString>

/** What the system said when a port would not open. */
struct OpenFailure
{
    QSerialPort::SerialPortError error = QSerialPort::NoError;
    QString systemText;        // the port's errorString()
    bool accessDenied = false; // this user may not read and write the device node
};

#ifdef Q_OS_LINUX
constexpr bool OPEN_FAILURE_GROUP_HINT = true;
#else
constexpr bool OPEN_FAILURE_GROUP_HINT = false;
#endif

/**
 * Why an open failed, in the words the port panel puts after "<port>打开失败：". Empty when
 * there is nothing to say (no system error: a refused parameter). A permission error means
 * missing rights only when the device node itself refuses this user; otherwise another program
 * holds the port (it locked it or opened it exclusively, which the system reports the same way).
 * withGroupHint adds the hint for systems where serial devices belong to the dialout group.
 */
QString openFailureReason(const OpenFailure &failure, bool withGroupHint = OPEN_FAILURE_GROUP_HINT);

/**
 * True when the device node of a port (a port name such as ttyUSB0, or a full path) exists but
 * refuses this user read or write access. Always false where the system has no such check.
 */
bool portAccessDenied(const QString &portName);

/**
 * True when an error raised by an open port means the device is gone: a resource error (a
 * removed adapter), a vanished device or revoked access, or any read or write error while the
 * line shows a hang-up (the other end of a pseudo-terminal closed: reads return nothing, and the
 * port would report the same error again at once, for ever).
 */
bool portErrorMeansLoss(QSerialPort::SerialPortError error, bool lineHungUp);
