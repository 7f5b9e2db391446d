#pragma once

#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QWidget>

// Forms built in code create each child with its object name set at once, since the style sheet
// and the slots connected by name both find widgets by that name.

template<typename W>
W *make(QWidget *parent, const char *name)
{
    auto *widget = new W(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

template<typename W>
W *makeText(QWidget *parent, const char *name, const QString &text)
{
    auto *widget = make<W>(parent, name);
    widget->setText(text);
    return widget;
}

template<typename W>
W *make(QWidget *parent, const char *name, int x, int y, int w, int h)
{
    auto *widget = make<W>(parent, name);
    widget->setGeometry(x, y, w, h);
    return widget;
}

template<typename W>
W *makeText(QWidget *parent, const char *name, const QString &text, int x, int y, int w, int h)
{
    auto *widget = make<W>(parent, name, x, y, w, h);
    widget->setText(text);
    return widget;
}

inline QLabel *makeLabel(QWidget *parent, const char *name, const QString &text)
{
    return makeText<QLabel>(parent, name, text);
}

inline QPushButton *makeButton(QWidget *parent, const char *name, const QString &text)
{
    return makeText<QPushButton>(parent, name, text);
}
