#pragma once

#include "sendingui/multisenditemform.h"

#include <QList>
#include <QWidget>

class MyConfigure;

/**
 * The bank of fifteen multi-send rows. Rows are filled from the stored list once, when the window
 * is built; closing the window stores every row that holds text and only hides it.
 */
class MultiSendForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int ROW_COUNT = 15;

    /** Fills the rows from, and stores them in, settings; sizes follow scaleFactor. */
    MultiSendForm(float scaleFactor, MyConfigure *settings, const MultiSendState &state,
                  QWidget *parent);

    /** The rows, top to bottom. */
    const QList<MultiSendItemForm *> &rows() const { return items; }

signals:
    /** A row's Send: the bytes, and the text the receive area shows for them. */
    void sendMultiData(QByteArray data, QString org);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QList<MultiSendItemForm *> items;
    MyConfigure *settings;
};
