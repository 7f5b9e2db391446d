#include "plot/plotlineparser.h"

#include <charconv>
#include <cstdint>
#include <cmath>

namespace {

enum CharClass : unsigned char {
    Blank = 1,     // blank or tab
    Separator = 2, // blank, tab or comma: ends a field and a unit
    NameStart = 4,
    NameChar = 8,
    Digit = 16,
};

struct CharTable
{
    unsigned char classes[256] = {};
    constexpr CharTable()
    {
        classes[unsigned(' ')] = Blank | Separator;
        classes[unsigned('\t')] = Blank | Separator;
        classes[unsigned(',')] = Separator;
        for (int c = '0'; c <= '9'; ++c)
            classes[c] = NameChar | Digit;
        for (int c = 'a'; c <= 'z'; ++c)
            classes[c] = NameStart | NameChar;
        for (int c = 'A'; c <= 'Z'; ++c)
            classes[c] = NameStart | NameChar;
        classes[unsigned('_')] = NameStart | NameChar;
        classes[unsigned('.')] = NameChar;
        // Bytes of UTF-8 sequences: names in any script ("温度=25.1").
        for (int c = 0x80; c <= 0xff; ++c)
            classes[c] = NameStart | NameChar;
    }
};
constexpr CharTable table;

inline bool is(char c, CharClass cls)
{
    return table.classes[static_cast<unsigned char>(c)] & cls;
}

// Longer names are not names: a run of 65 letters is text, and a legend entry that long is no use.
constexpr std::size_t MAX_NAME_SIZE = 64;

constexpr std::string_view positionNames[MAX_PLOT_SERIES] = {
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16"};

constexpr double powersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

/**
 * Plain decimals without an exponent and with at most 15 digits ("-12.345"), which is what
 * devices print, read in a few steps. The result is the one from_chars gives: the digits make a
 * whole number below 2^53 and the power of ten is exact, so their quotient is rounded once, to
 * the nearest double. Returns false for anything else.
 */
bool readPlainDecimal(const char *p, const char *end, double *value, const char **after)
{
    std::uint64_t mantissa = 0;
    int digits = 0;
    int fractionDigits = 0;
    for (; p < end && is(*p, Digit); ++p, ++digits)
        mantissa = mantissa * 10 + std::uint64_t(*p - '0');
    if (p < end && *p == '.') {
        for (++p; p < end && is(*p, Digit); ++p, ++digits, ++fractionDigits)
            mantissa = mantissa * 10 + std::uint64_t(*p - '0');
    }
    if (digits == 0 || digits > 15 || (p < end && (*p == 'e' || *p == 'E')))
        return false;
    *value = double(mantissa) / powersOfTen[fractionDigits];
    *after = p;
    return true;
}

/** A number at p (signed, decimals, exponent); *after is where it ends. Finite values only. */
bool readNumber(const char *p, const char *end, double *value, const char **after)
{
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // Only digits may start the number: this keeps out "nan", "inf" and hexadecimal floats.
    if (p == end || !(is(*p, Digit) || (*p == '.' && p + 1 < end && is(p[1], Digit))))
        return false;
    double v = 0;
    if (!readPlainDecimal(p, end, &v, after)) {
        const std::from_chars_result r = std::from_chars(p, end, v, std::chars_format::general);
        if (r.ec != std::errc() || !std::isfinite(v))
            return false;
        *after = r.ptr;
    }
    *value = negative ? -v : v;
    return true;
}

bool isNotANumber(std::string_view token)
{
    if (!token.empty() && (token.front() == '+' || token.front() == '-'))
        token.remove_prefix(1);
    auto equalsIgnoringCase = [&token](std::string_view word) {
        if (token.size() != word.size())
            return false;
        for (std::size_t i = 0; i < word.size(); ++i) {
            if ((token[i] | 0x20) != word[i])
                return false;
        }
        return true;
    };
    return equalsIgnoringCase("nan") || equalsIgnoringCase("inf") || equalsIgnoringCase("infinity");
}

int readPairs(std::string_view line, PlotLineValue (&out)[MAX_PLOT_SERIES])
{
    const char *const begin = line.data();
    const char *const end = begin + line.size();
    int count = 0;
    const char *p = begin;
    while (p < end && count < MAX_PLOT_SERIES) {
        if (!is(*p, NameStart)) {
            ++p;
            continue;
        }
        const char *nameEnd = p + 1;
        while (nameEnd < end && is(*nameEnd, NameChar))
            ++nameEnd;
        const char *q = nameEnd;
        while (q < end && is(*q, Blank))
            ++q;
        if (q == end || (*q != '=' && *q != ':')) {
            p = nameEnd;
            continue;
        }
        ++q;
        while (q < end && is(*q, Blank))
            ++q;
        double value = 0;
        const char *after = nullptr;
        if (!readNumber(q, end, &value, &after)) {
            // "mode=auto x=1": the text after the '=' may itself hold a pair.
            p = q;
            continue;
        }
        if (std::size_t(nameEnd - p) <= MAX_NAME_SIZE)
            out[count++] = {std::string_view(p, std::size_t(nameEnd - p)), value};
        // The unit: everything up to the next blank, tab or comma.
        p = after;
        while (p < end && !is(*p, Separator))
            ++p;
    }
    return count;
}

int readPositions(std::string_view line, PlotLineValue (&out)[MAX_PLOT_SERIES])
{
    const char *const end = line.data() + line.size();
    const char *p = line.data();
    auto skipBlanks = [&p, end] {
        while (p < end && is(*p, Blank))
            ++p;
    };
    int count = 0;
    int position = 0;
    skipBlanks();
    while (p < end) {
        if (*p == ',') { // an empty field
            ++position;
            ++p;
            skipBlanks();
            continue;
        }
        const char *tokenEnd = p;
        while (tokenEnd < end && !is(*tokenEnd, Separator))
            ++tokenEnd;
        ++position;
        double value = 0;
        const char *after = nullptr;
        if (readNumber(p, tokenEnd, &value, &after) && after == tokenEnd) {
            if (position <= MAX_PLOT_SERIES)
                out[count++] = {positionNames[position - 1], value};
        } else if (!isNotANumber(std::string_view(p, std::size_t(tokenEnd - p)))) {
            return 0; // a word: the line is text, not a list of readings
        }
        p = tokenEnd;
        skipBlanks();
        if (p < end && *p == ',') {
            ++p;
            skipBlanks();
        }
    }
    return count;
}

} // namespace

int parsePlotLine(std::string_view line, PlotLineValue (&out)[MAX_PLOT_SERIES])
{
    const int pairs = readPairs(line, out);
    return pairs > 0 ? pairs : readPositions(line, out);
}
