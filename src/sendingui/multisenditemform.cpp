/*
 * Runs one send row: it keeps a record of the text and Hex flag, checks hex input, and on Send
 * emits the bytes with the text to show. The edit slots keep the record current between sends,
 * because the owning window reads it when it closes. The port state and the check mode are asked
 * through callbacks at the click, so the row holds no copy of either. Every refusal goes through
 * showMessage and ends without a signal.
 */
#include "sendingui/multisenditemform.h"

#include "base/verboselog.h"
#include "sending/hexconvert.h"
#include "ui/popupmessageboxform.h"
#include "ui/scalefactor.h"

#include <QCheckBox>
#include <QCursor>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

MultiSendItemForm::MultiSendItemForm(QWidget *parent, const MultiSendCfg *cfg, float scaleFactor,
                                     MultiSendState state)
    : QWidget(parent), scaleFactor(scaleFactor), state(std::move(state))
{
    const auto scaled = [scaleFactor](int designValue) {
        return scaledPixels(designValue, scaleFactor);
    };
    setObjectName(QStringLiteral("MultiSendItemForm"));
    setMinimumHeight(51);
    setMaximumHeight(51);
    resize(scaled(312), 51);
    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));

    multiSeqLabel = new QLabel(this);
    multiSeqLabel->setObjectName(QStringLiteral("multiSeqLabel"));
    multiSeqLabel->setFixedSize(scaled(25), scaled(25));
    multiSeqLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(multiSeqLabel);

    multiLineEdit = new QLineEdit(this);
    multiLineEdit->setObjectName(QStringLiteral("multiLineEdit"));
    multiLineEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    multiLineEdit->setFixedHeight(scaled(25));
    layout->addWidget(multiLineEdit);

    multiHexCheckBox = new QCheckBox(this);
    multiHexCheckBox->setObjectName(QStringLiteral("multiHexCheckBox"));
    layout->addWidget(multiHexCheckBox);

    multiSendBtn = new QPushButton(QStringLiteral("Send"), this);
    multiSendBtn->setObjectName(QStringLiteral("multiSendBtn"));
    multiSendBtn->setFixedSize(scaled(75), scaled(28));
    layout->addWidget(multiSendBtn);

    // The parameter hides the member of the same name, hence this->cfg. With a null pointer the
    // member keeps its default value, which fills the widgets below.
    if (cfg)
        this->cfg = *cfg;
    multiLineEdit->setText(this->cfg.str);
    multiHexCheckBox->setChecked(this->cfg.hex);
    popUp = new PopUpMessageBoxForm(this, QString());
    // Qt pairs the on_<object name>_<signal> slots with children by object name. The children must
    // exist and be named before this call, and renaming one without its slot silently cuts the
    // connection. As it comes after the initial fill, that fill runs no slot.
    QMetaObject::connectSlotsByName(this);
}

void MultiSendItemForm::setSeqNumber(int number)
{
    multiSeqLabel->setText(QString::number(number));
}

void MultiSendItemForm::showMessage(const QString &text)
{
    // Before the first Send click there is no pointer position to go by; the centre of the Send
    // button stands in for it, so the message still appears over this row.
    const QPointF at = clickRecorded
                           ? clickPos
                           : QPointF(multiSendBtn->mapToGlobal(multiSendBtn->rect().center()));
    const float s = scaleFactor;
    // The pop-up's corner goes 275 design units left of the point and 30 above it. At scale 1 a
    // click at (600, 400) puts it at (325, 370).
    popUp->move(int(float(at.x()) - 275 * s), int(float(at.y()) - 30 * s));
    popUp->setMessage(text);
    popUp->show();
}

bool MultiSendItemForm::validate()
{
    // The record is updated before the check, so a rejected hex text is still what entry() returns
    // and what the window stores.
    cfg.str = multiLineEdit->text();
    cfg.hex = multiHexCheckBox->isChecked();
    if (cfg.hex && !isHexValid(cfg.str)) {
        showMessage(tr("输入内容不是有效的16进制数据"));
        return false;
    }
    return true;
}

void MultiSendItemForm::on_multiLineEdit_textEdited(QString text)
{
    // Follows each keystroke, so closing the window in the middle of an edit still stores the
    // latest text. Qt sends textEdited for user edits only, not for setText.
    cfg.str = text;
}

void MultiSendItemForm::on_multiLineEdit_editingFinished()
{
    // An emptied line raises no complaint; the record already holds the empty text from
    // textEdited.
    if (multiLineEdit->text().isEmpty())
        return;
    verboseDebug("multi item send item finish");
    validate();
}

void MultiSendItemForm::on_multiHexCheckBox_clicked()
{
    // The Hex box only changes how the text is read; the text itself is never rewritten.
    if (!multiLineEdit->text().isEmpty())
        validate();
}

void MultiSendItemForm::on_multiSendBtn_clicked()
{
    // Taken before the checks, so every refusal below appears by this click. Later messages from
    // editing reuse the same position.
    const QPoint pointer = QCursor::pos();
    clickPos = QPointF(pointer);
    clickRecorded = true;
    if (!state.portOpen()) {
        showMessage(tr("串口未打开"));
        return;
    }
    const QString text = multiLineEdit->text();
    if (text.isEmpty()) {
        showMessage(tr("输入框内容不能为空"));
        return;
    }
    // This also refreshes cfg.hex, which the branch below relies on.
    if (!validate())
        return;
    // Text rows go out as plain UTF-8, with no check appended.
    if (!cfg.hex) {
        emit sendMultiData(text.toUtf8(), text);
        return;
    }
    QByteArray bytes = hexToBytes(text);
    QString shown = text;
    appendCheckToHexSend(bytes, shown, state.appendCheckMode());
    emit sendMultiData(bytes, shown);
}
