// Sending a file from the send box's menu: the session sends it piece by piece as the port takes
// it and counts the bytes as they go out; the window shows a progress dialog.

#include "mainwindow/mainwindow.h"

#include "mainwindow/mainwindowui.h"
#include "sending/transferpace.h"
#include "serial/filesendjob.h"
#include "ui/dialogseam.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>

void MainWindow::chooseAndSendFile()
{
    const QPoint at = sendToastPlace();
    if (!portOpen) {
        showToast(tr("串口未打开"), scaled(150), at.x(), at.y(), false);
        return;
    }
    if (terminal->isSendingFile()) {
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

    fileSendName = QFileInfo(path).fileName();
    // The receive area names the file instead of showing its bytes.
    if (!terminal->sendFile(path, size, tr("[文件] %1（%2 字节）").arg(fileSendName).arg(size)))
        return;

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
    connect(dialog, &QProgressDialog::canceled, terminal.get(), &Session::cancelFileSend);
    fileSendDialog = dialog;
    fileSendProgressed(0, size, terminal->fileSendRemainingMs());
    dialog->show();
}

void MainWindow::fileSendProgressed(qint64 sent, qint64 total, qint64 remainingMs)
{
    if (!fileSendDialog)
        return;
    const QString left = TransferPace::durationText(remainingMs);
    fileSendDialog->setLabelText(tr("%1\n已发送 %2 / %3 字节\n剩余时间 %4")
                                     .arg(fileSendName)
                                     .arg(sent)
                                     .arg(total)
                                     .arg(left));
    fileSendDialog->setValue(total > 0 ? int(sent * 1000 / total) : 0);
}

void MainWindow::fileSendEnded(qint64 sent, qint64 total, const QString &failure, bool cancelled)
{
    endFileSendView();
    const QPoint at = sendToastPlace();
    // A send that stopped early without failing was stopped by the user.
    const bool stoppedByUser = failure.isEmpty() && (cancelled || sent < total);
    const QString ending = stoppedByUser ? Session::cancelledText(sent, total) : failure;
    if (!ending.isEmpty() && sent < total) {
        // The receive area named the whole file as it started; it must not go on saying so.
        recvPipeline->reviseFrame(terminal->fileLine(),
                                  tr("[文件] %1（%2）").arg(fileSendName, ending).toUtf8());
    }
    // When the port went away, the messages of its loss, which come right after this, say it
    // too, until the port is open again.
    if (failure == Session::cutShortText(sent, total))
        fileCutShortNote = failure;
    if (!ending.isEmpty())
        showToast(ending, scaled(150), at.x(), at.y(), false);
    else
        showToast(tr("文件发送完成"), scaled(150), at.x(), at.y(), true);
}

void MainWindow::endFileSendView()
{
    // The session no longer sends the file by now, so the cancel that closing the dialog
    // reports reaches nothing.
    if (fileSendDialog)
        fileSendDialog->close();
}
