#pragma once

#include "ui/styledform.h"

class MyHttpHandle;
class QMenu;
class QPushButton;
class QToolButton;

/**
 * The pop-up menu of eight buttons that leads to the secondary functions. Six of them only ask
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

    /**
     * The functions that came after the eight buttons (file transfer, scripts, highlight rules):
     * the owner adds its actions here. They are reached from a small button in the menu's
     * top-right margin and from the menu's right-click menu, so the eight buttons and the menu's
     * size stay where users know them. The button shows only while the list has an entry.
     */
    QMenu *moreFunctionsMenu() const { return moreFunctions; }

signals:
    void multiSendClicked();
    void showAutoReplyDialog();
    void feedBackClicked();
    void helpBtnClicked();
    void toolBoxClicked();
    void settingBtnClicked();
    /** A short message for the owner's toast: green when success, red otherwise. */
    void notice(const QString &text, bool success);

private slots:
    void on_aboutBtn_clicked();
    void on_multiSendBtn_clicked();
    void on_pushButton_clicked();
    void on_checkNewVersionBtn_clicked();
    void on_feedBackBtn_clicked();
    void on_helpeBtn_clicked();
    void on_toolBoxBtn_clicked();
    void on_settingBtn_clicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void placeButtons();
    void showMoreFunctionsAt(const QPoint &localPos);

    QPushButton *multiSendBtn = nullptr;
    QPushButton *pushButton = nullptr;
    QPushButton *toolBoxBtn = nullptr;
    QPushButton *settingBtn = nullptr;
    QPushButton *feedBackBtn = nullptr;
    QPushButton *checkNewVersionBtn = nullptr;
    QPushButton *helpeBtn = nullptr;
    QPushButton *aboutBtn = nullptr;
    QToolButton *moreFunctionsBtn = nullptr;
    QMenu *moreFunctions = nullptr;
    float scaleFactor;
    MyHttpHandle *client;
};
