#pragma once

#include "config/sendrecords.h"
#include "ui/styledform.h"

#include <cstdint>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

/**
 * One rule in the rule dialog: Enable, condition, reply and Hex. It holds no rule of its own; the
 * dialog reads the values straight from its widgets when it collects the rules.
 */
class SendAutoReplyItemForm : public StyledForm
{
    Q_OBJECT
public:
    /** Starts from a copy of cfg, or blank when cfg is null; sizes follow scaleFactor. */
    SendAutoReplyItemForm(QWidget *parent, uint32_t index, const AutoReplyCfg *cfg,
                          float scaleFactor);

    bool isEnableChecked() const;
    bool isHexChecked() const;
    QString includeText() const;
    QString sendText() const;
    /** The rule as the widgets show it now. */
    AutoReplyCfg rule() const;
    /** Shows the red "condition is empty" text beside the condition label. */
    void showEmptyConditionInfo();

signals:
    void removeItem(SendAutoReplyItemForm *p);
    void sendItemChanged();

private slots:
    void on_autoReplyEnableCheckBox_clicked();
    void on_autoReplyRecvLineEdit_editingFinished();
    void on_autoReplyHexCheckBox_clicked();
    void on_autoReplySendLineEdit_editingFinished();
    void on_removeItemBtnInAutoReply_clicked();

private:
    QCheckBox *autoReplyEnableCheckBox = nullptr;
    QPushButton *removeItemBtnInAutoReply = nullptr;
    QLabel *autoReplyIfLabel = nullptr;
    QLabel *includeStrErrorInfo = nullptr;
    QLineEdit *autoReplyRecvLineEdit = nullptr;
    QLabel *autoReplyThenLabel = nullptr;
    QCheckBox *autoReplyHexCheckBox = nullptr;
    QLabel *errorInfoLabel = nullptr;
    QLineEdit *autoReplySendLineEdit = nullptr;
    bool warningShown = false;
};
