#pragma once

#include "config/sendrecords.h"
#include "ui/styledform.h"

#include <QList>

#include <cstdint>

class MyConfigure;
class QVBoxLayout;
class SendAutoReplyItemForm;

/**
 * The rule dialog: a column of rule widgets and an add button. Edits act only after a successful
 * close, which puts the enabled rules in force (sendAutoReplyData) and stores them; a close is
 * refused while an enabled rule has an empty condition or an invalid hex reply.
 */
class SendAutoReplyForm : public StyledForm
{
    Q_OBJECT
public:
    /** Starts from the rules stored in settings and stores them there; sizes follow
     *  scaleFactor. */
    SendAutoReplyForm(float scaleFactor, MyConfigure *settings, QWidget *parent);

    /** The rule widgets in column order, which is the order rules are collected and stored. */
    const QList<SendAutoReplyItemForm *> &items() const { return wgs; }

signals:
    void sendAutoReplyData(QList<AutoReplyCfg> d);

public slots:
    void addNewItem(uint32_t index, AutoReplyCfg *c);
    void onAddBtnClick();
    void onItemRemoveClick(SendAutoReplyItemForm *p);
    void onChildChanged();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QList<AutoReplyCfg> shownRules() const;

    QVBoxLayout *sendAutoReplyVLayout = nullptr;
    QList<SendAutoReplyItemForm *> wgs;
    QList<AutoReplyCfg> autoReplyCfgs; // collected at the last close
    float scaleFactor;
    MyConfigure *settings;
};
