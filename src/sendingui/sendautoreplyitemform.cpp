/*
 * Lays out one auto-reply rule and shows its input errors in red beside the field concerned. Each
 * handler judges its own field, sets or clears the matching label and then usually emits
 * sendItemChanged, on which the dialog checks all its rules together. The labels are only hints:
 * they block nothing here, and the dialog decides at its close from the values that rule() reads
 * out of the widgets. Removal is likewise only requested, since the dialog owns the column and the
 * list of rules.
 */
#include "sendingui/sendautoreplyitemform.h"

#include "sending/hexconvert.h"
#include "ui/dialogseam.h"
#include "ui/scalefactor.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {
// Translated where they are shown: these are made before any translation is installed.
const char *const emptyConditionText =
    QT_TRANSLATE_NOOP("SendAutoReplyItemForm", "判断条件不能为空");
const char *const invalidHexText =
    QT_TRANSLATE_NOOP("SendAutoReplyItemForm", "输入内容不是有效的16进制数据");

// Sets the object name and returns the same pointer with its type, so an object can be created,
// named and assigned in one expression. It serves layouts as well as widgets. For the widgets with
// handlers the name is functional, as the slots are connected by it.
template<typename T>
T *named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}
} // namespace

SendAutoReplyItemForm::SendAutoReplyItemForm(QWidget *parent, uint32_t index,
                                             const AutoReplyCfg *cfg, float scaleFactor)
    : StyledForm(parent)
{
    // The dialog places the widget in its column; the widget itself has no use for its position.
    Q_UNUSED(index)
    const auto scaled = [scaleFactor](int designValue) {
        return scaledPixels(designValue, scaleFactor);
    };
    setObjectName(QStringLiteral("SendAutoReplyItemForm"));
    resize(scaled(322), scaled(168));
    auto *column = named(new QVBoxLayout(this), "verticalLayout_2");

    // Created without a parent; addLayout hands it to the column further down. The other two rows
    // are built the same way.
    auto *top = named(new QHBoxLayout, "horizontalLayout");
    autoReplyEnableCheckBox =
        named(new QCheckBox(QStringLiteral("Enable"), this), "autoReplyEnableCheckBox");
    top->addWidget(autoReplyEnableCheckBox);
    // The expanding spacer takes up the free width and so pushes Remove to the right edge.
    top->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    removeItemBtnInAutoReply =
        named(new QPushButton(QStringLiteral("Remove"), this), "removeItemBtnInAutoReply");
    removeItemBtnInAutoReply->setFixedSize(scaled(75), scaled(27));
    top->addWidget(removeItemBtnInAutoReply);
    column->addLayout(top);

    auto *ifRow = named(new QHBoxLayout, "horizontalLayout_3");
    autoReplyIfLabel = named(new QLabel(tr("如果收到的字符串包含："), this), "autoReplyIfLabel");
    ifRow->addWidget(autoReplyIfLabel);
    // Stays empty until a handler or the dialog finds the condition empty.
    includeStrErrorInfo = named(new QLabel(this), "includeStrErrorInfo");
    includeStrErrorInfo->setStyleSheet(QStringLiteral("color:red"));
    ifRow->addWidget(includeStrErrorInfo);
    column->addLayout(ifRow);

    autoReplyRecvLineEdit = named(new QLineEdit(this), "autoReplyRecvLineEdit");
    autoReplyRecvLineEdit->setFixedHeight(scaled(23));
    column->addWidget(autoReplyRecvLineEdit);

    auto *thenRow = named(new QHBoxLayout, "horizontalLayout_2");
    autoReplyThenLabel = named(new QLabel(tr("那么发送以下数据:"), this), "autoReplyThenLabel");
    thenRow->addWidget(autoReplyThenLabel);
    autoReplyHexCheckBox =
        named(new QCheckBox(QStringLiteral("Hex"), this), "autoReplyHexCheckBox");
    thenRow->addWidget(autoReplyHexCheckBox);
    // Reserved for the reply's hex error; the condition has its own label, so both errors can show
    // at once.
    errorInfoLabel = named(new QLabel(this), "errorInfoLabel");
    errorInfoLabel->setStyleSheet(QStringLiteral("color:red"));
    thenRow->addWidget(errorInfoLabel);
    thenRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    column->addLayout(thenRow);

    autoReplySendLineEdit = named(new QLineEdit(this), "autoReplySendLineEdit");
    autoReplySendLineEdit->setFixedHeight(scaled(23));
    column->addWidget(autoReplySendLineEdit);

    // A null cfg gives the default rule, so the four lines below need no separate case for a blank
    // widget.
    const AutoReplyCfg start = cfg ? *cfg : AutoReplyCfg();
    autoReplyEnableCheckBox->setChecked(start.enable);
    autoReplyHexCheckBox->setChecked(start.hexSend);
    autoReplyRecvLineEdit->setText(start.includeStr);
    autoReplySendLineEdit->setText(start.sendStr);
    // Connects the on_<object name>_<signal> slots, so it must follow the naming of the children.
    // Filling the widgets above triggers none of them, and a stored rule with an error therefore
    // shows no red text until it is touched or the dialog checks it.
    QMetaObject::connectSlotsByName(this);
}

bool SendAutoReplyItemForm::isEnableChecked() const
{
    return autoReplyEnableCheckBox->isChecked();
}

bool SendAutoReplyItemForm::isHexChecked() const
{
    return autoReplyHexCheckBox->isChecked();
}

QString SendAutoReplyItemForm::includeText() const
{
    return autoReplyRecvLineEdit->text();
}

QString SendAutoReplyItemForm::sendText() const
{
    return autoReplySendLineEdit->text();
}

// Reads the widgets at the moment of the call, so text still being typed counts too, even before
// editingFinished has fired.
AutoReplyCfg SendAutoReplyItemForm::rule() const
{
    AutoReplyCfg r;
    r.enable = isEnableChecked();
    r.includeStr = includeText();
    r.sendStr = sendText();
    r.hexSend = isHexChecked();
    return r;
}

void SendAutoReplyItemForm::showEmptyConditionInfo()
{
    // Set whatever the Enable box says; the caller has already decided that the rule is at fault.
    // The text stays until the Enable or the condition handler clears it.
    includeStrErrorInfo->setText(tr(emptyConditionText));
}

void SendAutoReplyItemForm::on_autoReplyEnableCheckBox_clicked()
{
    // Here an empty condition counts only while the rule is enabled: unticking Enable clears the
    // text although the condition is still empty.
    if (isEnableChecked() && includeText().isEmpty())
        includeStrErrorInfo->setText(tr(emptyConditionText));
    else
        includeStrErrorInfo->clear();
    emit sendItemChanged();
}

void SendAutoReplyItemForm::on_autoReplyRecvLineEdit_editingFinished()
{
    // An empty condition would match every frame, so it is flagged even on a disabled rule.
    if (includeText().isEmpty())
        includeStrErrorInfo->setText(tr(emptyConditionText));
    else
        includeStrErrorInfo->clear();
    // Sent with or without an error, because the dialog may have to mark a different rule.
    emit sendItemChanged();
}

void SendAutoReplyItemForm::on_autoReplyHexCheckBox_clicked()
{
    // Ticking Hex before any reply is typed is not a mistake yet.
    if (isHexChecked() && sendText().isEmpty())
        return;
    // Unticking Hex always reaches the clearing branch, since a reply sent as text has no format
    // to break. Ticking it over a typed reply checks that reply straight away, without a warning
    // box.
    if (isHexChecked() && !isHexValid(sendText()))
        errorInfoLabel->setText(tr(invalidHexText));
    else
        errorInfoLabel->clear();
    emit sendItemChanged();
}

void SendAutoReplyItemForm::on_autoReplySendLineEdit_editingFinished()
{
    // The warning box takes the focus from the line, and losing the focus finishes the editing
    // once more; without this guard every rejected reply would stack a second warning box.
    if (warningShown)
        return;
    if (isHexChecked() && !isHexValid(sendText())) {
        // Must be set before the box opens, because the repeated editingFinished arrives while the
        // warning call is still running. It is reset right afterwards, so the next rejected edit
        // warns again.
        warningShown = true;
        DialogSeam::warning(this, QStringLiteral("Application Name"),
                            QStringLiteral("A warning message."));
        warningShown = false;
        errorInfoLabel->setText(tr(invalidHexText));
    } else {
        errorInfoLabel->clear();
    }
    // The repeated call returns at the guard, so one finished edit gives one signal even when the
    // box was shown.
    emit sendItemChanged();
}

void SendAutoReplyItemForm::on_removeItemBtnInAutoReply_clicked()
{
    // The widget does not delete itself: the dialog takes it out of the column and the list, hides
    // it and defers the deletion until this handler has returned.
    emit removeItem(this);
}
