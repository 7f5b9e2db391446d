#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

/**
 * The pop-up for the less common line settings (data bits, stop bits, parity). OK hands the
 * three texts to the main window for its next open; Cancel and clicking elsewhere only close.
 * The lists keep the user's last choice between showings.
 *
 * Below the buttons, a row of settings that take effect at once, outside OK and Cancel: whether
 * a port whose device went away is reopened when it comes back (stored at each click).
 */
class MoreSpSettingForm : public QWidget
{
    Q_OBJECT
public:
    /** Starts its lists from the main window's current line settings. */
    explicit MoreSpSettingForm(QWidget *parent = nullptr);

signals:
    void newMoreSpSetting(QString bitNum, QString stopBit, QString parity);

private slots:
    void on_okBtn_clicked();
    void on_cancelBtn_clicked();
    void on_autoReconnectCheckBox_clicked();

protected:
    // A plain QWidget subclass draws its style-sheet background only through PE_Widget.
    void paintEvent(QPaintEvent *event) override;

private:
    void placeWidgets();

    QLabel *bitNumLabel = nullptr;
    QLabel *stopBitLabel = nullptr;
    QLabel *parityLabel = nullptr;
    QComboBox *bitNumComboBox = nullptr;
    QComboBox *stopBitComboBox = nullptr;
    QComboBox *parityComboBox = nullptr;
    QPushButton *cancelBtn = nullptr;
    QPushButton *okBtn = nullptr;
    QCheckBox *autoReconnectCheckBox = nullptr;
};
