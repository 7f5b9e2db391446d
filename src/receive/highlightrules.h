#pragma once

#include "config/highlightrulecfg.h"
#include "receive/textstyle.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QVector>

/**
 * The highlight rules in force, compiled: paints the matches in a text of the receive area.
 * Where rules overlap, the one earlier in the list wins. Rules whose expression does not compile
 * (only a hand-edited file has them) or whose colour is not one are left out. Any thread.
 */
class HighlightRules
{
public:
    static constexpr int MAX_RULES = MAX_HIGHLIGHT_RULES;

    /** Why pattern cannot be a rule, for the user; empty when it can. */
    static QString patternProblem(const QString &pattern);
    /** The colour of a rule as 0xRRGGBB; false when color is not "#rrggbb". */
    static bool parseColor(const QString &color, quint32 *rgb);

    /** Takes the first MAX_RULES rules. */
    void setRules(const QList<HighlightRuleCfg> &rules);
    bool isEmpty() const { return compiled.isEmpty(); }

    /**
     * Paints the matches in text (as the reader sees it: line breaks as "\n", no-break spaces as
     * blanks) over styles, the text's sorted, disjoint styled stretches. A whole-line match on the
     * first line also paints markStyle, the style of what stands before the text, when given.
     */
    void apply(const QString &text, QVector<StyledRange> &styles, TextStyle *markStyle) const;

private:
    struct Rule
    {
        QRegularExpression expression;
        quint32 rgb = 0;
        bool wholeLine = false;
    };
    QVector<Rule> compiled;
};
