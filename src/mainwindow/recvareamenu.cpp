// The receive area's right-click menu, its find bar and its keys: Ctrl+F finds, Ctrl+L clears.
// The menu is built from one list of entries, so a new entry is one line in setUpRecvArea().

#include "mainwindow/mainwindow.h"

#include "mainwindow/mainwindowui.h"
#include "receiveui/recvfindbar.h"
#include "receive/recvsave.h"
#include "receiveui/recvtextedit.h"
#include "ui/dialogseam.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

namespace {

QAction *makeAction(QObject *parent, const char *name, const QString &text,
                    const QKeySequence &keys = QKeySequence())
{
    auto *action = new QAction(text, parent);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(keys);
    return action;
}

} // namespace

void MainWindow::setUpRecvArea()
{
    RecvTextEdit *area = ui->recvPlainTextEdit;
    recvFindBar = new RecvFindBar(area, scaleFactor);
    connect(recvPipeline.get(), &RecvPipeline::recvFileFailed, this,
            &MainWindow::recvFileWriteFailed);

    // The two keys work wherever the keyboard is in the window: there is one receive area.
    auto *findAction =
        makeAction(this, "recvFindAction", tr("查找…"), QKeySequence(QStringLiteral("Ctrl+F")));
    connect(findAction, &QAction::triggered, recvFindBar, &RecvFindBar::openBar);
    auto *clearAction =
        makeAction(this, "recvClearAction", tr("清空接收"), QKeySequence(QStringLiteral("Ctrl+L")));
    connect(clearAction, &QAction::triggered, ui->recvClearBtn, &QPushButton::click);
    addActions({findAction, clearAction});
    ui->recvClearBtn->setToolTip(tr("清空接收（Ctrl+L）"));

    // Shown with their keys, which the text area itself handles.
    auto *copyAction = makeAction(this, "recvCopyAction", tr("复制"), QKeySequence::Copy);
    copyAction->setShortcutContext(Qt::WidgetShortcut);
    connect(copyAction, &QAction::triggered, area, &QPlainTextEdit::copy);
    auto *selectAllAction =
        makeAction(this, "recvSelectAllAction", tr("全选"), QKeySequence::SelectAll);
    selectAllAction->setShortcutContext(Qt::WidgetShortcut);
    connect(selectAllAction, &QAction::triggered, area, &QPlainTextEdit::selectAll);

    auto *saveShownAction = makeAction(this, "saveShownTextAction", tr("保存显示内容…"));
    connect(saveShownAction, &QAction::triggered, this, &MainWindow::saveShownTextToFile);
    auto *saveRawAction = makeAction(this, "saveRawDataAction", tr("保存原始数据…"));
    connect(saveRawAction, &QAction::triggered, this, &MainWindow::saveRawDataToFile);

    // nullptr stands for a separator.
    recvAreaMenuEntries = {copyAction, selectAllAction, nullptr,       findAction, plotAction,
                           nullptr,    saveShownAction, saveRawAction, nullptr,    clearAction};

    area->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(area, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { showRecvAreaMenu(pos); });
}

void MainWindow::showRecvAreaMenu(const QPoint &pos)
{
    RecvTextEdit *area = ui->recvPlainTextEdit;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("recvAreaMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (QAction *action : qAsConst(recvAreaMenuEntries)) {
        if (action)
            menu->addAction(action);
        else
            menu->addSeparator();
    }
    findChild<QAction *>(QStringLiteral("recvCopyAction"))
        ->setEnabled(area->textCursor().hasSelection());
    // The position comes in the coordinates of the text's viewport, not of the area.
    menu->popup(area->viewport()->mapToGlobal(pos));
}

void MainWindow::saveShownTextToFile()
{
    const QString path =
        DialogSeam::getSaveFileName(this, tr("保存显示内容"), QString(), tr("文本文件 (*.txt)"));
    if (path.isEmpty())
        return;
    // What waits to be shown is shown first: the file holds what the area shows now.
    recvPipeline->flushPendingFrames();
    showSaveResult(saveShownText(ui->recvPlainTextEdit->shownText(), path));
}

void MainWindow::saveRawDataToFile()
{
    const QString path =
        DialogSeam::getSaveFileName(this, tr("保存原始数据"), QString(), tr("所有文件 (*)"));
    if (path.isEmpty())
        return;
    // Frames that arrived but were not taken in yet are received bytes too.
    recvPipeline->takeArrivedFrames();
    showSaveResult(saveReceivedBytes(recvPipeline->frameCache(), path));
}

void MainWindow::showSaveResult(bool ok)
{
    const QPushButton *anchor = ui->recvClearBtn;
    showToast(ok ? tr("保存成功") : tr("保存失败"), scaled(150),
              anchor->x() + anchor->width() - scaled(150), anchor->y() - scaled(40), ok);
}
