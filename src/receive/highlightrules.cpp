/*
 * Turns the configured rules into compiled expressions once, then uses them to recolour texts.
 * setRules() keeps the rules that pass patternProblem() and parseColor(). apply() notes for each
 * character which rule colours it, with text colour and line background apart, lays that over the
 * incoming styles and joins equal neighbours into stretches again.
 */
#include "receive/highlightrules.h"

#include <QCoreApplication>

#include <vector>

QString HighlightRules::patternProblem(const QString &pattern)
{
    // An empty expression is valid to QRegularExpression, so it needs its own refusal.
    if (pattern.isEmpty())
        return QCoreApplication::translate("HighlightRules", "表达式不能为空");
    const QRegularExpression expression(pattern);
    if (!expression.isValid()) {
        // The offset counts from 0, the message from 1: offset 4 is shown as character 5.
        return QCoreApplication::translate("HighlightRules", "表达式无效（第%1个字符）：%2")
            .arg(expression.patternErrorOffset() + 1)
            .arg(expression.errorString());
    }
    return QString();
}

// Writes to rgb on success alone, so a caller's value survives a refused colour.
bool HighlightRules::parseColor(const QString &color, quint32 *rgb)
{
    if (color.size() != 7 || color.at(0) != QLatin1Char('#'))
        return false;
    bool ok = false;
    const uint value = color.mid(1).toUInt(&ok, 16);
    // toUInt takes a sign; a colour has none.
    if (!ok || color.at(1) == QLatin1Char('+') || color.at(1) == QLatin1Char('-'))
        return false;
    *rgb = value;
    return true;
}

void HighlightRules::setRules(const QList<HighlightRuleCfg> &rules)
{
    compiled.clear();
    // The cut comes before the checks, so a rejected rule still uses up one of the places.
    // MAX_RULES has to fit a qint16, in which apply() stores rule indexes.
    for (const HighlightRuleCfg &cfg : rules.mid(0, MAX_RULES)) {
        Rule rule;
        if (!patternProblem(cfg.pattern).isEmpty() || !parseColor(cfg.color, &rule.rgb))
            continue;
        rule.expression.setPattern(cfg.pattern);
        rule.expression.setPatternOptions(cfg.caseSensitive
                                              ? QRegularExpression::NoPatternOption
                                              : QRegularExpression::CaseInsensitiveOption);
        // Compiles the expression here rather than at its first match.
        rule.expression.optimize();
        rule.wholeLine = cfg.wholeLine;
        compiled.append(rule);
    }
}

void HighlightRules::apply(const QString &text, QVector<StyledRange> &styles,
                           TextStyle *markStyle) const
{
    if (compiled.isEmpty() || text.isEmpty())
        return;
    // Both replacements swap one character for one, so a match's offsets in reader also hold in
    // text and styles.
    QString reader = text;
    reader.replace(QChar(QChar::Nbsp), QLatin1Char(' '));
    reader.replace(QChar(QChar::LineSeparator), QLatin1Char('\n'));

    // Painted per character, later rules first so that earlier ones paint over them; only a
    // text that some rule matches pays for it.
    std::vector<qint16> paint; // per character: foreground rule, or -1
    std::vector<qint16> linePaint;
    auto ensure = [&](std::vector<qint16> &v) {
        if (v.empty())
            v.assign(size_t(text.size()), qint16(-1));
    };
    bool markPainted = false;
    quint32 markRgb = 0;
    for (int r = compiled.size() - 1; r >= 0; --r) {
        const Rule &rule = compiled.at(r);
        QRegularExpressionMatchIterator it = rule.expression.globalMatch(reader);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            const int start = match.capturedStart();
            const int end = match.capturedEnd();
            // An expression such as "a*" also matches nothing at all, which leaves nothing to
            // paint.
            if (end <= start)
                continue;
            if (rule.wholeLine) {
                ensure(linePaint);
                // In "ab\ncd\nef" a match of "cd" (3 to 5) paints 3 up to 6, its line break
                // included. Start 0 is handled apart because lastIndexOf() takes -1 as the last
                // character.
                const int lineStart =
                    start == 0 ? 0 : reader.lastIndexOf(QLatin1Char('\n'), start - 1) + 1;
                // Searching from the match's last character keeps a match that ends with its line
                // break from taking in the next line.
                int lineEnd = reader.indexOf(QLatin1Char('\n'), end - 1);
                lineEnd = lineEnd < 0 ? reader.size() : lineEnd + 1;
                std::fill(linePaint.begin() + lineStart, linePaint.begin() + lineEnd, qint16(r));
                // Rules run from last to first, so the final write comes from the earliest one,
                // the same that wins on the first line.
                if (lineStart == 0) {
                    markPainted = true;
                    markRgb = rule.rgb;
                }
            } else {
                ensure(paint);
                std::fill(paint.begin() + start, paint.begin() + end, qint16(r));
            }
        }
    }
    // Without a match the styles stay exactly as they came.
    if (paint.empty() && linePaint.empty())
        return;
    if (markPainted && markStyle) {
        markStyle->background = markRgb;
        markStyle->flags |= TextStyle::HasBackground;
    }

    // The styles as they were, a character each, then painted over and joined again.
    std::vector<TextStyle> each(size_t(text.size()));
    // The stretches must lie within the text; characters outside them start plain.
    for (const StyledRange &range : qAsConst(styles))
        std::fill(each.begin() + range.start, each.begin() + range.start + range.length,
                  range.style);
    for (size_t i = 0; i < each.size(); ++i) {
        // The two paints are independent, so a character can take its text colour from one rule
        // and its background from another, and keeps its other attributes.
        TextStyle &style = each[i];
        if (!paint.empty() && paint[i] >= 0) {
            style.foreground = compiled.at(paint[i]).rgb;
            style.flags |= TextStyle::HasForeground;
        }
        if (!linePaint.empty() && linePaint[i] >= 0) {
            style.background = compiled.at(linePaint[i]).rgb;
            style.flags |= TextStyle::HasBackground;
        }
    }
    styles.clear();
    // Plain, red, red, bold gives {1, 2} and {3, 1}: sorted, disjoint, with plain characters left
    // out.
    for (int i = 0; i < text.size();) {
        int j = i + 1;
        while (j < text.size() && each[size_t(j)] == each[size_t(i)])
            ++j;
        if (!each[size_t(i)].isPlain())
            styles.append({i, j - i, each[size_t(i)].readable()});
        i = j;
    }
}
