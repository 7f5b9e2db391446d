#pragma once

#include "ui/styledform.h"

class MyConfigure;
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
 * a port whose device went away is reopened when it comes back, and the modem lines DTR and RTS
 * (each stored at its click), and a button that sends a break while the port is open. The pop-up
 * can be opened while a port is open; the three lists and OK then rest until it is closed.
 * Beside the buttons, in the room the row leaves there, a button that adds a network connection
 * to the port list.
 */
class MoreSpSettingForm : public StyledForm
{
    Q_OBJECT
public:
    /**
     * Starts its lists from lineSettings, the data bits, stop bits and parity the next open will
     * use; the other boxes from settings, where their clicks are stored. Sizes follow scaleFactor.
     */
    MoreSpSettingForm(float scaleFactor, MyConfigure *settings, const QStringList &lineSettings,
                      QWidget *parent = nullptr);

    /**
     * lineSettingsEditable: the lists and OK can be used (no port is open or waiting to be
     * reopened); portOpen: a break can be sent.
     */
    void setPortState(bool lineSettingsEditable, bool portOpen);

signals:
    void newMoreSpSetting(QString bitNum, QString stopBit, QString parity);
    /** A DTR or RTS box was clicked; both are already stored. */
    void modemLinesChanged(bool dtr, bool rts);
    void breakRequested();
    /** The user asked to add a network connection to the port list. */
    void netPortRequested();

private slots:
    void on_okBtn_clicked();
    void on_cancelBtn_clicked();
    void on_autoReconnectCheckBox_clicked();
    void on_dtrCheckBox_clicked();
    void on_rtsCheckBox_clicked();
    void on_sendBreakBtn_clicked();
    void on_netPortBtn_clicked();

private:
    void placeWidgets();
    void storeModemLines();

    QLabel *bitNumLabel = nullptr;
    QLabel *stopBitLabel = nullptr;
    QLabel *parityLabel = nullptr;
    QComboBox *bitNumComboBox = nullptr;
    QComboBox *stopBitComboBox = nullptr;
    QComboBox *parityComboBox = nullptr;
    QPushButton *cancelBtn = nullptr;
    QPushButton *okBtn = nullptr;
    QCheckBox *autoReconnectCheckBox = nullptr;
    QCheckBox *dtrCheckBox = nullptr;
    QCheckBox *rtsCheckBox = nullptr;
    QPushButton *sendBreakBtn = nullptr;
    QPushButton *netPortBtn = nullptr;
    float scaleFactor;
    MyConfigure *settings;
};
