// The application's look: one style sheet for the scale factor.

#include "mainwindow/mainwindow.h"

#include "ui/mystylesheets.h"

#include <QApplication>
#include <QFont>

void MainWindow::applyStyleSheet()
{
#ifndef Q_OS_WIN
    // The sheet names the Windows fonts. Elsewhere they are missing, and the default fallback
    // can land on a font without Chinese glyphs; point them at fonts that exist here instead.
    QFont::insertSubstitutions(QStringLiteral("Microsoft Yahei"),
                               {QStringLiteral("WenQuanYi Micro Hei"),
                                QStringLiteral("Noto Sans CJK SC"),
                                QStringLiteral("Droid Sans Fallback")});
    QFont::insertSubstitutions(QStringLiteral("courier new"),
                               {QStringLiteral("DejaVu Sans Mono"),
                                QStringLiteral("Liberation Mono"),
                                QStringLiteral("WenQuanYi Micro Hei Mono")});
#endif
    qApp->setStyleSheet(MyStyleSheets::buildStyleSheet(scaleFactor));
}
