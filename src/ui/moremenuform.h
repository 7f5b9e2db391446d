#pragma once

#include "ui/styledform.h"

class MyHttpHandle;
class QPushButton;

/**
 * The pop-up menu of nine buttons that leads to the secondary functions. Seven of them only ask
 * the owner to open its window; the menu itself starts the version check and opens the About
 * window.
 */
class MoreMenuForm : public StyledForm
{
    Q_OBJECT
public:
    /** Checks for a new version through client, which may be null (then it only says that no
     *  server is set); sizes follow scaleFactor. */
    MoreMenuForm(float scaleFactor, MyHttpHandle *client, QWidget *parent = nullptr);

signals:
    void multiSendClicked();
    void showAutoReplyDialog();
    void feedBackClicked();
    void helpBtnClicked();
    void toolBoxClicked();
    void settingBtnClicked();
    /** A short message for the owner's toast: green when success, red otherwise. */
    void notice(const QString &text, bool success);
    /** The highlight rules button: the owner opens the rules window. */
    void highlightRulesClicked();

private slots:
    void on_aboutBtn_clicked();
    void on_multiSendBtn_clicked();
    void on_pushButton_clicked();
    void on_checkNewVersionBtn_clicked();
    void on_feedBackBtn_clicked();
    void on_helpeBtn_clicked();
    void on_toolBoxBtn_clicked();
    void on_settingBtn_clicked();
    void on_highlightRulesBtn_clicked();

private:
    void placeButtons();

    QPushButton *multiSendBtn = nullptr;
    QPushButton *pushButton = nullptr;
    QPushButton *toolBoxBtn = nullptr;
    QPushButton *settingBtn = nullptr;
    QPushButton *feedBackBtn = nullptr;
    QPushButton *checkNewVersionBtn = nullptr;
    QPushButton *helpeBtn = nullptr;
    QPushButton *aboutBtn = nullptr;
    QPushButton *highlightRulesBtn = nullptr;
    float scaleFactor;
    MyHttpHandle *client;
};
