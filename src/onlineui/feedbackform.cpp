/*
 * Lets the user type a text, submits it through MyHttpHandle and shows the outcome in a label. A
 * click checks the text and the client, raises pendingSubmissions and posts. The client then
 * answers with onSendResult, if the post was accepted, followed by onFeedbackPostFinished, which
 * lowers the count again. The controls are laid out anew on each resize.
 */
#include "onlineui/feedbackform.h"

#include "online/myhttphandle.h"
#include "ui/scalefactor.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

FeedBackForm::FeedBackForm(float scaleFactor, MyHttpHandle *client, QWidget *parent)
    : StyledForm(parent), plainTextEdit(new QPlainTextEdit(this)),
      commitButton(new QPushButton(tr("提交"), this)), sendResultLabel(new QLabel(this)),
      scaleFactor(scaleFactor), client(client)
{
    setObjectName(QStringLiteral("FeedBackForm"));
    setWindowTitle(QStringLiteral("Form"));
    resize(374, 256);
    plainTextEdit->setObjectName(QStringLiteral("plainTextEdit"));
    plainTextEdit->setGeometry(0, 0, 381, 221);
    sendResultLabel->setObjectName(QStringLiteral("sendResultLabel"));
    sendResultLabel->setGeometry(10, 225, 81, 21);
    commitButton->setObjectName(QStringLiteral("commitButton"));
    commitButton->setGeometry(300, 225, 75, 28);
    // Connects the on_<object name>_<signal> slots, so the object names must be set before this
    // call; renaming a control or its slot alone breaks the link without a compile error.
    QMetaObject::connectSlotsByName(this);

    resize(scaled(375), scaled(256));
    if (client) {
        connect(client, &MyHttpHandle::sendPostFeedBackResult, this, &FeedBackForm::onSendResult);
        connect(client, &MyHttpHandle::feedbackPostFinished, this,
                &FeedBackForm::onFeedbackPostFinished);
    }
}

int FeedBackForm::scaled(int designValue) const
{
    return scaledPixels(designValue, scaleFactor);
}

void FeedBackForm::on_commitButton_clicked()
{
    sendResultLabel->clear();
    const QString text = plainTextEdit->toPlainText().trimmed();
    if (text.isEmpty()) {
        sendResultLabel->setText(tr("请输入有效内容"));
        return;
    }
    if (!client || !client->hasBackend()) {
        // Nothing would be sent at all; a silent button would look like a lost report.
        const QString noServer = tr("未配置服务器");
        sendResultLabel->setText(noServer);
        emit notice(noServer, false);
        return;
    }
    // Raised only once a request is sure to be sent. Without a backend no feedbackPostFinished
    // would follow to lower it.
    ++pendingSubmissions;
    client->postFeedback(text);
}

void FeedBackForm::onSendResult(bool ok)
{
    if (!ok || pendingSubmissions == 0)
        return;
    sendResultLabel->setText(tr("提交成功"));
}

void FeedBackForm::onFeedbackPostFinished()
{
    // The signal covers any feedback post of the client, also one not made by this form, so the
    // count is kept from going below zero.
    if (pendingSubmissions > 0)
        --pendingSubmissions;
}

void FeedBackForm::on_plainTextEdit_textChanged()
{
    sendResultLabel->clear();
}

void FeedBackForm::on_plainTextEdit_selectionChanged() {}

void FeedBackForm::on_plainTextEdit_cursorPositionChanged() {}

void FeedBackForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    const int h = height();
    // At a scale that leaves sizes unchanged, a window of 375 by 256 gets an editor of 373 by 221
    // and a label at y = 256 - 28 - 3 = 225.
    plainTextEdit->setFixedSize(w - scaled(2), h - scaled(35));
    plainTextEdit->move(1, 0);
    commitButton->setFixedSize(scaled(75), scaled(28));
    sendResultLabel->setFixedSize(scaled(200), scaled(28));
    sendResultLabel->move(3, h - sendResultLabel->height() - scaled(3));
    // Takes its y from the label, which therefore has to be moved first.
    commitButton->move(w - commitButton->width() - scaled(3), sendResultLabel->y());
}
