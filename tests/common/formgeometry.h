#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

/**
 * Where the named widget sits in a form, for tables of expected rectangles: a child's geometry,
 * or for the form itself its size at (0, 0). An empty rectangle when there is no such widget.
 */
inline QRect geometryIn(const QWidget *form, const QString &name)
{
    if (name == form->objectName())
        return QRect(QPoint(), form->size());
    const auto *w = form->findChild<const QWidget *>(name);
    return w ? w->geometry() : QRect();
}
