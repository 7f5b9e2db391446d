// What the user is told once, at start-up, about a settings file that could not be used.

#include "mainwindow/mainwindow.h"

#include "base/globals.h"
#include "config/myconfigure.h"

#include <QFileInfo>

namespace {

QString loadNoticeText(const MyConfigure &config)
{
    switch (config.loadProblem()) {
    case MyConfigure::LoadProblem::None:
        return QString();
    case MyConfigure::LoadProblem::MovedAside:
        return MainWindow::tr("配置文件损坏，已备份为 %1")
            .arg(QFileInfo(config.backupPath()).fileName());
    case MyConfigure::LoadProblem::UnparsableKept:
        return MainWindow::tr("配置文件损坏且无法备份，本次设置不会保存");
    case MyConfigure::LoadProblem::NotRegularFile:
        return MainWindow::tr("配置文件不是普通文件，本次设置不会保存");
    case MyConfigure::LoadProblem::TooBig:
        return MainWindow::tr("配置文件超过16MB，本次设置不会保存");
    case MyConfigure::LoadProblem::NotWritable:
        return MainWindow::tr("配置文件无法写入，本次设置不会保存");
    }
    return QString();
}

// Long enough to read a sentence about the user's own settings, unlike the usual two seconds.
constexpr int LOAD_NOTICE_MS = 6000;

} // namespace

void MainWindow::showConfigLoadNotice()
{
    if (!globalConfigure)
        return;
    const QString text = loadNoticeText(*globalConfigure);
    if (text.isEmpty())
        return;
    showNotice(text, false);
    toastTimer.start(LOAD_NOTICE_MS);
}
