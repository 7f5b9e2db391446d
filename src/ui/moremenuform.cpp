#include "ui/moremenuform.h"

#include "app/globals.h"
#include "app/verboselog.h"
#include "mainwindow/mainwindow.h"
#include "online/myhttphandle.h"
#include "sending/multisendform.h"
#include "ui/aboutform.h"
#include "ui/widgetfactory.h"

#include <QDebug>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

MoreMenuForm::MoreMenuForm(QWidget *parent) : StyledForm(parent)
{
    setObjectName(QStringLiteral("MoreMenuForm"));
    setWindowTitle(QStringLiteral("Form"));
    resize(246, 195);
    multiSendBtn = makeButton(this, "multiSendBtn", tr("多窗口发送"));
    pushButton = makeButton(this, "pushButton", tr("自动回复设置"));
    toolBoxBtn = makeButton(this, "toolBoxBtn", tr("工具箱"));
    settingBtn = makeButton(this, "settingBtn", tr("设置"));
    feedBackBtn = makeButton(this, "feedBackBtn", tr("Bug反馈"));
    checkNewVersionBtn = makeButton(this, "checkNewVersionBtn", tr("检查新版本"));
    helpeBtn = makeButton(this, "helpeBtn", tr("帮助文档"));
    aboutBtn = makeButton(this, "aboutBtn", QStringLiteral("About"));
    highlightRulesBtn = makeButton(this, "highlightRulesBtn", tr("高亮规则"));
    // Before the multi-send window exists: each of its rows has a Send button that is also named
    // multiSendBtn, so only now does that name mean the menu's own button alone.
    QMetaObject::connectSlotsByName(this);

    placeButtons();

    multiSendForm = new MultiSendForm(this);
    multiSendForm->setWindowFlags(Qt::Window);

    connect(this, &MoreMenuForm::showAutoReplyDialog, globalMainWindow,
            &MainWindow::on_showAutoReplyDialog);
    connect(this, &MoreMenuForm::feedBackClicked, globalMainWindow, &MainWindow::on_feedBackClick);
    connect(this, &MoreMenuForm::helpBtnClicked, globalMainWindow, &MainWindow::on_helpBtnClick);
    connect(this, &MoreMenuForm::toolBoxClicked, globalMainWindow, &MainWindow::on_toolBoxClick);
    connect(this, &MoreMenuForm::settingBtnClicked, globalMainWindow,
            &MainWindow::on_settingBtnClick);
    connect(this, &MoreMenuForm::highlightRulesClicked, globalMainWindow,
            &MainWindow::showHighlightRulesWindow);
}

void MoreMenuForm::placeButtons()
{
    const MainWindow *w = globalMainWindow;
    const QList<QPushButton *> buttons = {multiSendBtn, pushButton,  toolBoxBtn,
                                          settingBtn,   feedBackBtn, checkNewVersionBtn,
                                          helpeBtn,     aboutBtn,    highlightRulesBtn};
    for (QPushButton *button : buttons)
        button->setFixedSize(w->scaled(91), w->scaled(31));

    // Two columns of four rows, built upwards from the bottom-left; the left margin is 20
    // unscaled pixels. The highlight rules button has a row of its own below them, so the menu
    // is one row taller and the eight stand where they always did.
    const int h = helpeBtn->height();
    const int rowStep = h + w->scaled(8);
    resize(w->scaled(240), w->scaled(190) + rowStep);
    helpeBtn->move(20, height() - rowStep - h - w->scaled(20));
    highlightRulesBtn->move(helpeBtn->x(), helpeBtn->y() + rowStep);
    aboutBtn->move(helpeBtn->x() + helpeBtn->width() + w->scaled(15), helpeBtn->y());
    const QList<QPair<QPushButton *, QPushButton *>> rowsUpwards = {
        {feedBackBtn, checkNewVersionBtn}, {toolBoxBtn, settingBtn}, {multiSendBtn, pushButton}};
    const QPushButton *below = helpeBtn;
    for (const auto &row : rowsUpwards) {
        row.first->move(helpeBtn->x(), below->y() - rowStep);
        row.second->move(aboutBtn->x(), row.first->y());
        below = row.first;
    }
}

void MoreMenuForm::on_aboutBtn_clicked()
{
    // A new window per click, as a pop-up in the middle of the screen; a dismissed one stays a
    // hidden child of the menu.
    auto *about = new AboutForm(this);
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (screen) {
        about->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, about->size(),
                                               screen->availableGeometry()));
    }
    about->setWindowFlags(Qt::Popup);
    about->show();
    close();
}

void MoreMenuForm::on_multiSendBtn_clicked()
{
    verboseDebug("main window x %d,y %d,w %d,h %d", globalMainWindow->x(), globalMainWindow->y(),
                 globalMainWindow->width(), globalMainWindow->height());
    multiSendForm->show();
}

void MoreMenuForm::on_pushButton_clicked()
{
    emit showAutoReplyDialog();
}

void MoreMenuForm::on_checkNewVersionBtn_clicked()
{
    if (globalHttpHandle && globalHttpHandle->hasBackend())
        globalHttpHandle->checkVersion();
    else if (globalMainWindow)
        // Without a server no answer can ever come; a silent button would look broken.
        globalMainWindow->showNotice(tr("未配置服务器"), false);
    close();
}

void MoreMenuForm::on_feedBackBtn_clicked()
{
    emit feedBackClicked();
}

void MoreMenuForm::on_helpeBtn_clicked()
{
    emit helpBtnClicked();
}

void MoreMenuForm::on_toolBoxBtn_clicked()
{
    emit toolBoxClicked();
}

void MoreMenuForm::on_settingBtn_clicked()
{
    emit settingBtnClicked();
}

void MoreMenuForm::on_highlightRulesBtn_clicked()
{
    emit highlightRulesClicked();
}
