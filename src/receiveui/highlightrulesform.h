#pragma once

#include "receive/highlightrules.h"
#include "ui/styledform.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

/**
 * The window in which the user keeps the highlight rules of the receive area: a list of rules,
 * and below it the rule being edited (expression, colour, text colour or whole-line background,
 * case). An expression that cannot be used is refused with the reason under the field as it is
 * typed; at most HighlightRules::MAX_RULES rules. Every change is reported at once.
 */
class HighlightRulesForm : public StyledForm
{
    Q_OBJECT
public:
    /** The colours offered, as "#rrggbb". */
    static const QStringList &colorChoices();

    HighlightRulesForm(float scaleFactor, const QList<HighlightRuleCfg> &rules,
                       QWidget *parent = nullptr);

    QList<HighlightRuleCfg> rules() const { return ruleList; }

signals:
    /** The rules after an addition, a change or a removal. */
    void rulesChanged(const QList<HighlightRuleCfg> &rules);

private slots:
    void on_highlightAddBtn_clicked();
    void on_highlightUpdateBtn_clicked();
    void on_highlightRemoveBtn_clicked();
    void on_highlightPatternLineEdit_textChanged(const QString &text);
    void on_highlightRuleListWidget_currentRowChanged(int row);

private:
    int scaled(int designValue) const;
    /** The rule in the editor, or false (with the reason shown) when it cannot be one. */
    bool editedRule(HighlightRuleCfg *rule);
    void showRules();
    void showRefusal(const QString &reason);
    void commit();

    float scaleFactor;
    QList<HighlightRuleCfg> ruleList;
    QListWidget *highlightRuleListWidget = nullptr;
    QLineEdit *highlightPatternLineEdit = nullptr;
    QLabel *highlightErrorLabel = nullptr;
    QComboBox *highlightColorComboBox = nullptr;
    QComboBox *highlightModeComboBox = nullptr;
    QCheckBox *highlightCaseCheckBox = nullptr;
    QPushButton *highlightAddBtn = nullptr;
    QPushButton *highlightUpdateBtn = nullptr;
    QPushButton *highlightRemoveBtn = nullptr;
};
