#pragma once

#include "base/qtcompat.h"

#include <QAbstractNativeEventFilter>
#include <QtGlobal>

class MySerialPortInfo;

// The Windows notifications that mean a device arrived or left.
constexpr unsigned int WM_DEVICECHANGE_CODE = 0x0219;
constexpr quintptr DBT_DEVICEARRIVAL_CODE = 0x8000;
constexpr quintptr DBT_DEVICEREMOVECOMPLETE_CODE = 0x8004;

/**
 * True when a native message should trigger a port rescan: WM_DEVICECHANGE with a device arrival
 * or a completed removal. Every device counts, not only serial adapters; an unchanged list is
 * ignored by the main window.
 */
bool deviceChangeNeedsRescan(unsigned int message, quintptr wParam);

/**
 * True when a udev event on the tty subsystem should trigger a rescan (a device was added or
 * removed; "change", "bind" and the like leave the port list as it is).
 */
bool udevActionNeedsRescan(const char *action);

/**
 * Turns Windows device-change notifications into an immediate rescan. Never consumes an event.
 * On other systems it does nothing; there the udev monitor plays its part.
 */
class MyQAbstractNativeEventFilter : public QAbstractNativeEventFilter
{
public:
    explicit MyQAbstractNativeEventFilter(MySerialPortInfo *portInfo) : portInfo(portInfo) {}
    bool nativeEventFilter(const QByteArray &eventType, void *message,
                           NativeEventResult *result) override;

private:
    MySerialPortInfo *portInfo;
};
