/*
 * Shows one picture from the resources in a label that fills the window up to a one-pixel margin.
 * It is loaded once, in the constructor, and a failure is only logged.
 */
#include "ui/helpform.h"

#include "base/verboselog.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>

HelpForm::HelpForm(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HelpForm"));
    setWindowTitle(QStringLiteral("Form"));
    // A starting size: as a top-level window the form grows if the layout needs more room for the
    // picture.
    resize(436, 324);
    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setContentsMargins(1, 1, 1, 1);
    helpLabel = new QLabel(this);
    helpLabel->setObjectName(QStringLiteral("helpLabel"));
    layout->addWidget(helpLabel);
    QMetaObject::connectSlotsByName(this);

    // Without the picture the window stays empty; there is nothing else to show.
    QPixmap picture;
    if (picture.load(QStringLiteral(":/help.png"))) {
        verboseDebug("load success");
        helpLabel->setPixmap(picture);
    } else {
        qDebug("load failed");
    }
}
