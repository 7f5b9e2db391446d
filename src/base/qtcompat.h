#pragma once

// The few places where Qt 5.15 and Qt 6 differ in what this program uses. Everything else builds
// unchanged against both; a difference found later belongs here too, not in an #if at its use.

#include <QPoint>
#include <QtGlobal>

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
#include <QTextCodec>
#endif

/** The type of the last argument of QAbstractNativeEventFilter::nativeEventFilter. */
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
using NativeEventResult = qintptr;
#else
using NativeEventResult = long;
#endif

/**
 * Makes 8-bit text written through the locale codec (the debug output) UTF-8. Qt 6 has no locale
 * codec to choose: its 8-bit text is UTF-8 wherever the system's is.
 */
inline void useUtf8ForLocalText()
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
#endif
}

/** Where a mouse event (QMouseEvent) happened, in the coordinates of the widget that got it. */
template<typename MouseEvent>
QPoint mouseEventPosition(const MouseEvent *event)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return event->position().toPoint();
#else
    return event->pos();
#endif
}
