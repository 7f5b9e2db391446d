#pragma once

#include "ui/styledform.h"

class MyHttpHandle;
class QLabel;
class QPlainTextEdit;
class QPushButton;

/**
 * The window in which a user writes a fault report or a suggestion and submits it to the backend
 * through globalHttpHandle. It shows "提交成功" only when the backend accepts a submission made
 * here.
 */
class FeedBackForm : public StyledForm
{
    Q_OBJECT
public:
    /** Submits through client, which may be null (then nothing can be sent); sizes follow
     *  scaleFactor. */
    FeedBackForm(float scaleFactor, MyHttpHandle *client, QWidget *parent = nullptr);

signals:
    /** A short message for the owner's toast: green when success, red otherwise. */
    void notice(const QString &text, bool success);

public slots:
    void onSendResult(bool ok);

private slots:
    void on_commitButton_clicked();
    void on_plainTextEdit_textChanged();
    void on_plainTextEdit_selectionChanged();
    void on_plainTextEdit_cursorPositionChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int scaled(int designValue) const;
    void onFeedbackPostFinished();

    QPlainTextEdit *plainTextEdit;
    QPushButton *commitButton;
    QLabel *sendResultLabel;
    // The client reports every accepted post, statistics posts too; only an answer awaited by a
    // submission from this form may read as its success. Counted, since the user may submit
    // again before the first answer; each answer or failure of such a post settles one.
    int pendingSubmissions = 0;
    float scaleFactor;
    MyHttpHandle *client;
};
