/*
 * Shows one centred message in a small pop-up window. The setters change text, colour and size but
 * do not open the window; that is left to the caller.
 */
#include "ui/popupmessageboxform.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {
const QString redText = QStringLiteral("color:red");
const QString blackText = QStringLiteral("color:black");
} // namespace

PopUpMessageBoxForm::PopUpMessageBoxForm(QWidget *parent, const QString &message)
    : StyledForm(parent)
{
    setObjectName(QStringLiteral("PopUpMessageBoxForm"));
    resize(237, 55);
    setWindowTitle(QStringLiteral("Form"));
    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    messageLabel = new QLabel(this);
    messageLabel->setObjectName(QStringLiteral("messageLabel"));
    messageLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(messageLabel);
    QMetaObject::connectSlotsByName(this);

    // Qt closes a Popup window on a click outside it. Setting flags hides a visible widget, so
    // this belongs in the constructor.
    setWindowFlags(Qt::Popup);
    messageLabel->setText(message);
    // Most messages are refusals, so a pop-up that is only given a text warns in red.
    messageLabel->setStyleSheet(redText);
}

void PopUpMessageBoxForm::setMessage(const QString &message)
{
    // Colour and size stay as the last showMessage() left them.
    messageLabel->setText(message);
}

void PopUpMessageBoxForm::showMessage(bool normalColor, const QString &text, int width, int height)
{
    messageLabel->setStyleSheet(normalColor ? blackText : redText);
    messageLabel->setText(text);
    // Width and height are used as given, without scaling.
    resize(width, height);
}
