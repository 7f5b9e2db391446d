// Sending a file from the send box's menu: the worker sends it piece by piece as the port takes
// it; the window shows one sent line, a progress dialog, and counts the bytes as they go out.

#include "mainwindow/mainwindow.h"

#include "mainwindow/mainwindowui.h"
#include "serial/filesendjob.h"
#include "serial/spwork.h"
#include "serial/timestamp.h"
#include "ui/dialogseam.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>

void MainWindow::connectFileSend(SpWork *worker, quint64 generation)
{
    connect(this, &MainWindow::spSendFile, worker, &SpWork::sendFile);
    connect(this, &MainWindow::spCancelFileSend, worker, &SpWork::cancelFileSend);
    connect(worker, &SpWork::fileSendProgress, this, [this, generation](qint64 sent, qint64 total) {
        if (generation == workerGeneration)
            fileSendProgressed(sent, total);
    });
    connect(worker, &SpWork::fileSendFinished, this,
            [this, generation](qint64 sent, qint64 total, const QString &failure) {
                if (generation == workerGeneration)
                    fileSendEnded(sent, total, failure);
            });
}

void MainWindow::chooseAndSendFile()
{
    const QPoint at = sendToastPlace();
    if (!portOpen) {
        showToast(tr("串口未打开"), scaled(150), at.x(), at.y(), false);
        return;
    }
    if (fileSend.active) {
        showToast(tr("正在发送文件"), scaled(150), at.x(), at.y(), false);
        return;
    }
    const QString path =
        DialogSeam::getOpenFileName(this, tr("选择要发送的文件"), QString(), tr("所有文件 (*)"));
    if (path.isEmpty())
        return;
    // Checked before anything opens it: opening a FIFO would hold up the window until another
    // program opened its other end.
    const QString refusal = FileSendJob::refusalFor(path);
    if (!refusal.isEmpty()) {
        showToast(refusal, scaled(150), at.x(), at.y(), false);
        return;
    }
    // Tried here so that the refusal comes at once; the worker opens the file again for itself.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        showToast(tr("文件无法读取"), scaled(150), at.x(), at.y(), false);
        return;
    }
    const qint64 size = file.size();
    file.close();
    if (size == 0) {
        showToast(tr("文件为空"), scaled(150), at.x(), at.y(), false);
        return;
    }

    fileSend = FileSendState();
    fileSend.active = true;
    fileSend.name = QFileInfo(path).fileName();
    fileSend.total = size;
    fileSend.pace = TransferPace(ui->baudrateComboBox->currentText().toInt());
    fileSend.clock.start();
    fileSend.pace.record(0, 0);
    // The receive area names the file instead of showing its bytes.
    recvPipeline->showFrame(false, currentTimeStamp(),
                            tr("[文件] %1（%2 字节）").arg(fileSend.name).arg(size).toUtf8());

    auto *dialog = new QProgressDialog(this);
    dialog->setObjectName(QStringLiteral("fileSendProgressDialog"));
    dialog->setWindowTitle(tr("发送文件"));
    dialog->setCancelButtonText(tr("取消"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The window stays usable meanwhile: the transfer can take hours at a low rate.
    dialog->setWindowModality(Qt::NonModal);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setMinimumDuration(0);
    dialog->setRange(0, 1000);
    connect(dialog, &QProgressDialog::canceled, this, [this] {
        if (fileSend.active && !fileSend.cancelled) {
            fileSend.cancelled = true;
            emit spCancelFileSend();
        }
    });
    fileSendDialog = dialog;
    fileSendProgressed(0, size);
    dialog->show();

    emit spSendFile(path);
}

void MainWindow::countFileBytes(qint64 sent)
{
    if (sent > fileSend.counted) {
        recvPipeline->countSent(sent - fileSend.counted);
        fileSend.counted = sent;
    }
}

void MainWindow::fileSendProgressed(qint64 sent, qint64 total)
{
    if (!fileSend.active)
        return;
    countFileBytes(sent);
    fileSend.pace.record(sent, fileSend.clock.elapsed());
    if (!fileSendDialog)
        return;
    const QString left = TransferPace::durationText(fileSend.pace.remainingMs(total - sent));
    fileSendDialog->setLabelText(tr("%1\n已发送 %2 / %3 字节\n剩余时间 %4")
                                     .arg(fileSend.name)
                                     .arg(sent)
                                     .arg(total)
                                     .arg(left));
    fileSendDialog->setValue(total > 0 ? int(sent * 1000 / total) : 0);
}

void MainWindow::fileSendEnded(qint64 sent, qint64 total, const QString &failure)
{
    if (!fileSend.active)
        return;
    countFileBytes(sent);
    const bool cancelled = fileSend.cancelled;
    endFileSendView();
    const QPoint at = sendToastPlace();
    if (!failure.isEmpty())
        showToast(failure, scaled(150), at.x(), at.y(), false);
    else if (cancelled || sent < total)
        showToast(tr("文件发送已取消"), scaled(150), at.x(), at.y(), false);
    else
        showToast(tr("文件发送完成"), scaled(150), at.x(), at.y(), true);
}

void MainWindow::endFileSendView()
{
    if (!fileSend.active)
        return;
    // Inactive first: closing the dialog reports a cancel, which must not reach the next send.
    fileSend.active = false;
    if (fileSendDialog)
        fileSendDialog->close();
}
