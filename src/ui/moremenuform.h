#pragma once

#include "ui/styledform.h"

class MultiSendForm;
class QPushButton;

/**
 * The pop-up menu of eight buttons that leads to the secondary functions. Five of them only ask
 * the main window to open its window; the menu itself shows the multi-send window (which it owns
 * and keeps for the whole run), starts the version check and opens the About window.
 *
 * Built by the main window on first use, after globalMainWindow is set: the sizes follow its
 * scale and the signals go to its slots.
 */
class MoreMenuForm : public StyledForm
{
    Q_OBJECT
public:
    explicit MoreMenuForm(QWidget *parent = nullptr);

    /** The multi-send window, a separate top-level window that lives as long as the menu. */
    MultiSendForm *multiSendWindow() const { return multiSendForm; }

signals:
    void showAutoReplyDialog();
    void feedBackClicked();
    void helpBtnClicked();
    void toolBoxClicked();
    void settingBtnClicked();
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
    MultiSendForm *multiSendForm = nullptr;
};
