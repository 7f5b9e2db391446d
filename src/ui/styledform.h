#pragma once

#include <QWidget>

/**
 * A window or panel whose background and border come from the style sheet. A plain QWidget
 * subclass draws neither unless its paintEvent asks the style for PE_Widget; the forms inherit
 * that one paintEvent from here instead of each carrying a copy.
 */
class StyledForm : public QWidget
{
    Q_OBJECT
public:
    explicit StyledForm(QWidget *parent = nullptr) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *event) override;
};
