#pragma once

#include "ui/styledform.h"

#include <cstdint>

class MyConfigure;

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

/**
 * The settings window for the frame-split interval: the gap in milliseconds after which the
 * serial worker starts a new frame. An applied value reaches a running worker at once and is
 * stored for later opens and later runs.
 */
class SettingForm : public StyledForm
{
    Q_OBJECT
public:
    /** Shows the interval stored in settings; sizes follow scaleFactor. */
    SettingForm(float scaleFactor, MyConfigure *settings, QWidget *parent = nullptr);

signals:
    /** The accepted interval, 5 to 100 ms. */
    void newAutoFrameSplitterInterval(uint32_t interval);
    /** "解析ANSI颜色" was switched; the setting is already saved. */
    void ansiColorChanged(bool on);

private slots:
    void on_autoSplitterSettingBtn_clicked();
    void on_autoSplitterSettingLineEdit_textChanged(const QString &text);
    void on_ansiColorCheckBox_clicked(bool checked);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int scaled(int designValue) const;

    QLabel *autoSpliterSettingLabel = nullptr;
    QLineEdit *autoSplitterSettingLineEdit = nullptr;
    QLabel *autoSplitterSettingUnitLabel = nullptr;
    QPushButton *autoSplitterSettingBtn = nullptr;
    QLabel *splitterNoticeLabel = nullptr;
    QCheckBox *ansiColorCheckBox = nullptr;
    float scaleFactor;
    MyConfigure *settings;
};
