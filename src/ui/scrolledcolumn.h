#pragma once

#include <QString>

class QVBoxLayout;
class QWidget;

/** What buildScrolledColumn made: the scrolled contents and the column inside them. */
struct ScrolledColumn
{
    QWidget *contents = nullptr;
    QVBoxLayout *column = nullptr;
};

/**
 * Fills a form with one scroll area holding a column of rows, the layout both the multi-send
 * window and the auto-reply dialog use: "horizontalLayout" > scroll area (named scrollAreaName)
 * > "scrollAreaWidgetContents" with "verticalLayout" (the given margins) > the column (named
 * columnName).
 */
ScrolledColumn buildScrolledColumn(QWidget *form, const QString &scrollAreaName,
                                   const QString &columnName, int contentsMargin);
