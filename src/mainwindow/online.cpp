// The online services: feedback, version check, advert and start statistic.

#include "mainwindow/mainwindow.h"

#include "base/globals.h"
#include "base/verboselog.h"
#include "mainwindow/mainwindowui.h"
#include "online/buildsettings.h"
#include "onlineui/feedbackform.h"
#include "online/myhttphandle.h"
#include "ui/popupmessageboxform.h"

#include <QDebug>
#include <QDesktopServices>
#include <QPushButton>
#include <QUrl>

namespace {

// Without a backend nothing is scheduled, so the client is never even asked.
bool backendAvailable()
{
    return globalHttpHandle && globalHttpHandle->hasBackend();
}

} // namespace

void MainWindow::connectOnlineServices()
{
    if (!globalHttpHandle)
        return;
    connect(globalHttpHandle, &MyHttpHandle::newVersion, this, &MainWindow::on_newVersionGet);
    connect(globalHttpHandle, &MyHttpHandle::newAdTitleAndAdress, this,
            &MainWindow::onNewAdTitleAndAdress);
    if (!backendAvailable())
        return;
    connect(&adTimer, &QTimer::timeout, this, &MainWindow::on_sendReqAdTitleAddressTimerout);
    adTimer.start(onlineDelays.advertMs);
    QTimer::singleShot(onlineDelays.startStatisticMs, this,
                       &MainWindow::on_sendStartStatisticTimerTimeout);
}

void MainWindow::on_feedBackClick()
{
    if (feedBackForm) {
        feedBackForm->show();
        return;
    }
    feedBackForm = new FeedBackForm(scaleFactor, globalHttpHandle, this);
    connect(feedBackForm, &FeedBackForm::notice, this, &MainWindow::showNotice);
    feedBackForm->setWindowTitle(tr("请输入您的Bug反馈或建议"));
    feedBackForm->setWindowFlag(Qt::Dialog);
    feedBackForm->show();
}

void MainWindow::on_newVersionGet(QString newVersion)
{
    verboseDebug() << "main window size" << size();
    if (!popUpMessage)
        return;
    popUpMessage->move(x() + width() / 3, y() + height() / 3);
    // Any difference is news, an older number too: versions are not ordered, only compared.
    if (newVersion != programVersion) {
        popUpMessage->showMessage(
            true, tr("有新版本，请前往%1下载").arg(BuildSettings::downloadSite()), 300, 150);
    } else {
        verboseDebug("version is the same");
        popUpMessage->showMessage(true, tr("该版本已经是最新版本"), 300, 150);
    }
    popUpMessage->show();
}

void MainWindow::onNewAdTitleAndAdress(QString title, QString address)
{
    verboseDebug() << title << address;
    adTitle = title;
    adAddress = address;
    ui->advPushButton->setText(adTitle);
}

void MainWindow::on_advPushButton_clicked()
{
    // The link comes from the network: only a web page may reach the desktop's handler, never
    // a local file or a program registered for some other scheme.
    const QUrl link(adAddress, QUrl::TolerantMode);
    if (BackendProtocol::isWebLink(link))
        QDesktopServices::openUrl(link);
    else
        qDebug() << "advert link not opened:" << adAddress;
    if (backendAvailable())
        QTimer::singleShot(onlineDelays.clickStatisticMs, globalHttpHandle,
                           &MyHttpHandle::postClickStatistic);
}

void MainWindow::on_sendReqAdTitleAddressTimerout()
{
    // Once per run: the timer only delays the first request.
    adTimer.stop();
    if (globalHttpHandle)
        globalHttpHandle->requestAdvert();
}

void MainWindow::on_sendStartStatisticTimerTimeout()
{
    if (globalHttpHandle)
        globalHttpHandle->postStartStatistic();
}

void MainWindow::createMessagePopup()
{
    // Created once and kept: each answer only changes its text, colour, size and place.
    popUpMessage = new PopUpMessageBoxForm(this, QString());
}
