// File transfers by XMODEM, YMODEM and ZMODEM: the dialog that chooses one, the progress window,
// and receiving by itself when the device starts a ZMODEM send.

#include "mainwindow/mainwindow.h"

#include "base/globals.h"
#include "config/myconfigure.h"
#include "mainwindow/transferdialog.h"
#include "mainwindow/transferprogress.h"
#include "session/transfertakeover.h"
#include "transfer/transferkinds.h"
#include "transfer/zmodemcodec.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

// Needs the session to exist already, since it connects to its frames; the constructor builds it
// earlier.
void MainWindow::createTransferAction()
{
    transferAction = new QAction(tr("文件传输"), this);
    transferAction->setObjectName(QStringLiteral("transferAction"));
    connect(transferAction, &QAction::triggered, this, &MainWindow::openTransferDialog);
    // A device that starts a ZMODEM send (its "sz") is answered at once, as other terminals do.
    connect(terminal.get(), &Session::frameReceived, this, &MainWindow::watchForZmodemStart);
}

// The folder chosen for the last receive of this run, else the system's download folder, else the
// home directory when the platform names none.
QString MainWindow::transferFolderOrDefault() const
{
    if (!transferFolder.isEmpty())
        return transferFolder;
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return downloads.isEmpty() ? QDir::homePath() : downloads;
}

void MainWindow::openTransferDialog()
{
    if (!terminal->isOpen()) {
        showNotice(tr("串口未打开"), false);
        return;
    }
    if (terminal->isTakenOver()) {
        showNotice(tr("正在传输"), false);
        return;
    }
    // exec() runs its own event loop, so the port can close or a ZMODEM start can take the session
    // over while the dialog is open. startTransfer() therefore checks both again.
    TransferDialog dialog(transferFolderOrDefault(), globalConfigure->zmodemAutoStart, this);
    const int answer = dialog.exec();
    // Kept even when the dialog is cancelled: the option is a setting, not part of the transfer
    // being chosen.
    if (dialog.zmodemAutoStart() != globalConfigure->zmodemAutoStart) {
        globalConfigure->zmodemAutoStart = dialog.zmodemAutoStart();
        globalConfigure->saveCheckOptConfig();
    }
    if (answer != QDialog::Accepted)
        return;
    const TransferRequest request = dialog.request();
    // A send leaves the folder alone, so the next receive, automatic ones included, still goes
    // where the last one went.
    if (!request.sending)
        transferFolder = request.folder;
    startTransfer(request);
}

void MainWindow::startTransfer(const TransferRequest &request)
{
    if (!terminal->isOpen() || terminal->isTakenOver())
        return;
    // Timed sending and the multi-send rows hold off for as long as the transfer runs: the
    // session refuses what they send meanwhile.
    const QString title = transferProtocolTitle(request.protocol);
    // Exactly one of the two branches makes the engine; the takeover then owns it through the move
    // below.
    std::unique_ptr<TransferEngine> engine;
    QString startLine;
    if (request.sending) {
        engine = makeTransferSender(request.protocol, request.files);
        QStringList names;
        for (const QString &file : request.files)
            names << QFileInfo(file).fileName();
        startLine = tr("文件传输开始：%1 发送 %2").arg(title, names.join(QStringLiteral(", ")));
    } else {
        engine = makeTransferReceiver(request.protocol, request.folder);
        startLine =
            tr("文件传输开始：%1 接收到 %2").arg(title, QDir::toNativeSeparators(request.folder));
    }
    auto *takeover = new TransferTakeover(std::move(engine), startLine);

    // The window of an earlier transfer may still be open with its result. Once closed it deletes
    // itself, and the QPointer then reads null.
    if (transferWindow)
        transferWindow->deleteLater();
    transferWindow = new TransferProgressWindow(
        request.sending ? tr("%1 发送").arg(title) : tr("%1 接收").arg(title), this);
    transferWindow->setAttribute(Qt::WA_DeleteOnClose);
    TransferProgressWindow *window = transferWindow;
    // Everything is connected before takeOver() at the end, so that no progress or result can come
    // before the window listens.
    connect(takeover, &TransferTakeover::progressed, window, &TransferProgressWindow::showProgress);
    connect(takeover, &TransferTakeover::ended, window, &TransferProgressWindow::showResult);
    connect(window, &TransferProgressWindow::cancelRequested, terminal.get(),
            &Session::cancelTakeOver);
    // The window is also the connection's context object: the connection ends with it, so the
    // captured pointer is not used after the window is deleted.
    connect(terminal.get(), &Session::engineFinished, window, [window](const QString &failure) {
        // A link closed under the transfer ends it without the engine's own word.
        if (!window->hasEnded() && !failure.isEmpty()) {
            TransferResult closed;
            closed.error = TransferError::Cancelled;
            window->showResult(closed, 0);
        }
    });
    window->show();
    terminal->takeOver(takeover);
}

void MainWindow::watchForZmodemStart(const Frame &frame)
{
    if (frame.direction != Frame::Received)
        return;
    // Looked at before the checks below, so the watch also follows frames that come while the
    // option is off.
    const zmodem::ZmodemStart start = zmodemWatch.look(frame.bytes);
    if (!globalConfigure->zmodemAutoStart || terminal->isTakenOver() || !terminal->isOpen())
        return;
    if (start != zmodem::ZmodemStart::DeviceSends)
        return;
    // Cleared before the transfer starts, so that what was seen of this start cannot count towards
    // another.
    zmodemWatch.reset();
    TransferRequest request;
    request.protocol = TransferProtocol::Zmodem;
    request.sending = false;
    request.folder = transferFolderOrDefault();
    startTransfer(request);
}
