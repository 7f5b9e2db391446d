#pragma once

#include "ui/styledform.h"

#include <QModelIndex>

class MyConfigure;

class QListView;
class QStringListModel;

/**
 * The history pop-up: the texts sent from the send box, newest first, each one picked with a
 * single click. It lists texts exactly as typed and keeps every one sent during the run; the
 * stored history (trimmed, bounded) is only its starting point.
 */
class HistorySendForm : public StyledForm
{
    Q_OBJECT
public:
    /** Starts from the history stored in settings. */
    HistorySendForm(const MyConfigure *settings, QWidget *parent);

    /** Puts text at the top, removing an equal entry (case-sensitive) further down. */
    void addHistoryItem(const QString &text);

signals:
    void sendHistoryData(QString str);

public slots:
    void onItemClick(QModelIndex index);

private:
    QListView *historyListView = nullptr;
    QStringListModel *model = nullptr;
};
