/*
 * Builds the window for editing highlight rules and keeps the list widget in step with ruleList,
 * where row n stands for ruleList[n]. Selecting a row copies its rule into the editor fields; the
 * add and update buttons read the fields back through editedRule(), which refuses an unusable
 * expression. An addition, update or removal changes ruleList first and then calls commit(), which
 * rebuilds the rows and emits rulesChanged(). The rebuild sets the current row again, so the row
 * slot also runs from code and not only on a click.
 */
#include "receiveui/highlightrulesform.h"

#include "ui/scalefactor.h"
#include "ui/widgetfactory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QIcon swatch(const QString &color, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(QColor(color));
    return QIcon(pixmap);
}

} // namespace

const QStringList &HighlightRulesForm::colorChoices()
{
    // Strong enough to read as text on white, and light text stays readable on them as lines.
    static const QStringList colors = {
        QStringLiteral("#d32f2f"), QStringLiteral("#ef6c00"), QStringLiteral("#f9a825"),
        QStringLiteral("#2e7d32"), QStringLiteral("#00838f"), QStringLiteral("#1565c0"),
        QStringLiteral("#6a1b9a"), QStringLiteral("#ad1457"), QStringLiteral("#ffcdd2"),
        QStringLiteral("#fff59d"), QStringLiteral("#c8e6c9"), QStringLiteral("#bbdefb"),
    };
    return colors;
}

// Rules beyond the first MAX_RULES are dropped here without a signal, so rules() may return fewer
// than were passed in.
HighlightRulesForm::HighlightRulesForm(float scaleFactor, const QList<HighlightRuleCfg> &rules,
                                       QWidget *parent)
    : StyledForm(parent), scaleFactor(scaleFactor),
      ruleList(rules.mid(0, HighlightRules::MAX_RULES))
{
    setObjectName(QStringLiteral("HighlightRulesForm"));
    highlightRuleListWidget = make<QListWidget>(this, "highlightRuleListWidget");
    highlightPatternLineEdit = make<QLineEdit>(this, "highlightPatternLineEdit");
    highlightPatternLineEdit->setPlaceholderText(tr("正则表达式，例如 error|fail"));
    highlightErrorLabel = makeLabel(this, "highlightErrorLabel", QString());
    highlightErrorLabel->setStyleSheet(QStringLiteral("color: #d32f2f;"));
    highlightErrorLabel->setWordWrap(true);
    highlightColorComboBox = make<QComboBox>(this, "highlightColorComboBox");
    // The colour string is both label and item data; editedRule() and the row slot work with the
    // data.
    for (const QString &color : colorChoices())
        highlightColorComboBox->addItem(swatch(color, scaled(12)), color, color);
    highlightModeComboBox = make<QComboBox>(this, "highlightModeComboBox");
    // The order matters: index 0 is text colour and index 1 whole line, as editedRule() and the
    // row slot assume.
    highlightModeComboBox->addItem(tr("文字颜色"));
    highlightModeComboBox->addItem(tr("整行背景"));
    highlightCaseCheckBox = makeText<QCheckBox>(this, "highlightCaseCheckBox", tr("区分大小写"));
    highlightAddBtn = makeButton(this, "highlightAddBtn", tr("添加"));
    highlightUpdateBtn = makeButton(this, "highlightUpdateBtn", tr("修改"));
    highlightRemoveBtn = makeButton(this, "highlightRemoveBtn", tr("删除"));

    auto *editor = new QHBoxLayout;
    editor->addWidget(highlightPatternLineEdit, 1);
    editor->addWidget(highlightColorComboBox);
    editor->addWidget(highlightModeComboBox);
    editor->addWidget(highlightCaseCheckBox);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *button : {highlightAddBtn, highlightUpdateBtn, highlightRemoveBtn}) {
        button->setFixedSize(scaled(70), scaled(28));
        buttons->addWidget(button);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(scaled(10), scaled(10), scaled(10), scaled(10));
    layout->setSpacing(scaled(6));
    layout->addWidget(highlightRuleListWidget, 1);
    layout->addLayout(editor);
    layout->addWidget(highlightErrorLabel);
    layout->addLayout(buttons);
    highlightPatternLineEdit->setFixedHeight(scaled(28));
    highlightColorComboBox->setFixedHeight(scaled(28));
    highlightModeComboBox->setFixedHeight(scaled(28));

    // Pairs each on_<object name>_<signal> slot with the child of that name, so the children must
    // exist by now. A name changed on one side only still compiles but leaves the slot
    // unconnected.
    QMetaObject::connectSlotsByName(this);
    showRules();
    resize(scaled(520), scaled(320));
}

int HighlightRulesForm::scaled(int designValue) const
{
    return scaledPixels(designValue, scaleFactor);
}

void HighlightRulesForm::showRules()
{
    // Read before clear(), which loses the current row.
    const int current = highlightRuleListWidget->currentRow();
    highlightRuleListWidget->clear();
    for (const HighlightRuleCfg &rule : qAsConst(ruleList)) {
        QString text = rule.pattern + QStringLiteral("    ")
                       + (rule.wholeLine ? tr("整行背景") : tr("文字颜色"));
        if (rule.caseSensitive)
            text += QStringLiteral(", ") + tr("区分大小写");
        highlightRuleListWidget->addItem(new QListWidgetItem(swatch(rule.color, scaled(12)), text));
    }
    // Keeps the selection at the same index, or moves it up when the last row went: with row 2 of
    // three removed, min(2, 1) selects row 1. Removing the only rule gives -1, no selection.
    // Selecting a row loads its rule into the editor.
    highlightRuleListWidget->setCurrentRow(qMin(current, ruleList.size() - 1));
    // Set here as well as in the row slot, because setCurrentRow() emits nothing when the row
    // stays the same, as with -1 when the window opens.
    highlightUpdateBtn->setEnabled(highlightRuleListWidget->currentRow() >= 0);
    highlightRemoveBtn->setEnabled(highlightRuleListWidget->currentRow() >= 0);
}

void HighlightRulesForm::showRefusal(const QString &reason)
{
    highlightErrorLabel->setText(reason);
}

// Leaves *rule untouched when it returns false. An empty field, which the typing slot lets pass
// without a message, is put to patternProblem() here. A valid expression clears an earlier
// refusal.
bool HighlightRulesForm::editedRule(HighlightRuleCfg *rule)
{
    const QString problem = HighlightRules::patternProblem(highlightPatternLineEdit->text());
    showRefusal(problem);
    if (!problem.isEmpty())
        return false;
    rule->pattern = highlightPatternLineEdit->text();
    rule->color = highlightColorComboBox->currentData().toString();
    rule->wholeLine = highlightModeComboBox->currentIndex() == 1;
    rule->caseSensitive = highlightCaseCheckBox->isChecked();
    return true;
}

// Call after ruleList has changed; by the time the signal goes out, the rows and rules() already
// show the new state.
void HighlightRulesForm::commit()
{
    showRules();
    emit rulesChanged(ruleList);
}

void HighlightRulesForm::on_highlightAddBtn_clicked()
{
    if (ruleList.size() >= HighlightRules::MAX_RULES) {
        showRefusal(tr("最多%1条规则").arg(HighlightRules::MAX_RULES));
        return;
    }
    HighlightRuleCfg rule;
    if (!editedRule(&rule))
        return;
    ruleList.append(rule);
    // With no row selected, showRules() does not load the previously selected rule over what was
    // just typed. The new rule is selected after the commit: with two rules before, the row goes
    // to -1 and then to 2.
    highlightRuleListWidget->setCurrentRow(-1);
    commit();
    highlightRuleListWidget->setCurrentRow(ruleList.size() - 1);
}

void HighlightRulesForm::on_highlightUpdateBtn_clicked()
{
    const int row = highlightRuleListWidget->currentRow();
    HighlightRuleCfg rule;
    // The row is tested first, so without a selection the expression is not checked and no refusal
    // appears.
    if (row < 0 || !editedRule(&rule))
        return;
    ruleList[row] = rule;
    commit();
}

void HighlightRulesForm::on_highlightRemoveBtn_clicked()
{
    const int row = highlightRuleListWidget->currentRow();
    if (row < 0)
        return;
    // commit() then selects the rule that moved into this row, or the new last one, and the editor
    // shows it.
    ruleList.removeAt(row);
    commit();
}

// Also runs when the row slot puts a different expression into the field, which replaces a refusal
// about the earlier text.
void HighlightRulesForm::on_highlightPatternLineEdit_textChanged(const QString &text)
{
    // Told as it is typed; an empty field is not yet a mistake.
    showRefusal(text.isEmpty() ? QString() : HighlightRules::patternProblem(text));
}

void HighlightRulesForm::on_highlightRuleListWidget_currentRowChanged(int row)
{
    if (highlightUpdateBtn) {
        highlightUpdateBtn->setEnabled(row >= 0);
        highlightRemoveBtn->setEnabled(row >= 0);
    }
    // Without a row the editor keeps its contents, so a typed rule survives the list being cleared
    // and rebuilt.
    if (row < 0 || row >= ruleList.size())
        return;
    const HighlightRuleCfg &rule = ruleList.at(row);
    highlightPatternLineEdit->setText(rule.pattern);
    // A rule may carry a colour outside colorChoices(). It is added to the box, the first such one
    // at index 12, since otherwise the box would have no selection and an update would store an
    // empty colour. The lookup is case-sensitive, so "#D32F2F" gets an entry besides "#d32f2f".
    const int color = highlightColorComboBox->findData(rule.color);
    if (color < 0)
        highlightColorComboBox->addItem(swatch(rule.color, scaled(12)), rule.color, rule.color);
    highlightColorComboBox->setCurrentIndex(highlightColorComboBox->findData(rule.color));
    highlightModeComboBox->setCurrentIndex(rule.wholeLine ? 1 : 0);
    highlightCaseCheckBox->setChecked(rule.caseSensitive);
}
