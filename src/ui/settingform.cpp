/*
 * Builds the settings window in code, fills it from the stored settings and lays its children out
 * again on each resize. The constructor creates the children, loads the stored values and connects
 * the slots by object name. After that, a press of the button checks the typed interval, announces
 * it by signal and stores it, while a click on the check box stores its state and then announces
 * it.
 */
#include "ui/settingform.h"

#include "config/myconfigure.h"
#include "ui/scalefactor.h"
#include "ui/widgetfactory.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// The limits share the type uint32_t with toUInt's result because qBound takes its three arguments
// as one type.
constexpr uint32_t MIN_INTERVAL_MS = 5;
constexpr uint32_t MAX_INTERVAL_MS = 100;
constexpr uint32_t DEFAULT_INTERVAL_MS = 10;

// True for an empty text as well, since the loop then finds nothing to reject; the button's slot
// relies on this to let an empty field mean the default.
bool isDecimalDigits(const QString &text)
{
    for (const QChar c : text) {
        // Only ASCII digits: QChar::isDigit would also let other scripts' digits through.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}
} // namespace

SettingForm::SettingForm(float scaleFactor, MyConfigure *settings, QWidget *parent)
    : StyledForm(parent), scaleFactor(scaleFactor), settings(settings)
{
    setObjectName(QStringLiteral("SettingForm"));
    autoSpliterSettingLabel =
        makeText<QLabel>(this, "autoSpliterSettingLabel", tr("自动分帧间隔时间 :"));
    autoSplitterSettingLineEdit =
        makeText<QLineEdit>(this, "autoSplitterSettingLineEdit", QString());
    autoSplitterSettingLineEdit->setAlignment(Qt::AlignCenter);
    autoSplitterSettingUnitLabel =
        makeText<QLabel>(this, "autoSplitterSettingUnitLabel", QStringLiteral("MS"));
    autoSplitterSettingBtn = makeText<QPushButton>(this, "autoSplitterSettingBtn", tr("确定"));
    splitterNoticeLabel = makeText<QLabel>(
        this, "splitterNoticeLabel",
        tr("注意，轻易不要修改该值，修改此值会影响自动分帧的效果。只有出现本来一帧数据"
           "被分成两帧收到的情况，才需要增大该值，如果出现两帧合为一帧收到的情况，则"
           "需要减小该值。该值设置的最小值为5毫秒，最大值为100毫秒默认值为10毫秒。"));
    splitterNoticeLabel->setWordWrap(true);
    ansiColorCheckBox = makeText<QCheckBox>(this, "ansiColorCheckBox", tr("解析ANSI颜色"));
    ansiColorCheckBox->setToolTip(
        tr("把设备发来的ANSI转义序列显示为颜色；关闭时按原样显示这些字节"));
    ansiColorCheckBox->setChecked(settings->ansiColor);
    resize(320, 240);

    // Filled before the slots are connected, so loading the stored value does not reach the
    // textChanged slot.
    autoSplitterSettingLineEdit->setText(QString::number(settings->splitterInterval));
    resize(scaled(380), scaled(280));
    // Finds children by object name, so it must come after they are created, and renaming a child
    // or its on_..._clicked slot alone breaks the connection.
    QMetaObject::connectSlotsByName(this);
}

int SettingForm::scaled(int designValue) const
{
    return scaledPixels(designValue, scaleFactor);
}

// Each position is built from its neighbour's scaled edge, not from a scaled total, so truncation
// cannot make neighbours overlap. At scale 1 the field starts at 10 + 120 + 5 = 135, the unit at
// 186 and the button at 246, ending at 316 of 380.
void SettingForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    QLabel *label = autoSpliterSettingLabel;
    QLineEdit *field = autoSplitterSettingLineEdit;
    QLabel *unit = autoSplitterSettingUnitLabel;
    QPushButton *button = autoSplitterSettingBtn;
    label->setGeometry(scaled(10), scaled(10), scaled(120), scaled(28));
    field->setGeometry(label->x() + label->width() + scaled(5), label->y(), scaled(50), scaled(28));
    unit->setGeometry(field->x() + field->width() + scaled(1), label->y(), scaled(20), scaled(28));
    button->setGeometry(unit->x() + unit->width() + scaled(40), label->y(), scaled(70), scaled(28));
    splitterNoticeLabel->setGeometry(scaled(15), label->y() + label->height() + scaled(5),
                                     width() - scaled(30), scaled(90));
    ansiColorCheckBox->setGeometry(
        scaled(15), splitterNoticeLabel->y() + splitterNoticeLabel->height() + scaled(10),
        width() - scaled(30), scaled(28));
}

// The field is rewritten with the value really applied: "200" becomes 100, "3" becomes 5, an empty
// field becomes 10, and "5ms" leaves everything unchanged.
void SettingForm::on_autoSplitterSettingBtn_clicked()
{
    const QString text = autoSplitterSettingLineEdit->text().trimmed();
    // Anything but plain digits (a sign, a unit, a decimal point) is ignored without a word.
    if (!isDecimalDigits(text))
        return;
    uint32_t interval = DEFAULT_INTERVAL_MS;
    if (!text.isEmpty()) {
        // toUInt gives 0 for a number beyond 32 bits, which the lower limit then raises.
        interval = qBound(MIN_INTERVAL_MS, text.toUInt(nullptr, 10), MAX_INTERVAL_MS);
    }
    autoSplitterSettingLineEdit->setText(QString::number(interval));
    emit newAutoFrameSplitterInterval(interval);
    settings->saveSplitterInterval(interval);
}

void SettingForm::on_autoSplitterSettingLineEdit_textChanged(const QString &)
{
    // Typing is not checked as it happens; the value is checked when applied.
}

void SettingForm::on_ansiColorCheckBox_clicked(bool checked)
{
    settings->saveAnsiColor(checked);
    emit ansiColorChanged(checked);
}
