#include "ui/morespsettingform.h"

#include "config/myconfigure.h"
#include "ui/scalefactor.h"
#include "ui/widgetfactory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>

namespace {
QComboBox *makeList(QWidget *parent, const char *name, const QStringList &entries,
                    const QString &selected)
{
    auto *box = make<QComboBox>(parent, name);
    box->addItems(entries);
    // A value that is not offered leaves the first entry selected.
    box->setCurrentIndex(qMax(0, entries.indexOf(selected)));
    return box;
}
} // namespace

MoreSpSettingForm::MoreSpSettingForm(float scaleFactor, MyConfigure *settings,
                                     const QStringList &lineSettings, QWidget *parent)
    : StyledForm(parent), scaleFactor(scaleFactor), settings(settings)
{
    setObjectName(QStringLiteral("MoreSpSettingForm"));
    setWindowTitle(QStringLiteral("Form"));

    // The lists show what the next open will use, so the pop-up and the port never disagree.
    const QStringList &current = lineSettings;
    bitNumLabel = makeLabel(this, "bitNumLabel", tr("数 据 位"));
    stopBitLabel = makeLabel(this, "stopBitLabel", tr("停 止 位"));
    parityLabel = makeLabel(this, "parityLabel", tr("奇偶校验"));
    bitNumComboBox = makeList(this, "bitNumComboBox", {"5", "6", "7", "8"}, current.value(0));
    stopBitComboBox = makeList(this, "stopBitComboBox", {"1", "1.5", "2"}, current.value(1));
    parityComboBox = makeList(this, "parityComboBox", {"None", "Even", "Odd", "Space", "Mark"},
                              current.value(2));
    // Without a styled delegate the drop-down ignores the sheet's item rules, and the current
    // entry is drawn white on white.
    auto *itemDelegate = new QStyledItemDelegate(this);
    for (QComboBox *box : {bitNumComboBox, stopBitComboBox, parityComboBox})
        box->setItemDelegate(itemDelegate);
    cancelBtn = makeButton(this, "cancelBtn", QStringLiteral("CANCEL"));
    okBtn = makeButton(this, "okBtn", QStringLiteral("OK"));
    autoReconnectCheckBox = new QCheckBox(tr("断开后自动重连"), this);
    autoReconnectCheckBox->setObjectName(QStringLiteral("autoReconnectCheckBox"));
    autoReconnectCheckBox->setChecked(settings->autoReconnect);
    dtrCheckBox = new QCheckBox(QStringLiteral("DTR"), this);
    dtrCheckBox->setObjectName(QStringLiteral("dtrCheckBox"));
    dtrCheckBox->setChecked(settings->dtr);
    dtrCheckBox->setToolTip(tr("打开串口时及打开期间 DTR 线的状态"));
    rtsCheckBox = new QCheckBox(QStringLiteral("RTS"), this);
    rtsCheckBox->setObjectName(QStringLiteral("rtsCheckBox"));
    rtsCheckBox->setChecked(settings->rts);
    rtsCheckBox->setToolTip(tr("打开串口时及打开期间 RTS 线的状态（硬件流控时由驱动控制）"));
    sendBreakBtn = makeButton(this, "sendBreakBtn", tr("发送Break"));
    sendBreakBtn->setToolTip(tr("线路保持 Break 状态 250 毫秒，仅在串口打开时可用"));
    // The application's button rule colours every state alike; a button that only works while
    // the port is open must look unavailable otherwise.
    sendBreakBtn->setStyleSheet(QStringLiteral("QPushButton:disabled{color:#9e9e9e;}"));
    sendBreakBtn->setEnabled(false);

    netPortBtn = makeButton(this, "netPortBtn", tr("网络端口…"));
    netPortBtn->setToolTip(tr("把 TCP、UDP 或远程串口（RFC 2217）连接加入端口列表"));

    placeWidgets();
    QMetaObject::connectSlotsByName(this);
}

void MoreSpSettingForm::placeWidgets()
{
    const auto scaled = [this](int designValue) { return scaledPixels(designValue, scaleFactor); };
    // The lists and buttons keep the places they have in a form of the first design height;
    // the row of immediate settings is added below the buttons.
    const int listsAndButtonsHeight = scaled(165);
    const int listsAndButtonsWidth = scaled(181);
    const int rowY = listsAndButtonsHeight;
    for (QLabel *label : {bitNumLabel, stopBitLabel, parityLabel})
        label->setFixedSize(scaled(54), scaled(29));
    for (QComboBox *box : {bitNumComboBox, stopBitComboBox, parityComboBox})
        box->setFixedSize(scaled(103), scaled(29));
    for (QPushButton *button : {cancelBtn, okBtn})
        button->setFixedSize(scaled(78), scaled(28));

    // Built upwards from the buttons; the side margins are 10 unscaled pixels.
    const int buttonY = listsAndButtonsHeight - cancelBtn->height() - scaled(10);
    cancelBtn->move(10, buttonY);
    okBtn->move(listsAndButtonsWidth - okBtn->width() - 10, buttonY);
    parityLabel->move(cancelBtn->x(), cancelBtn->y() - scaled(10) - parityLabel->height());
    stopBitLabel->move(cancelBtn->x(), parityLabel->y() - scaled(6) - stopBitLabel->height());
    bitNumLabel->move(cancelBtn->x(), stopBitLabel->y() - scaled(6) - bitNumLabel->height());
    const QList<QPair<QLabel *, QComboBox *>> rows = {{bitNumLabel, bitNumComboBox},
                                                      {stopBitLabel, stopBitComboBox},
                                                      {parityLabel, parityComboBox}};
    for (const auto &row : rows)
        row.second->move(row.first->x() + row.first->width() + scaled(4), row.first->y());

    // The row is wider than the lists and buttons: the form grows to the right for it.
    autoReconnectCheckBox->setFixedSize(scaled(120), scaled(21));
    autoReconnectCheckBox->move(cancelBtn->x(), rowY);
    dtrCheckBox->setFixedSize(scaled(50), scaled(21));
    dtrCheckBox->move(autoReconnectCheckBox->x() + autoReconnectCheckBox->width() + scaled(8),
                      rowY);
    rtsCheckBox->setFixedSize(scaled(50), scaled(21));
    rtsCheckBox->move(dtrCheckBox->x() + dtrCheckBox->width() + scaled(4), rowY);
    sendBreakBtn->setFixedSize(scaled(78), scaled(21));
    sendBreakBtn->move(rtsCheckBox->x() + rtsCheckBox->width() + scaled(8), rowY);
    // In the room the wider row leaves right of OK, level with it: nothing else moves and the
    // form keeps its size.
    netPortBtn->setFixedSize(scaled(100), okBtn->height());
    netPortBtn->move(sendBreakBtn->x() + sendBreakBtn->width() - netPortBtn->width(), buttonY);
    resize(qMax(listsAndButtonsWidth, sendBreakBtn->x() + sendBreakBtn->width() + 10),
           rowY + scaled(21) + scaled(10));
}

void MoreSpSettingForm::on_netPortBtn_clicked()
{
    close();
    emit netPortRequested();
}

void MoreSpSettingForm::setPortState(bool lineSettingsEditable, bool portOpen)
{
    for (QWidget *widget :
         std::initializer_list<QWidget *>{bitNumComboBox, stopBitComboBox, parityComboBox, okBtn})
        widget->setEnabled(lineSettingsEditable);
    sendBreakBtn->setEnabled(portOpen);
}

void MoreSpSettingForm::on_okBtn_clicked()
{
    emit newMoreSpSetting(bitNumComboBox->currentText(), stopBitComboBox->currentText(),
                          parityComboBox->currentText());
    close();
}

void MoreSpSettingForm::on_cancelBtn_clicked()
{
    close();
}

void MoreSpSettingForm::on_autoReconnectCheckBox_clicked()
{
    settings->setAutoReconnect(autoReconnectCheckBox->isChecked());
}

void MoreSpSettingForm::on_dtrCheckBox_clicked()
{
    storeModemLines();
}

void MoreSpSettingForm::on_rtsCheckBox_clicked()
{
    storeModemLines();
}

void MoreSpSettingForm::storeModemLines()
{
    settings->setModemLines(dtrCheckBox->isChecked(), rtsCheckBox->isChecked());
    emit modemLinesChanged(dtrCheckBox->isChecked(), rtsCheckBox->isChecked());
}

void MoreSpSettingForm::on_sendBreakBtn_clicked()
{
    emit breakRequested();
}
