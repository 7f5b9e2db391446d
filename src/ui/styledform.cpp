/*
 * Hands the widget's current state to the style, which paints the style sheet's background and
 * border.
 */
#include "ui/styledform.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

void StyledForm::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
