/*
 * Turns setting texts into QSerialPort values through fixed tables, so a new accepted text needs
 * only a table row. parsePortSettings() looks up each text in turn, and a miss is noted in the
 * result's refused field while the remaining texts are still parsed. refusedPortSettingMessage()
 * turns that field into words.
 */
#include "serial/portsettings.h"

#include <optional>
#include <utility>

namespace {
// The match is exact, so "none" or "8 " finds nothing. A miss is nullopt rather than some T, since
// a value such as NoParity (0) is itself a valid result. N is deduced from the table.
template<typename T, size_t N>
std::optional<T> lookUp(const QString &text, const std::pair<const char *, T> (&table)[N])
{
    for (const auto &entry : table) {
        if (text == QLatin1String(entry.first))
            return entry.second;
    }
    return std::nullopt;
}

const std::pair<const char *, QSerialPort::DataBits> dataBitsTexts[] = {{"5", QSerialPort::Data5},
                                                                        {"6", QSerialPort::Data6},
                                                                        {"7", QSerialPort::Data7},
                                                                        {"8", QSerialPort::Data8}};
const std::pair<const char *, QSerialPort::StopBits> stopBitsTexts[] = {
    {"1", QSerialPort::OneStop}, {"1.5", QSerialPort::OneAndHalfStop}, {"2", QSerialPort::TwoStop}};
const std::pair<const char *, QSerialPort::Parity> parityTexts[] = {
    {"None", QSerialPort::NoParity},
    {"Even", QSerialPort::EvenParity},
    {"Odd", QSerialPort::OddParity},
    {"Space", QSerialPort::SpaceParity},
    {"Mark", QSerialPort::MarkParity}};
const std::pair<const char *, QSerialPort::FlowControl> flowControlTexts[] = {
    {"None", QSerialPort::NoFlowControl},
    {"Software", QSerialPort::SoftwareControl},
    {"Hardware", QSerialPort::HardwareControl}};
} // namespace

PortSettings parsePortSettings(const QString &portName, const QString &baudRate,
                               const QString &dataBits, const QString &stopBits,
                               const QString &parity, const QString &flowControl)
{
    PortSettings settings;
    settings.portName = portName;
    // Text that is not a decimal int gives 0 here, and refused is left untouched.
    settings.baudRate = baudRate.toInt(nullptr, 10);
    if (const auto value = lookUp(dataBits, dataBitsTexts))
        settings.dataBits = *value;
    else
        settings.refused = RefusedPortSetting::DataBits;
    // From here on a miss is recorded only while refused is still None, so the first one wins:
    // data bits "9" with parity "Foo" reports DataBits, and neither field is assigned.
    if (const auto value = lookUp(stopBits, stopBitsTexts))
        settings.stopBits = *value;
    else if (settings.refused == RefusedPortSetting::None)
        settings.refused = RefusedPortSetting::StopBits;
    if (const auto value = lookUp(parity, parityTexts))
        settings.parity = *value;
    else if (settings.refused == RefusedPortSetting::None)
        settings.refused = RefusedPortSetting::Parity;
    if (const auto value = lookUp(flowControl, flowControlTexts))
        settings.flowControl = *value;
    else if (settings.refused == RefusedPortSetting::None)
        settings.refused = RefusedPortSetting::FlowControl;
    return settings;
}

const char *refusedPortSettingMessage(RefusedPortSetting refused)
{
    switch (refused) {
    // None leaves the switch for the empty string below. The texts are literals, so the caller
    // must not free them.
    case RefusedPortSetting::None:
        break;
    case RefusedPortSetting::DataBits:
        return "data bit is not right";
    case RefusedPortSetting::StopBits:
        return "stop bit is not right";
    case RefusedPortSetting::Parity:
        return "parity is not right";
    case RefusedPortSetting::FlowControl:
        return "flow ctr is not right";
    }
    return "";
}
