#include "serial/porterrors.h"

#include <QtTest>

// What a port error means: the reason an open failed, and whether an error of an open port is
// the loss of its device.
class TestPortErrors : public QObject
{
    Q_OBJECT
private slots:
    void openFailureReason_data();
    void openFailureReason();
    void errorMeansLoss_data();
    void errorMeansLoss();
};

Q_DECLARE_METATYPE(QSerialPort::SerialPortError)

void TestPortErrors::openFailureReason_data()
{
    QTest::addColumn<QSerialPort::SerialPortError>("error");
    QTest::addColumn<QString>("systemText");
    QTest::addColumn<bool>("accessDenied");
    QTest::addColumn<bool>("groupHint");
    QTest::addColumn<QString>("reason");

    QTest::newRow("no such device") << QSerialPort::DeviceNotFoundError
                                    << "No such file or directory" << false << true << "串口不存在";
    QTest::newRow("node refuses the user, with the group hint")
        << QSerialPort::PermissionError << "Permission denied" << true << true
        << "权限不足（请将用户加入 dialout 组）";
    QTest::newRow("node refuses the user, no group on this system")
        << QSerialPort::PermissionError << "Permission denied" << true << false << "权限不足";
    // The node lets the user in, so the refusal came from the port being held: a lock file of
    // another program, or exclusive use (both reported as a permission error).
    QTest::newRow("held by another program")
        << QSerialPort::PermissionError << "Permission error while locking the device" << false
        << true << "串口被其他程序占用";
    QTest::newRow("anything else in the system's words")
        << QSerialPort::UnsupportedOperationError << "Inappropriate ioctl for device" << false
        << true << "Inappropriate ioctl for device";
    QTest::newRow("unknown error in the system's words")
        << QSerialPort::UnknownError << "Input/output error" << false << true
        << "Input/output error";
    // A refused parameter never reached the system: nothing to add.
    QTest::newRow("no system error")
        << QSerialPort::NoError << "Unknown error" << false << true << QString();
}

void TestPortErrors::openFailureReason()
{
    QFETCH(QSerialPort::SerialPortError, error);
    QFETCH(QString, systemText);
    QFETCH(bool, accessDenied);
    QFETCH(bool, groupHint);
    QFETCH(QString, reason);
    QCOMPARE(::openFailureReason({error, systemText, accessDenied}, groupHint), reason);
}

void TestPortErrors::errorMeansLoss_data()
{
    QTest::addColumn<QSerialPort::SerialPortError>("error");
    QTest::addColumn<bool>("hungUp");
    QTest::addColumn<bool>("lost");

    QTest::newRow("resource error: adapter removed") << QSerialPort::ResourceError << false << true;
    QTest::newRow("device not found") << QSerialPort::DeviceNotFoundError << false << true;
    QTest::newRow("access revoked") << QSerialPort::PermissionError << false << true;
    // A pseudo-terminal whose far end closed: reads return nothing, the line shows a hang-up.
    QTest::newRow("read error after a hang-up") << QSerialPort::ReadError << true << true;
    QTest::newRow("write error after a hang-up") << QSerialPort::WriteError << true << true;
    QTest::newRow("read error on a live line") << QSerialPort::ReadError << false << false;
    QTest::newRow("timeout") << QSerialPort::TimeoutError << true << false;
    QTest::newRow("not open") << QSerialPort::NotOpenError << true << false;
    QTest::newRow("no error") << QSerialPort::NoError << true << false;
}

void TestPortErrors::errorMeansLoss()
{
    QFETCH(QSerialPort::SerialPortError, error);
    QFETCH(bool, hungUp);
    QFETCH(bool, lost);
    QCOMPARE(portErrorMeansLoss(error, hungUp), lost);
}

QTEST_GUILESS_MAIN(TestPortErrors)
#include "testporterrors.moc"
