/*
 * Builds a form's layout from the outside in, then hands back the contents widget and its inner
 * column so the caller can add rows.
 */
#include "ui/scrolledcolumn.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

ScrolledColumn buildScrolledColumn(QWidget *form, const QString &scrollAreaName,
                                   const QString &columnName, int contentsMargin)
{
    auto *outer = new QHBoxLayout(form);
    outer->setObjectName(QStringLiteral("horizontalLayout"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scrollArea = new QScrollArea(form);
    scrollArea->setObjectName(scrollAreaName);
    scrollArea->setWidgetResizable(true);
    ScrolledColumn built;
    // Created without a parent; setWidget below gives it to the scroll area, which then owns and
    // deletes it. Its layout is installed before that call, because contents given a layout only
    // after setWidget would not show.
    built.contents = new QWidget;
    built.contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    auto *contentsLayout = new QVBoxLayout(built.contents);
    contentsLayout->setObjectName(QStringLiteral("verticalLayout"));
    contentsLayout->setSpacing(0);
    contentsLayout->setContentsMargins(contentsMargin, contentsMargin, contentsMargin,
                                       contentsMargin);
    built.column = new QVBoxLayout;
    built.column->setObjectName(columnName);
    contentsLayout->addLayout(built.column);
    scrollArea->setWidget(built.contents);
    outer->addWidget(scrollArea);
    return built;
}
