#pragma once

#include "sending/appendcheck.h"
#include "config/sendrecords.h"

#include <QPointF>
#include <QWidget>

#include <functional>

class PopUpMessageBoxForm;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

/** What a row asks its owner at the moment Send is clicked. */
struct MultiSendState
{
    /** Bytes can go out now. */
    std::function<bool()> portOpen;
    /** The check appended to a hexadecimal row. */
    std::function<AppendCheck()> appendCheckMode;
};

/**
 * One multi-send row: a text, a Hex box and a Send button. Send checks the row and hands the
 * bytes and the text as typed to its owner; refusals appear in the row's own red pop-up
 * next to where the Send button was clicked.
 */
class MultiSendItemForm : public QWidget
{
    Q_OBJECT
public:
    /** Starts from a copy of cfg, or blank when cfg is null; sizes follow scaleFactor. */
    MultiSendItemForm(QWidget *parent, const MultiSendCfg *cfg, float scaleFactor,
                      MultiSendState state);

    /** The number shown at the left of the row. */
    void setSeqNumber(int number);
    /** What the window stores for this row: the text as last edited, the Hex flag as last
     *  validated. */
    MultiSendCfg entry() const { return cfg; }

signals:
    void sendMultiData(QByteArray data, QString org);

private slots:
    void on_multiLineEdit_textEdited(QString text);
    void on_multiLineEdit_editingFinished();
    void on_multiHexCheckBox_clicked();
    void on_multiSendBtn_clicked();

private:
    bool validate();
    void showMessage(const QString &text);

    QLabel *multiSeqLabel = nullptr;
    QLineEdit *multiLineEdit = nullptr;
    QCheckBox *multiHexCheckBox = nullptr;
    QPushButton *multiSendBtn = nullptr;
    PopUpMessageBoxForm *popUp = nullptr;
    MultiSendCfg cfg;
    QPointF clickPos;
    bool clickRecorded = false;
    float scaleFactor;
    MultiSendState state;
};
