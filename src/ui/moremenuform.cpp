/*
 * Lays out a menu of eight buttons and turns most clicks into signals for its owner; only About
 * and the version check do their work here. Those buttons reach their slots through their object
 * names. The extra menu starts out empty, and both its button and the right click do nothing for
 * the user until actions have been added to it.
 */
#include "ui/moremenuform.h"

#include "online/myhttphandle.h"
#include "ui/aboutform.h"
#include "ui/scalefactor.h"
#include "ui/widgetfactory.h"

#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

MoreMenuForm::MoreMenuForm(float scaleFactor, MyHttpHandle *client, QWidget *parent)
    : StyledForm(parent), scaleFactor(scaleFactor), client(client)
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
    // Pairs each on_<object name>_clicked slot with the child of that name, so it must run after
    // the buttons are made. Renaming a button or its slot alone still compiles but leaves the
    // button without effect.
    QMetaObject::connectSlotsByName(this);

    moreFunctions = new QMenu(this);
    moreFunctions->setObjectName(QStringLiteral("moreFunctionsMenu"));
    moreFunctionsBtn = make<QToolButton>(this, "moreFunctionsBtn");
    moreFunctionsBtn->setText(QStringLiteral("\u22ef"));
    moreFunctionsBtn->setToolTip(tr("更多功能"));
    moreFunctionsBtn->setAutoRaise(true);
    moreFunctionsBtn->setFocusPolicy(Qt::NoFocus);
    connect(moreFunctionsBtn, &QToolButton::clicked, this,
            [this] { showMoreFunctionsAt(moreFunctionsBtn->geometry().bottomLeft()); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &MoreMenuForm::showMoreFunctionsAt);

    placeButtons();
}

// The form is resized first because the rows are measured from its height and the small button
// from its width.
void MoreMenuForm::placeButtons()
{
    const auto scaled = [this](int designValue) { return scaledPixels(designValue, scaleFactor); };
    resize(scaled(240), scaled(190));
    const QList<QPushButton *> buttons = {multiSendBtn, pushButton,         toolBoxBtn, settingBtn,
                                          feedBackBtn,  checkNewVersionBtn, helpeBtn,   aboutBtn};
    for (QPushButton *button : buttons)
        button->setFixedSize(scaled(91), scaled(31));

    // Two columns of four rows, built upwards from the bottom-left; the left margin is 20
    // unscaled pixels.
    const int h = helpeBtn->height();
    // With the design sizes taken as they are, the step is 31 + 8 = 39 and the bottom row lies at
    // 190 - 31 - 20 = 139, so the rows above it come to 100, 61 and 22.
    const int rowStep = h + scaled(8);
    helpeBtn->move(20, height() - h - scaled(20));
    aboutBtn->move(helpeBtn->x() + helpeBtn->width() + scaled(15), helpeBtn->y());
    const QList<QPair<QPushButton *, QPushButton *>> rowsUpwards = {
        {feedBackBtn, checkNewVersionBtn}, {toolBoxBtn, settingBtn}, {multiSendBtn, pushButton}};
    const QPushButton *below = helpeBtn;
    for (const auto &row : rowsUpwards) {
        row.first->move(helpeBtn->x(), below->y() - rowStep);
        row.second->move(aboutBtn->x(), row.first->y());
        below = row.first;
    }

    // In the right-hand margin beside the top row, clear of every button at any scale.
    const int side = scaled(18);
    moreFunctionsBtn->setFixedSize(side, side);
    // In design sizes the right column ends at 20 + 91 + 15 + 91 = 217 and this button starts at
    // 240 - 18 - 3 = 219.
    moreFunctionsBtn->move(width() - side - scaled(3), scaled(2));
}

void MoreMenuForm::showEvent(QShowEvent *event)
{
    // Decided at each showing, so actions added after construction count from the next time the
    // menu opens.
    moreFunctionsBtn->setVisible(!moreFunctions->actions().isEmpty());
    StyledForm::showEvent(event);
}

// Takes a point in the form's own coordinates, as both the context menu signal and the button
// supply.
void MoreMenuForm::showMoreFunctionsAt(const QPoint &localPos)
{
    if (!moreFunctions->actions().isEmpty())
        moreFunctions->popup(mapToGlobal(localPos));
}

void MoreMenuForm::on_aboutBtn_clicked()
{
    // A new window per click, as a pop-up in the middle of the screen; a dismissed one stays a
    // hidden child of the menu.
    auto *about = new AboutForm(scaleFactor, this);
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (screen) {
        // Uses the size that the AboutForm constructor has already scaled. Without a screen the
        // window keeps its default position.
        about->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, about->size(),
                                               screen->availableGeometry()));
    }
    // Makes the child a window of its own instead of a part of the menu. It must come before
    // show(), since changing the flags hides a widget.
    about->setWindowFlags(Qt::Popup);
    about->show();
    close();
}

// Does not close the menu, unlike About and the version check; that is left to whoever receives
// the signal. The same goes for the other slots that only emit.
void MoreMenuForm::on_multiSendBtn_clicked()
{
    emit multiSendClicked();
}

void MoreMenuForm::on_pushButton_clicked()
{
    emit showAutoReplyDialog();
}

void MoreMenuForm::on_checkNewVersionBtn_clicked()
{
    // A null client counts as having no server. The menu closes either way, and a version answer
    // does not come back through this class.
    if (client && client->hasBackend())
        client->checkVersion();
    else
        // Without a server no answer can ever come; a silent button would look broken.
        emit notice(tr("未配置服务器"), false);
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
