/*
 * Shows a window that computes a checksum or CRC of bytes typed as hex, anew on every change. The
 * slots for the radio buttons, the two drop-down lists and the text all end in recompute(), which
 * reads the widgets together with mode and crcMode. A slot that changes the mode must therefore
 * set both before it refills the byte counts, because the refill itself triggers recompute().
 * resizeEvent() places the widgets by hand, without a Qt layout.
 */
#include "toolsui/toolboxform.h"

#include "sending/hexconvert.h"
#include "tools/crc.h"
#include "ui/scalefactor.h"
#include "ui/widgetfactory.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStyledItemDelegate>

ToolBoxForm::ToolBoxForm(float scaleFactor, QWidget *parent)
    : StyledForm(parent), scaleFactor(scaleFactor)
{
    setObjectName(QStringLiteral("ToolBoxForm"));
    // The radio buttons share this window as parent, so Qt's auto-exclusive grouping joins them.
    sumRadioButton = makeText<QRadioButton>(this, "sumRadioButton", tr("累加和"));
    xorRadioButton = makeText<QRadioButton>(this, "xorRadioButton", tr("异或(XOR)"));
    checkBitNumLabel = makeText<QLabel>(this, "checkBitNumLabel", tr("校验和字节数 :"));
    checkBitNumComboBox = make<QComboBox>(this, "checkBitNumComboBox");
    inputHintLabel = makeText<QLabel>(this, "inputHintLabel", tr("请输入要计算的数据(Hex格式) :"));
    errorLabel = make<QLabel>(this, "errorLabel");
    calContentPlainTextEdit = make<QPlainTextEdit>(this, "calContentPlainTextEdit");
    resultLabel = makeText<QLabel>(this, "resultLabel", tr("计算结果为："));
    checkResult = make<QLabel>(this, "checkResult");
    crcRadioButton = makeText<QRadioButton>(this, "crcRadioButton", QStringLiteral("CRC"));
    crcKindLabel = makeText<QLabel>(this, "crcKindLabel", tr("校验算法 :"));
    crcKindComboBox = make<QComboBox>(this, "crcKindComboBox");
    // Added in the order of ALL_CRC_KINDS, where each position equals the enum value, because
    // recompute() casts the selected index back to a CrcKind.
    for (const CrcKind kind : ALL_CRC_KINDS)
        crcKindComboBox->addItem(crcName(kind));
    crcWireBytesLabel = make<QLabel>(this, "crcWireBytesLabel");
    showCrcChoice(false);

    resize(scaled(380), scaled(270));
    // setChecked() does not emit clicked(), so the sum slot does not run here and mode keeps its
    // initial value.
    sumRadioButton->setChecked(true);
    // The style sheet's drop-down item rules reach the list only through a styled delegate.
    itemDelegate = new QStyledItemDelegate(this);
    checkBitNumComboBox->setItemDelegate(itemDelegate);
    crcKindComboBox->setItemDelegate(itemDelegate);

    // Matches slots named on_<object name>_<signal> to existing children, so the widgets must be
    // created first, and renaming a widget or its slot alone breaks the connection.
    QMetaObject::connectSlotsByName(this);
    // Filled only once the slots are connected: selecting the first count recomputes, so the
    // window opens with the result of the empty input instead of a blank one.
    fillByteCounts({"1", "2", "3", "4"});
}

int ToolBoxForm::scaled(int designValue) const
{
    return scaledPixels(designValue, scaleFactor);
}

// Clearing a filled box moves its index to -1 and adding items selects the first, so recompute()
// can run twice: in sum mode first with no byte count, which gives an empty result, then with
// index 0. An earlier choice, such as 3 bytes, is not kept.
void ToolBoxForm::fillByteCounts(const QStringList &counts)
{
    checkBitNumComboBox->clear();
    checkBitNumComboBox->addItems(counts);
}

void ToolBoxForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    // Sizes come before positions, since the moves below read the widths and heights set here.
    sumRadioButton->setFixedSize(scaled(100), scaled(28));
    xorRadioButton->setFixedSize(scaled(100), scaled(28));
    checkBitNumLabel->setFixedSize(scaled(90), scaled(28));
    checkBitNumComboBox->setFixedSize(scaled(80), scaled(28));
    inputHintLabel->setFixedSize(scaled(200), scaled(28));
    errorLabel->setFixedSize(scaled(160), scaled(28));
    calContentPlainTextEdit->setFixedSize(w - scaled(20), scaled(110));
    resultLabel->setFixedSize(scaled(80), scaled(28));
    checkResult->setFixedSize(scaled(80), scaled(28));

    // Each position builds on those set before it.
    sumRadioButton->move(scaled(10), scaled(10));
    xorRadioButton->move(sumRadioButton->x() + sumRadioButton->width() + scaled(10),
                         sumRadioButton->y());
    checkBitNumLabel->move(sumRadioButton->x() + scaled(3),
                           sumRadioButton->y() + sumRadioButton->height() + scaled(5));
    checkBitNumComboBox->move(checkBitNumLabel->x() + checkBitNumLabel->width() + scaled(5),
                              checkBitNumLabel->y());
    inputHintLabel->move(checkBitNumLabel->x(),
                         checkBitNumLabel->y() + checkBitNumLabel->height() + scaled(13));
    errorLabel->move(w - scaled(10) - errorLabel->width(), inputHintLabel->y());
    // Only the text field's width and the error label's position follow the window's width; the
    // rest depends on the scale factor alone.
    calContentPlainTextEdit->move(scaled(10),
                                  inputHintLabel->y() + inputHintLabel->height() + scaled(5));
    // In design values the rows start at 10, 43, 84, 117 and 232, so this last one ends at 260,
    // within the 270 that the constructor asks for.
    resultLabel->move(calContentPlainTextEdit->x(),
                      calContentPlainTextEdit->y() + calContentPlainTextEdit->height() + scaled(5));
    checkResult->move(resultLabel->x() + resultLabel->width() + scaled(5), resultLabel->y());

    // The CRC choices take the place of the byte count, which they replace in that mode.
    crcRadioButton->setFixedSize(scaled(100), scaled(28));
    crcRadioButton->move(xorRadioButton->x() + xorRadioButton->width() + scaled(10),
                         xorRadioButton->y());
    crcKindLabel->setFixedSize(checkBitNumLabel->size());
    // Copies the byte count label's place, so it has to come after that label has been moved.
    crcKindLabel->move(checkBitNumLabel->pos());
    crcKindComboBox->setFixedSize(scaled(170), scaled(28));
    crcKindComboBox->move(checkBitNumComboBox->pos());
    crcWireBytesLabel->setFixedSize(scaled(180), scaled(28));
    crcWireBytesLabel->move(checkResult->x() + checkResult->width() + scaled(5), checkResult->y());
}

void ToolBoxForm::showCrcChoice(bool crc)
{
    // crcWireBytesLabel is not switched here: recompute() empties it, so a mode change needs a
    // recompute() afterwards to remove the old wire bytes.
    crcMode = crc;
    checkBitNumLabel->setVisible(!crc);
    checkBitNumComboBox->setVisible(!crc);
    crcKindLabel->setVisible(crc);
    crcKindComboBox->setVisible(crc);
}

void ToolBoxForm::on_sumRadioButton_clicked()
{
    showCrcChoice(false);
    mode = ChecksumMode::Sum;
    fillByteCounts({"1", "2", "3", "4"});
    recompute();
}

void ToolBoxForm::on_xorRadioButton_clicked()
{
    // Leaves CRC mode before the refill below, whose index change would otherwise compute a CRC
    // once more.
    showCrcChoice(false);
    mode = ChecksumMode::Xor;
    // One entry only, since checksumText() shows a single byte for the exclusive or whatever the
    // index.
    fillByteCounts({"1"});
    recompute();
}

void ToolBoxForm::on_crcRadioButton_clicked()
{
    // mode and the byte counts stay as they were; neither is read while crcMode is on.
    showCrcChoice(true);
    recompute();
}

void ToolBoxForm::on_crcKindComboBox_currentIndexChanged(int)
{
    recompute();
}

void ToolBoxForm::on_calContentPlainTextEdit_textChanged()
{
    recompute();
}

void ToolBoxForm::on_checkBitNumComboBox_currentIndexChanged(int)
{
    recompute();
}

void ToolBoxForm::recompute()
{
    // Everything is emptied first, so that invalid input leaves the error alone on show and not
    // the result of the previous text.
    errorLabel->clear();
    checkResult->clear();
    crcWireBytesLabel->clear();
    const QString text = calContentPlainTextEdit->toPlainText();
    if (!isHexValid(text)) {
        errorLabel->setText(tr("请输入正确的16进制数据"));
        return;
    }
    if (crcMode) {
        const QByteArray bytes = hexToBytes(text);
        // An empty selection (-1) counts as 0, the MODBUS check. The upper bound is the last
        // CrcKind value and has to grow with the list.
        const auto kind = CrcKind(qBound(0, crcKindComboBox->currentIndex(), 3));
        checkResult->setText(crcText(crcOf(bytes, kind), kind));
        // The wire order is shown for this kind only, the one modbusCrcBytes() computes.
        if (kind == CrcKind::Crc16Modbus)
            crcWireBytesLabel->setText(
                tr("发送顺序：%1").arg(bytesToHex(modbusCrcBytes(bytes)).trimmed()));
        return;
    }
    // For the bytes FF and 02 the sum is 0x101: index 0 shows 0x01 and index 1 shows 0x0101, while
    // the exclusive or shows 0xfd.
    checkResult->setText(checksumText(checksumOf(hexToBytes(text), mode), mode,
                                      checkBitNumComboBox->currentIndex()));
}
