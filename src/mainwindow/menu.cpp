// The more menu and what it opens: the multi-send window, the checksum tool box, the help
// window and, from its list of later functions, the highlight rules window; the script window
// and the file transfer come from their own files.

#include "mainwindow/mainwindow.h"

#include "base/globals.h"
#include "base/verboselog.h"
#include "sendingui/multisendform.h"
#include "toolsui/toolboxform.h"
#include "ui/helpform.h"
#include "ui/moremenuform.h"

#include <QMenu>
#include <QDebug>
#include <QMenu>

void MainWindow::createHelpWindow()
{
    helpForm = new HelpForm(this);
    helpForm->setWindowTitle(tr("帮助"));
    helpForm->setWindowFlag(Qt::Dialog, true);
}

void MainWindow::on_moreFunctionBtn_clicked()
{
    if (!moreMenuForm) {
        moreMenuForm = new MoreMenuForm(scaleFactor, globalHttpHandle, this);
        moreMenuForm->setAutoFillBackground(true);
        // A pop-up closes by itself on a click anywhere outside it.
        moreMenuForm->setWindowFlags(Qt::Popup);
        connect(moreMenuForm, &MoreMenuForm::multiSendClicked, this, &MainWindow::onMultiSendClick);
        connect(moreMenuForm, &MoreMenuForm::showAutoReplyDialog, this,
                &MainWindow::on_showAutoReplyDialog);
        connect(moreMenuForm, &MoreMenuForm::feedBackClicked, this, &MainWindow::on_feedBackClick);
        connect(moreMenuForm, &MoreMenuForm::helpBtnClicked, this, &MainWindow::on_helpBtnClick);
        connect(moreMenuForm, &MoreMenuForm::toolBoxClicked, this, &MainWindow::on_toolBoxClick);
        connect(moreMenuForm, &MoreMenuForm::settingBtnClicked, this,
                &MainWindow::on_settingBtnClick);
        connect(moreMenuForm, &MoreMenuForm::notice, this, &MainWindow::showNotice);
        moreMenuForm->moreFunctionsMenu()->addAction(scriptAction);
        moreMenuForm->moreFunctionsMenu()->addAction(tr("高亮规则"), this, [this] {
            moreMenuForm->close();
            showHighlightRulesWindow();
        });
        moreMenuForm->moreFunctionsMenu()->addAction(transferAction);
    }
    MoreMenuForm *menu = moreMenuForm;
    // Its bottom-right corner sits 2 x s left of the window's right edge, its top 258 x s above
    // the window's bottom; the offsets are added unrounded and only the result is truncated.
    const float menuX = float(x() + width() - menu->width()) - 2 * scaleFactor;
    const float menuY = float(y() + height()) - 258 * scaleFactor;
    menu->move(int(menuX), int(menuY));
    menu->show();
}

void MainWindow::on_helpBtnClick()
{
    helpForm->show();
}

void MainWindow::onMultiSendClick()
{
    verboseDebug("main window x %d,y %d,w %d,h %d", x(), y(), width(), height());
    showMultiSendWindow();
}

void MainWindow::showMultiSendWindow()
{
    // Built on first use and kept, so the rows keep what was typed for the whole run.
    if (!multiSendForm) {
        MultiSendState state;
        state.portOpen = [this] { return portOpen; };
        state.appendCheckMode = [this] { return appendCheckMode(); };
        multiSendForm = new MultiSendForm(scaleFactor, globalConfigure, state, this);
        multiSendForm->setWindowFlags(Qt::Window);
        connect(multiSendForm, &MultiSendForm::sendMultiData, this, &MainWindow::on_multiSend);
    }
    multiSendForm->show();
}

void MainWindow::on_multiSend(QByteArray data, QString org)
{
    // The receive area records the row's text as typed, not the converted bytes.
    if (portOpen)
        sendAndShow(data, org, SendOrigin::Row);
}

void MainWindow::on_toolBoxClick()
{
    if (!toolBoxForm) {
        toolBoxForm = new ToolBoxForm(scaleFactor, this);
        toolBoxForm->setWindowTitle(tr("工具箱"));
        toolBoxForm->setWindowFlag(Qt::Dialog, true);
    }
    toolBoxForm->show();
}
