#pragma once

#include <QWidget>

class QLabel;

/**
 * The help window: one annotated picture of the main window's lower part, at its natural size.
 * It is not scaled, since the picture is a fixed bitmap. The main window builds it once, gives it
 * its title and makes it a dialog.
 */
class HelpForm : public QWidget
{
    Q_OBJECT
public:
    explicit HelpForm(QWidget *parent = nullptr);

private:
    QLabel *helpLabel = nullptr;
};
