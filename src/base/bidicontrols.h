#pragma once

#include <QString>

/**
 * Received text with its bidirectional embedding, override and isolate controls (U+202A to
 * U+202E, U+2066 to U+2069) shown as visible marks, "<U+202E>" for U+202E, instead of left to
 * reorder the rest of the line: a device (or a log) cannot make what came in read as something
 * else, and the mark says exactly which control came. Everything else is left as it is; text
 * without such a control comes back unchanged, without a copy. Any thread.
 */
QString withVisibleBidiControls(QString text);

/** One of the controls that withVisibleBidiControls() shows as a mark. */
constexpr bool isBidiControl(char16_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}
