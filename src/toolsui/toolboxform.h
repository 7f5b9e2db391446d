#pragma once

#include "tools/checksum.h"
#include "ui/styledform.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QStyledItemDelegate;

/**
 * The checksum tool box: sum (1 to 4 bytes), exclusive or (1 byte) or one of the common CRCs of
 * hexadecimal input, recomputed on every keystroke and every change of mode, byte count or CRC.
 * For CRC-16/MODBUS it also shows the two bytes in the order they follow the data on the wire.
 * Created once by the main window and afterwards only shown and hidden, so its input survives
 * between showings.
 */
class ToolBoxForm : public StyledForm
{
    Q_OBJECT
public:
    /** Sizes follow scaleFactor. */
    explicit ToolBoxForm(float scaleFactor, QWidget *parent = nullptr);

private slots:
    void on_calContentPlainTextEdit_textChanged();
    void on_sumRadioButton_clicked();
    void on_xorRadioButton_clicked();
    void on_crcRadioButton_clicked();
    void on_crcKindComboBox_currentIndexChanged(int index);
    void on_checkBitNumComboBox_currentIndexChanged(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fillByteCounts(const QStringList &counts);
    void showCrcChoice(bool crc);
    void recompute();
    int scaled(int designValue) const;

    QRadioButton *sumRadioButton = nullptr;
    QRadioButton *xorRadioButton = nullptr;
    QLabel *checkBitNumLabel = nullptr;
    QComboBox *checkBitNumComboBox = nullptr;
    QLabel *inputHintLabel = nullptr;
    QLabel *errorLabel = nullptr;
    QPlainTextEdit *calContentPlainTextEdit = nullptr;
    QLabel *resultLabel = nullptr;
    QLabel *checkResult = nullptr;
    QRadioButton *crcRadioButton = nullptr;
    QLabel *crcKindLabel = nullptr;
    QComboBox *crcKindComboBox = nullptr;
    QLabel *crcWireBytesLabel = nullptr;
    QStyledItemDelegate *itemDelegate = nullptr;

    ChecksumMode mode = ChecksumMode::Sum;
    bool crcMode = false; // the CRC chosen in crcKindComboBox instead of mode
    float scaleFactor;
};
