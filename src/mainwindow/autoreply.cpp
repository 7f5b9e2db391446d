// Auto reply: received frames that contain a rule's condition are answered with its reply. The
// session answers; the window hands it the switch and the rules.

#include "mainwindow/mainwindow.h"

#include "base/globals.h"
#include "config/myconfigure.h"
#include "mainwindow/mainwindowui.h"
#include "sendingui/sendautoreplyform.h"

#include <QCheckBox>

void MainWindow::on_autoReplyCheckBox_clicked()
{
    terminal->setAutoReply(ui->autoReplyCheckBox->isChecked());
}

void MainWindow::on_recvAutoReplyData(QList<AutoReplyCfg> data)
{
    terminal->setAutoReplyRules(data);
}

void MainWindow::on_showAutoReplyDialog()
{
    if (!autoReplyForm) {
        autoReplyForm = new SendAutoReplyForm(scaleFactor, globalConfigure, this);
        autoReplyForm->setWindowFlag(Qt::Window);
        // The dialog starts from the stored rules, so the rules in force must be those too.
        if (terminal->autoReplyRuleList() != globalConfigure->autoReply)
            terminal->setAutoReplyRules(globalConfigure->autoReply);
        connect(autoReplyForm, &SendAutoReplyForm::sendAutoReplyData, this,
                &MainWindow::on_recvAutoReplyData);
    }
    autoReplyForm->show();
}
