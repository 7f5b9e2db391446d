/*
 * Checks how the texts chosen for a serial port become QSerialPort values, and which setting is
 * reported when a text is not accepted. Each row holds five texts and the expected values; parse()
 * adds a fixed port name, calls parsePortSettings and compares the fields one by one. A refused
 * text still leaves a usable value in its field: eight data bits, one stop bit, no parity or no
 * flow control.
 */
#include "serial/portsettings.h"

#include <QtTest>

// The six texts of the port panel as the port takes them, and the first one refused.
class TestPortSettings : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
};

void TestPortSettings::parse_data()
{
    // Five texts are required in every row, in the order of the arguments, because parse() indexes
    // 0 to 4 without checking the size.
    QTest::addColumn<QStringList>("texts"); // baud rate, data bits, stop bits, parity, flow
    QTest::addColumn<int>("baudRate");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<int>("stopBits");
    QTest::addColumn<int>("parity");
    QTest::addColumn<int>("flowControl");
    QTest::addColumn<int>("refused");
    const int none = int(RefusedPortSetting::None);
    QTest::newRow("usual") << QStringList{"115200", "8", "1", "None", "None"} << 115200
                           << int(QSerialPort::Data8) << int(QSerialPort::OneStop)
                           << int(QSerialPort::NoParity) << int(QSerialPort::NoFlowControl) << none;
    QTest::newRow("every other choice")
        << QStringList{"9600", "5", "1.5", "Mark", "Hardware"} << 9600 << int(QSerialPort::Data5)
        << int(QSerialPort::OneAndHalfStop) << int(QSerialPort::MarkParity)
        << int(QSerialPort::HardwareControl) << none;
    QTest::newRow("seven bits, two stops, even, software")
        << QStringList{"2400", "7", "2", "Even", "Software"} << 2400 << int(QSerialPort::Data7)
        << int(QSerialPort::TwoStop) << int(QSerialPort::EvenParity)
        << int(QSerialPort::SoftwareControl) << none;
    QTest::newRow("six bits, odd")
        << QStringList{"4800", "6", "1", "Odd", "None"} << 4800 << int(QSerialPort::Data6)
        << int(QSerialPort::OneStop) << int(QSerialPort::OddParity)
        << int(QSerialPort::NoFlowControl) << none;
    // The baud rate "1" is taken as it stands, with no comparison against the common rates.
    QTest::newRow("space parity") << QStringList{"1", "8", "1", "Space", "None"} << 1
                                  << int(QSerialPort::Data8) << int(QSerialPort::OneStop)
                                  << int(QSerialPort::SpaceParity)
                                  << int(QSerialPort::NoFlowControl) << none;
    // A bad baud rate is not among the refusals: it becomes 0 while refused stays None, so the 0
    // is the only sign of it.
    QTest::newRow("baud rate not a number reads 0")
        << QStringList{"fast", "8", "1", "None", "None"} << 0 << int(QSerialPort::Data8)
        << int(QSerialPort::OneStop) << int(QSerialPort::NoParity)
        << int(QSerialPort::NoFlowControl) << none;
    QTest::newRow("nine data bits")
        << QStringList{"9600", "9", "1", "None", "None"} << 9600 << int(QSerialPort::Data8)
        << int(QSerialPort::OneStop) << int(QSerialPort::NoParity)
        << int(QSerialPort::NoFlowControl) << int(RefusedPortSetting::DataBits);
    QTest::newRow("stop bits 3") << QStringList{"9600", "8", "3", "None", "None"} << 9600
                                 << int(QSerialPort::Data8) << int(QSerialPort::OneStop)
                                 << int(QSerialPort::NoParity) << int(QSerialPort::NoFlowControl)
                                 << int(RefusedPortSetting::StopBits);
    // Matching is case-sensitive: "even" is not "Even", so parity falls back to NoParity and is
    // reported.
    QTest::newRow("parity in lower case")
        << QStringList{"9600", "8", "1", "even", "None"} << 9600 << int(QSerialPort::Data8)
        << int(QSerialPort::OneStop) << int(QSerialPort::NoParity)
        << int(QSerialPort::NoFlowControl) << int(RefusedPortSetting::Parity);
    QTest::newRow("flow control empty")
        << QStringList{"9600", "8", "1", "None", ""} << 9600 << int(QSerialPort::Data8)
        << int(QSerialPort::OneStop) << int(QSerialPort::NoParity)
        << int(QSerialPort::NoFlowControl) << int(RefusedPortSetting::FlowControl);
    // Stop bits, parity and flow control are all bad here. Each falls back to its default, but
    // only the stop bits, the first of the three, are reported.
    QTest::newRow("the first refusal is told")
        << QStringList{"9600", "8", "2.5", "X", "Y"} << 9600 << int(QSerialPort::Data8)
        << int(QSerialPort::OneStop) << int(QSerialPort::NoParity)
        << int(QSerialPort::NoFlowControl) << int(RefusedPortSetting::StopBits);
}

void TestPortSettings::parse()
{
    QFETCH(QStringList, texts);
    QFETCH(int, baudRate);
    QFETCH(int, dataBits);
    QFETCH(int, stopBits);
    QFETCH(int, parity);
    QFETCH(int, flowControl);
    QFETCH(int, refused);
    const PortSettings s = parsePortSettings(QStringLiteral("/dev/ttyUSB0"), texts[0], texts[1],
                                             texts[2], texts[3], texts[4]);
    QCOMPARE(s.portName, QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(int(s.refused), refused);
    // The values are compared for refused rows too, which pins down the fallbacks as well as the
    // refusal.
    QCOMPARE(int(s.baudRate), baudRate);
    QCOMPARE(int(s.dataBits), dataBits);
    QCOMPARE(int(s.stopBits), stopBits);
    QCOMPARE(int(s.parity), parity);
    QCOMPARE(int(s.flowControl), flowControl);
    // A message must exist exactly when something was refused. The rows reach all four refusals,
    // so one without a text would fail here.
    QCOMPARE(QByteArray(refusedPortSettingMessage(s.refused)).isEmpty(),
             refused == int(RefusedPortSetting::None));
}

// Runs on QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestPortSettings)
#include "testportsettings.moc"
