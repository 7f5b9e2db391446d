#pragma once

#include <QString>

/** The most highlight rules kept; the settings file keeps the first ones. */
constexpr int MAX_HIGHLIGHT_RULES = 32;

/**
 * One highlight rule as the user made it and as it is stored: text of the receive area that
 * matches the regular expression is painted in the colour, as its text colour or as the
 * background of the whole line it is on. Plain value record.
 */
struct HighlightRuleCfg
{
    QString pattern;
    QString color; // "#rrggbb"
    bool wholeLine = false;
    bool caseSensitive = false;

    bool operator==(const HighlightRuleCfg &o) const
    {
        return pattern == o.pattern && color == o.color && wholeLine == o.wholeLine
               && caseSensitive == o.caseSensitive;
    }
};
