/*
 * Turns the text of a send box into the bytes to transmit and the text to display, once for a
 * manual send and once for a timed one, and derives the timer period. Both conversions are pure
 * functions that report refusal through the result field, so a caller must look at result before
 * using bytes.
 */
#include "sending/sendcompose.h"

#include "sending/hexconvert.h"

#include <cmath>

ComposedSend composeManualSend(const QString &text, bool sendHex, bool autoLine)
{
    ComposedSend out;
    if (text.isEmpty()) {
        out.result = ComposedSend::Empty;
        return out;
    }
    if (sendHex) {
        // The spaced form is tried first, so text already valid is shown exactly as typed; only
        // the fallback rewrites it.
        if (isHexValid(text)) {
            out.bytes = hexToBytes(text);
            out.shownText = text;
        } else if (isCompactHex(text)) {
            out.shownText = spaceHexPairs(text);
            out.bytes = hexToBytes(out.shownText);
        } else {
            out.result = ComposedSend::InvalidHex;
        }
        return out;
    }
    const QString escape = QStringLiteral("\\r\\n");
    const QString crlf = QStringLiteral("\r\n");
    out.shownText = text;
    out.shownText.replace(escape, crlf);
    // The escape is replaced again in the UTF-8 bytes, since those come from text and not from
    // shownText.
    out.bytes = text.toUtf8().replace(escape.toUtf8(), crlf.toUtf8());
    if (autoLine) {
        out.bytes += "\r\n";
        out.shownText += crlf;
    }
    return out;
}

ComposedSend composeTimedSend(const QString &text, bool sendHex, bool autoLine)
{
    ComposedSend out;
    out.shownText = text.simplified();
    if (out.shownText.isEmpty()) {
        out.result = ComposedSend::Empty;
        return out;
    }
    if (sendHex) {
        // On refusal bytes stays empty, while shownText keeps the simplified text.
        if (!isHexValid(out.shownText))
            out.result = ComposedSend::InvalidHex;
        else
            out.bytes = hexToBytes(out.shownText);
        return out;
    }
    out.bytes = out.shownText.toUtf8();
    if (autoLine)
        out.bytes += "\r\n";
    return out;
}

float repeatIntervalForFrequency(const QString &text)
{
    const float f = text.toFloat();
    // A negative or non-finite frequency would give a period the timer cannot run with; it is
    // refused like zero.
    if (!std::isfinite(f) || f < 0.00001f || f > 1000.0f)
        return 1000.0f;
    // 0.5 Hz gives 2000 ms and the upper limit of 1000 Hz gives 1 ms.
    return (1.0f / f) * 1000.0f;
}
