// Auto reply: received frames that contain a rule's condition are answered with its reply.

#include "mainwindow/mainwindow.h"

#include "base/globals.h"
#include "config/myconfigure.h"
#include "mainwindow/mainwindowui.h"
#include "receive/recvrender.h"
#include "sending/autoreplymatch.h"
#include "sendingui/sendautoreplyform.h"

#include <QCheckBox>

void MainWindow::on_autoReplyCheckBox_clicked()
{
    autoReplyOn = ui->autoReplyCheckBox->isChecked();
    // A reply is due as soon as its frame arrives, not at the window's next look at the inbox.
    recvPipeline->setWakeForEveryFrame(autoReplyOn);
}

void MainWindow::on_recvAutoReplyData(QList<AutoReplyCfg> data)
{
    autoReplyRules = data;
}

void MainWindow::checkAutoReply(const QByteArray &frame)
{
    if (!autoReplyOn || autoReplyRules.isEmpty())
        return;
    // Replies go out through sendAndShow as sent frames, which never come back here, so a
    // reply cannot trigger another.
    const int rule =
        findAutoReply(autoReplyRules, frameMatchText(frame, recvPipeline->isRecvHex()));
    if (rule < 0)
        return;
    const AutoReplyCfg &reply = autoReplyRules.at(rule);
    sendAndShow(autoReplyBytes(reply), reply.sendStr);
}

void MainWindow::on_showAutoReplyDialog()
{
    if (!autoReplyForm) {
        autoReplyForm = new SendAutoReplyForm(scaleFactor, globalConfigure, this);
        autoReplyForm->setWindowFlag(Qt::Window);
        // The dialog starts from the stored rules, so the rules in force must be those too.
        if (autoReplyRules != globalConfigure->autoReply)
            autoReplyRules = globalConfigure->autoReply;
        connect(autoReplyForm, &SendAutoReplyForm::sendAutoReplyData, this,
                &MainWindow::on_recvAutoReplyData);
    }
    autoReplyForm->show();
}
