#pragma once

#include <QByteArray>
#include <QString>

/** What the send button or the timer makes of the send box: the bytes, the text to show. */
struct ComposedSend
{
    enum Result { Ok, Empty, InvalidHex };
    Result result = Ok;
    QByteArray bytes;
    QString shownText;
};

/**
 * The send button's conversion. Hex mode accepts the spaced form as typed, or the compact form
 * re-spaced ("1F0A2" shows as "1F 0A 02"). Text mode sends UTF-8 with every typed "\r\n"
 * (backslash, r, backslash, n) turned into CR LF, and CR LF appended when autoLine is on.
 */
ComposedSend composeManualSend(const QString &text, bool sendHex, bool autoLine);

/**
 * The timer's conversion: the simplified text (inner white space, line breaks included, as one
 * blank); hex must be in the spaced form; CR LF is appended to the bytes only; the "\r\n" escape
 * is not read here. An empty simplified text gives Empty.
 */
ComposedSend composeTimedSend(const QString &text, bool sendHex, bool autoLine);

/**
 * Timed-send period in milliseconds for the frequency field (Hz): 1000 / f. Text that is not a
 * number, a frequency too close to zero, above 1000 Hz, negative or not finite all give 1000 ms,
 * so the timer always gets a period it can run with.
 */
float repeatIntervalForFrequency(const QString &text);
