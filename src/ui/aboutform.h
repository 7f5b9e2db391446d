#pragma once

#include <QWidget>

class QLabel;

/**
 * The About window: the product's name and where to find the project. Each click on "About"
 * builds a new one as a child of the menu. The contact rows show only what the build provides;
 * a row with nothing to show reads "-".
 */
class AboutForm : public QWidget
{
    Q_OBJECT
public:
    explicit AboutForm(QWidget *parent = nullptr);

protected:
    // A plain QWidget subclass draws its style-sheet background only through PE_Widget.
    void paintEvent(QPaintEvent *event) override;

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
};
