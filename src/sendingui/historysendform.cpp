/*
 * Shows sent texts in a list backed by a string list model and passes a clicked one on by signal,
 * then closes. The stored history is read once in the constructor; later additions change only the
 * model, not the settings.
 */
#include "sendingui/historysendform.h"

#include "config/myconfigure.h"

#include <QHBoxLayout>
#include <QListView>
#include <QStringListModel>
#include <QStyledItemDelegate>

HistorySendForm::HistorySendForm(const MyConfigure *settings, QWidget *parent) : StyledForm(parent)
{
    setObjectName(QStringLiteral("HistorySendForm"));
    resize(246, 257);
    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    historyListView = new QListView(this);
    historyListView->setObjectName(QStringLiteral("historyListView"));
    layout->addWidget(historyListView);

    model = new QStringListModel(this);
    model->setStringList(settings->history);
    historyListView->setModel(model);
    // Without a styled delegate the list ignores the style sheet's item height and colours.
    historyListView->setItemDelegate(new QStyledItemDelegate(historyListView));
    connect(historyListView, &QListView::clicked, this, &HistorySendForm::onItemClick);
}

void HistorySendForm::addHistoryItem(const QString &text)
{
    // The old entry goes before the new row is inserted, while its index still holds. Adding "b"
    // to a, b, c gives b, a, c.
    const int existing = model->stringList().indexOf(text);
    if (existing >= 0)
        model->removeRows(existing, 1);
    model->insertRows(0, 1);
    model->setData(model->index(0), text, Qt::EditRole);
}

void HistorySendForm::onItemClick(QModelIndex index)
{
    // The text is handed over first, then the pop-up closes.
    emit sendHistoryData(index.data(Qt::DisplayRole).toString());
    close();
}
