/*
 * Words a failed open and judges errors of an open port; portAccessDenied() asks the system the
 * question that OpenFailure::accessDenied answers, and that flag decides how a permission error
 * reads.
 */
#include "serial/porterrors.h"

#include <QCoreApplication>

#ifdef Q_OS_UNIX
#include <QFile>

#include <cerrno>
#include <unistd.h>
#endif

QString openFailureReason(const OpenFailure &failure, bool withGroupHint)
{
    switch (failure.error) {
    case QSerialPort::NoError:
        return QString();
    case QSerialPort::DeviceNotFoundError:
        return QCoreApplication::translate("PortErrors", "串口不存在");
    case QSerialPort::PermissionError:
        if (!failure.accessDenied)
            return QCoreApplication::translate("PortErrors", "串口被其他程序占用");
        return withGroupHint ? QCoreApplication::translate("PortErrors",
                                                           "权限不足（请将用户加入 dialout 组）")
                             : QCoreApplication::translate("PortErrors", "权限不足");
    default:
        return failure.systemText;
    }
}

bool portAccessDenied(const QString &portName)
{
#ifdef Q_OS_UNIX
    // The port object finds a bare name under /dev, and so does this.
    const QString path =
        portName.startsWith(QLatin1Char('/')) ? portName : QStringLiteral("/dev/") + portName;
    // errno counts only after access() has failed, as a success does not reset it. Any other cause
    // gives false: for a missing /dev/ttyUSB0 it is ENOENT, not EACCES.
    return ::access(QFile::encodeName(path).constData(), R_OK | W_OK) != 0 && errno == EACCES;
#else
    Q_UNUSED(portName)
    return false;
#endif
}

bool portErrorMeansLoss(QSerialPort::SerialPortError error, bool lineHungUp)
{
    switch (error) {
    case QSerialPort::ResourceError:
    case QSerialPort::DeviceNotFoundError:
    case QSerialPort::PermissionError:
        return true;
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
    case QSerialPort::UnknownError:
        // These errors alone do not prove the device gone, so a WriteError with lineHungUp false
        // is no loss.
        return lineHungUp;
    default:
        return false;
    }
}
