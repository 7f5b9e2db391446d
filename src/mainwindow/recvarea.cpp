// The receive area's options, clear button and receive-to-file box. What is shown, cached and
// written is the receive pipeline's work; the window hands it the user's choices and saves them.

#include "mainwindow/mainwindow.h"

#include "base/globals.h"
#include "base/verboselog.h"
#include "config/myconfigure.h"
#include "mainwindow/mainwindowui.h"
#include "plotui/plotform.h"
#include "ui/dialogseam.h"

#include <QCheckBox>
#include <QDebug>
#include <QLineEdit>

void MainWindow::handleNewRecvFrame(const Frame &frame)
{
    recvPipeline->handleNewRecvFrame(frame);
}

void MainWindow::on_recvHexCheckBox_clicked()
{
    const bool on = ui->recvHexCheckBox->isChecked();
    recvPipeline->setRecvHex(on);
    terminal->setReplyMatchesHex(on);
    globalConfigure->recvHex = on;
    globalConfigure->saveCheckOptConfig();
    recvPipeline->redisplayAll();
}

void MainWindow::on_autoSplitterFrameCheckBox_clicked()
{
    const bool on = ui->autoSplitterFrameCheckBox->isChecked();
    recvPipeline->setAutoSplitterFrame(on);
    if (plotForm)
        plotForm->setLinePerFrame(on);
    globalConfigure->autoSplitFrame = on;
    globalConfigure->saveCheckOptConfig();
    verboseDebug() << "isAutoSplitterFrame" << (on ? "true" : "false");
    recvPipeline->redisplayAll();
}

void MainWindow::on_recvFilterCheckBox_clicked()
{
    recvPipeline->setFilterOn(ui->recvFilterCheckBox->isChecked());
    // The filter text is the one last taken from the line edit, not what it shows now.
    if (!ui->recvFilterLineEdit->text().trimmed().isEmpty())
        recvPipeline->redisplayAll();
}

void MainWindow::on_recvFilterLineEdit_editingFinished()
{
    const QString recvFliterStr = ui->recvFilterLineEdit->text().trimmed();
    recvPipeline->setFilterText(recvFliterStr);
    globalConfigure->filterStr = recvFliterStr;
    globalConfigure->saveCheckOptConfig();
    verboseDebug("recvFliterStr %s", qUtf8Printable(recvFliterStr));
    recvPipeline->redisplayAll();
}

void MainWindow::on_recvFilterLineEdit_returnPressed()
{
    // Return also ends the editing, which is where the filter is taken.
}

void MainWindow::on_recvClearBtn_clicked()
{
    recvPipeline->clear();
    // A remote serial port drops what its server still holds, so the area starts afresh.
    terminal->purge();
}

void MainWindow::on_recvToFileCheckBox_clicked()
{
    QCheckBox *box = ui->recvToFileCheckBox;
    if (!box->isChecked()) {
        recvPipeline->closeRecvFile();
        return;
    }
    // The text log, or a raw capture of every received byte as it came.
    const QString textFilter = tr("本本文件(*txt)");
    const QString rawFilter = tr("原始数据 (*.bin)");
    QString chosenFilter;
    const QString fileName =
        DialogSeam::getSaveFileName(this, tr("保存输出到文件"), QString(),
                                    textFilter + QStringLiteral(";;") + rawFilter, &chosenFilter);
    const RecvFileWriter::Mode mode =
        chosenFilter == rawFilter ? RecvFileWriter::Mode::Raw : RecvFileWriter::Mode::Text;
    QString refusal;
    if (fileName.isEmpty())
        refusal = tr("没有选择保存文件");
    else if (!recvPipeline->openRecvFile(fileName, mode))
        refusal = tr("打开文件失败");
    if (!refusal.isEmpty()) {
        showToast(refusal, scaled(150), box->x() - scaled(30),
                  box->y() - box->height() - scaled(30), true);
        box->setChecked(false);
    }
}

void MainWindow::recvFileWriteFailed(const QString &reason)
{
    // The file is closed already; a log with a hole in it is not worth going on with.
    QCheckBox *box = ui->recvToFileCheckBox;
    box->setChecked(false);
    recvPipeline->closeRecvFile();
    showToast(tr("写入文件失败：%1").arg(reason), scaled(150), box->x() - scaled(30),
              box->y() - box->height() - scaled(30), false);
}
