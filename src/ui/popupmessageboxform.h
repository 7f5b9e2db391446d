#pragma once

#include "ui/styledform.h"

class QLabel;

/**
 * A borderless pop-up with one centred line of text, placed by its owner next to where the user
 * is working. It closes itself on the next click outside it, so an owner keeps one and only
 * changes its text, colour, size and place before showing it again.
 */
class PopUpMessageBoxForm : public StyledForm
{
    Q_OBJECT
public:
    PopUpMessageBoxForm(QWidget *parent, const QString &message);

    /** Changes the text only; colour and size stay as they are. */
    void setMessage(const QString &message);
    /** Black text when normalColor, else red; the pop-up becomes width x height (unscaled). The
     *  owner moves and shows it. */
    void showMessage(bool normalColor, const QString &text, int width, int height);

private:
    QLabel *messageLabel = nullptr;
};
