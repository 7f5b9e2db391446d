// The send box's right-click menu (sending a file, the check appended to hex sends) and its keys.

#include "mainwindow/mainwindow.h"

#include "base/globals.h"
#include "config/myconfigure.h"
#include "mainwindow/mainwindowui.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>

void MainWindow::setUpSendBox()
{
    QPlainTextEdit *box = ui->sendPlainTextEdit;
    box->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(box, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { showSendBoxMenu(pos); });

    // Enter alone keeps making a new line in the text; with Ctrl it sends, as the button does.
    for (const char *keys : {"Ctrl+Return", "Ctrl+Enter"}) {
        auto *shortcut = new QShortcut(QKeySequence(QLatin1String(keys)), box);
        shortcut->setContext(Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, ui->sendBtn, &QPushButton::click);
    }
    ui->sendBtn->setToolTip(tr("发送（Ctrl+Enter）"));
}

void MainWindow::showSendBoxMenu(const QPoint &pos)
{
    QPlainTextEdit *box = ui->sendPlainTextEdit;
    QMenu *menu = box->createStandardContextMenu();
    menu->setObjectName(QStringLiteral("sendBoxMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSeparator();
    QAction *sendFileAction = menu->addAction(tr("发送文件…"));
    connect(sendFileAction, &QAction::triggered, this, &MainWindow::chooseAndSendFile);
    menu->addAction(transferAction);

    QMenu *checkMenu = menu->addMenu(tr("发送时追加校验"));
    auto *choices = new QActionGroup(checkMenu);
    const std::pair<AppendCheck, QString> offered[] = {
        {AppendCheck::None, tr("无")},
        {AppendCheck::Sum8, tr("累加和(1字节)")},
        {AppendCheck::Crc16Modbus, QStringLiteral("CRC-16/MODBUS")},
    };
    for (const auto &[check, text] : offered) {
        QAction *action = checkMenu->addAction(text);
        action->setCheckable(true);
        action->setChecked(appendCheck == check);
        choices->addAction(action);
        connect(action, &QAction::triggered, this,
                [this, check = check] { setAppendCheck(check); });
    }
    // The position comes in the coordinates of the text's viewport, not of the box.
    menu->popup(box->viewport()->mapToGlobal(pos));
}

void MainWindow::setAppendCheck(AppendCheck check)
{
    appendCheck = check;
    globalConfigure->appendCheck = check;
    globalConfigure->saveCheckOptConfig();
}
