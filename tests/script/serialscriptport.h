/*
 * Adapts a QSerialPort to the ScriptPort interface. Incoming data goes from readyRead to
 * frameReceived with the wall clock time in milliseconds, and outgoing calls pass straight to the
 * device. The result of opening comes back as a signal, while the other calls answer with their
 * return value. Settings travel as text and are turned into Qt's enums through pairs of lists with
 * matching order.
 */
#pragma once

// The script's connection over a QSerialPort on the test's own thread: every read is one frame.
// The tests and the benchmark drive the script host through it; the program's session takes its
// place there.

#include "script/scriptport.h"

#include <QDateTime>
#include <QSerialPort>
#include <QTimer>

class SerialScriptPort : public ScriptPort
{
public:
    explicit SerialScriptPort(const QString &path, QObject *parent = nullptr) : ScriptPort(parent)
    {
        // Only names the port; it stays closed until open() or until a test opens it through
        // device().
        serial.setPortName(path);
        connect(&serial, &QSerialPort::readyRead, this, [this] {
            // Takes all that is waiting, so two writes that arrive close together become one
            // frame. Tests that need separate frames have to space their writes.
            const QByteArray bytes = serial.readAll();
            if (!bytes.isEmpty())
                emit frameReceived(QDateTime::currentMSecsSinceEpoch(), bytes);
        });
    }

    // Opening the port through this reference emits neither opened nor openFailed.
    QSerialPort &device() { return serial; }

    void open() override
    {
        // The signal goes out before open() returns, so its receivers must be connected
        // beforehand.
        if (serial.open(QIODevice::ReadWrite))
            emit opened();
        else
            emit openFailed(serial.errorString());
    }
    void close() override { serial.close(); }
    bool isOpen() const override { return serial.isOpen(); }
    bool send(const QByteArray &bytes) override
    {
        // True means that QSerialPort took all the bytes into its buffer, not that they have left
        // the port.
        return serial.isOpen() && serial.write(bytes) == bytes.size();
    }

    QString setting(Setting which) const override
    {
        switch (which) {
        case Setting::BaudRate:
            return QString::number(serial.baudRate());
        case Setting::DataBits:
            return QString::number(int(serial.dataBits()));
        case Setting::StopBits:
            return serial.stopBits() == QSerialPort::OneAndHalfStop ? "1.5"
                   : serial.stopBits() == QSerialPort::TwoStop      ? "2"
                                                                    : "1";
        case Setting::Parity:
            // A value outside the list reads as the first entry, "None", through indexOf below.
            return PARITIES[indexOf(PARITY_VALUES, int(serial.parity()))];
        case Setting::FlowControl:
            return FLOWS[indexOf(FLOW_VALUES, int(serial.flowControl()))];
        }
        return QString();
    }
    bool setSetting(Setting which, const QString &value) override
    {
        // On a closed port QSerialPort keeps the value and applies it when the port is opened.
        switch (which) {
        case Setting::BaudRate:
            return serial.setBaudRate(value.toInt());
        case Setting::DataBits:
            return serial.setDataBits(QSerialPort::DataBits(value.toInt()));
        case Setting::StopBits:
            return serial.setStopBits(value == "1.5" ? QSerialPort::OneAndHalfStop
                                      : value == "2" ? QSerialPort::TwoStop
                                                     : QSerialPort::OneStop);
        case Setting::Parity:
            // The name has to be spelled exactly as in PARITIES; its index there picks the enum
            // value.
            return serial.setParity(QSerialPort::Parity(PARITY_VALUES[PARITIES.indexOf(value)]));
        case Setting::FlowControl:
            return serial.setFlowControl(
                QSerialPort::FlowControl(FLOW_VALUES[FLOWS.indexOf(value)]));
        }
        return false;
    }

    // Modem lines can be read only on an open port; a closed one reads as off.
    bool dtr() const override { return serial.isOpen() && serial.isDataTerminalReady(); }
    bool setDtr(bool on) override { return serial.isOpen() && serial.setDataTerminalReady(on); }
    bool rts() const override { return serial.isOpen() && serial.isRequestToSend(); }
    bool setRts(bool on) override { return serial.isOpen() && serial.setRequestToSend(on); }
    bool sendBreak(int durationMs) override
    {
        if (!serial.isOpen() || !serial.setBreakEnabled(true))
            return false;
        // Returns while the break is still on. The timer ends it from this thread's event loop,
        // which therefore has to keep running, and is dropped if this object goes first.
        QTimer::singleShot(durationMs, this, [this] { serial.setBreakEnabled(false); });
        return true;
    }

private:
    static int indexOf(const QList<int> &values, int value)
    {
        return std::max(0, int(values.indexOf(value)));
    }

    // PARITIES and PARITY_VALUES share their indexes, as do FLOWS and FLOW_VALUES: "Odd" is index
    // 2 in both lists. Change an entry in both or in neither.
    inline static const QStringList PARITIES = {"None", "Even", "Odd", "Space", "Mark"};
    inline static const QList<int> PARITY_VALUES = {
        QSerialPort::NoParity, QSerialPort::EvenParity, QSerialPort::OddParity,
        QSerialPort::SpaceParity, QSerialPort::MarkParity};
    inline static const QStringList FLOWS = {"None", "Software", "Hardware"};
    inline static const QList<int> FLOW_VALUES = {
        QSerialPort::NoFlowControl, QSerialPort::SoftwareControl, QSerialPort::HardwareControl};

    mutable QSerialPort serial; // reading the modem lines is not const in QSerialPort
};
