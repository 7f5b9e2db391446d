/*
 * Shows one transfer from its first report to its outcome. showProgress() refreshes the labels and
 * the bar with each report until showResult() sets ended, after which reports are ignored. The
 * button, the Escape key and the window's close box all arrive at reject(), so that one flag
 * decides whether they ask for a cancel or close the dialog.
 */
#include "mainwindow/transferprogress.h"

#include "transfer/transferkinds.h"

#include <QFormLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TransferProgressWindow::TransferProgressWindow(const QString &title, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("transferProgressWindow"));
    setWindowTitle(title);
    fileLabel = new QLabel(this);
    bytesLabel = new QLabel(this);
    bytesLabel->setObjectName(QStringLiteral("transferBytesLabel"));
    speedLabel = new QLabel(this);
    remainingLabel = new QLabel(this);
    retriesLabel = new QLabel(QStringLiteral("0"), this);
    retriesLabel->setObjectName(QStringLiteral("transferRetriesLabel"));
    resultLabel = new QLabel(this);
    resultLabel->setObjectName(QStringLiteral("transferResultLabel"));
    resultLabel->setWordWrap(true);
    bar = new QProgressBar(this);
    // An empty range makes Qt draw a busy bar, which stays until a report carries a total size or
    // the result arrives.
    bar->setRange(0, 0);
    cancelButton = new QPushButton(tr("取消传输"), this);
    cancelButton->setObjectName(QStringLiteral("transferCancelButton"));

    auto *form = new QFormLayout;
    form->addRow(tr("文件"), fileLabel);
    form->addRow(tr("已传"), bytesLabel);
    form->addRow(tr("速度"), speedLabel);
    form->addRow(tr("剩余时间"), remainingLabel);
    form->addRow(tr("重试"), retriesLabel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(bar);
    layout->addWidget(resultLabel);
    layout->addWidget(cancelButton, 0, Qt::AlignRight);
    connect(cancelButton, &QPushButton::clicked, this, &TransferProgressWindow::reject);
    setMinimumWidth(360);
}

void TransferProgressWindow::showProgress(const TransferProgress &p, qint64 elapsedMs)
{
    // A report that comes in after the result would overwrite the final retry count and the
    // cleared time left.
    if (ended)
        return;
    fileLabel->setText(p.fileCount > 1
                           ? tr("%1 (%2/%3)").arg(p.fileName).arg(p.fileIndex + 1).arg(p.fileCount)
                           : p.fileName);
    // The mean rate over elapsedMs, not a momentary one: 5000 bytes in 2000 ms give 2500. Zero
    // elapsed time would divide by zero.
    const qint64 speed = elapsedMs > 0 ? p.totalDone * 1000 / elapsedMs : 0;
    bytesLabel->setText(p.totalSize > 0 ? tr("%1 / %2 字节").arg(p.totalDone).arg(p.totalSize)
                                        : tr("%1 字节").arg(p.totalDone));
    speedLabel->setText(tr("%1 字节/秒").arg(speed));
    // An integer speed can round down to 0, and more bytes done than announced would give a
    // negative time.
    if (p.totalSize > 0 && speed > 0 && p.totalSize >= p.totalDone)
        remainingLabel->setText(tr("%1 秒").arg((p.totalSize - p.totalDone) / speed));
    else
        remainingLabel->setText(tr("未知"));
    retriesLabel->setText(QString::number(p.retries));
    if (p.totalSize > 0) {
        bar->setRange(0, 1000);
        // Thousandths keep large byte counts within the bar's int: 5000 of 20000 bytes give 250.
        bar->setValue(int(qMin<qint64>(1000, p.totalDone * 1000 / p.totalSize)));
    }
}

void TransferProgressWindow::showResult(const TransferResult &result, qint64 elapsedMs)
{
    ended = true;
    resultLabel->setText(transferSummary(result, elapsedMs));
    retriesLabel->setText(QString::number(result.retries));
    remainingLabel->clear();
    // Ends the busy display even if no size was ever known; without success the bar is not filled.
    bar->setRange(0, 1000);
    if (result.ok())
        bar->setValue(1000);
    cancelButton->setText(tr("关闭"));
}

void TransferProgressWindow::reject()
{
    // Before the end, closing the window is a cancel; the window stays to show how it ended.
    if (!ended) {
        emit cancelRequested();
        return;
    }
    QDialog::reject();
}
