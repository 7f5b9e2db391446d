/*
 * Picks out the Windows messages and udev actions that call for a port rescan, and on Windows
 * starts it.
 */
#include "serial/devicechange.h"

#include "serial/myserialportinfo.h"

#include <cstring>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

bool deviceChangeNeedsRescan(unsigned int message, quintptr wParam)
{
    // wParam is a device event code only under WM_DEVICECHANGE; other messages use it for values
    // of their own.
    return message == WM_DEVICECHANGE_CODE
           && (wParam == DBT_DEVICEARRIVAL_CODE || wParam == DBT_DEVICEREMOVECOMPLETE_CODE);
}

bool udevActionNeedsRescan(const char *action)
{
    // A null action counts as no change.
    return action && (std::strcmp(action, "add") == 0 || std::strcmp(action, "remove") == 0);
}

bool MyQAbstractNativeEventFilter::nativeEventFilter(const QByteArray &eventType, void *message,
                                                     NativeEventResult *result)
{
    Q_UNUSED(eventType)
    Q_UNUSED(result)
#ifdef Q_OS_WIN
    const MSG *msg = static_cast<const MSG *>(message);
    if (portInfo && deviceChangeNeedsRescan(msg->message, quintptr(msg->wParam)))
        portInfo->refreshPortList();
#else
    Q_UNUSED(message)
    Q_UNUSED(portInfo)
#endif
    return false;
}
