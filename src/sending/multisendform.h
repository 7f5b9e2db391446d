#pragma once

#include <QList>
#include <QWidget>

class MultiSendItemForm;

/**
 * The bank of fifteen multi-send rows. Rows are filled from the stored list once, when the window
 * is built; closing the window stores every row that holds text and only hides it.
 */
class MultiSendForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int ROW_COUNT = 15;

    explicit MultiSendForm(QWidget *parent);

    /** The rows, top to bottom. */
    const QList<MultiSendItemForm *> &rows() const { return items; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QList<MultiSendItemForm *> items;
};
