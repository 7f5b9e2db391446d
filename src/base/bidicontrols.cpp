/*
 * Looks for the first control and rebuilds the text only from there on, so ordinary text costs a
 * single scan.
 */
#include "base/bidicontrols.h"

#include <algorithm>

QString withVisibleBidiControls(QString text)
{
    const QChar *begin = text.constData();
    const QChar *end = begin + text.size();
    const QChar *first =
        std::find_if(begin, end, [](QChar c) { return isBidiControl(c.unicode()); });
    if (first == end)
        return text;
    QString shown;
    // A mark puts 8 characters in place of 1, so the spare 16 cover two marks before the string
    // must grow.
    shown.reserve(text.size() + 16);
    shown.append(begin, int(first - begin));
    for (const QChar *c = first; c < end; ++c) {
        if (isBidiControl(c->unicode())) {
            shown += QLatin1String("<U+");
            shown += QString::number(c->unicode(), 16).toUpper();
            shown += QLatin1Char('>');
        } else {
            shown += *c;
        }
    }
    return shown;
}
