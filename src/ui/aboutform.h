#pragma once

#include "ui/styledform.h"

class QLabel;

/**
 * The About window: the product's name and where to find the project. Each click on "About"
 * builds a new one as a child of the menu. The contact rows show only what the build provides;
 * a row with nothing to show reads "-".
 */
class AboutForm : public StyledForm
{
    Q_OBJECT
public:
    /** Sizes follow scaleFactor. */
    explicit AboutForm(float scaleFactor, QWidget *parent = nullptr);

private:
    void placeLabels();

    QLabel *aboutTitleLabel = nullptr;
    QLabel *authLabel = nullptr;
    QLabel *groupNameLabel = nullptr;
    QLabel *contactLabel = nullptr;
    QLabel *emailLabel = nullptr;
    QLabel *qqlabel = nullptr;
    QLabel *qqNumLabel = nullptr;
    QLabel *attentionLabel = nullptr;
    QLabel *wechatIconLabel = nullptr;
    float scaleFactor;
};
