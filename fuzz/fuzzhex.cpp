// The hexadecimal text conversions and the send box's composition, against a plain statement of
// the rules: a piece is two hex digits (or the whole text one digit), nothing else.

#include "fuzzcheck.h"

#include "sending/sendcompose.h"
#include "sending/hexconvert.h"

#include <QRegularExpression>

#include <cmath>

namespace {

void dropDebugLines(QtMsgType, const QMessageLogContext &, const QString &) {}

bool modelHexValid(const QString &text)
{
    static const QRegularExpression single(QStringLiteral("^[0-9A-Fa-f]$"));
    static const QRegularExpression spaced(QStringLiteral("^[0-9A-Fa-f]{2}( [0-9A-Fa-f]{2})*$"));
    if (text.isEmpty())
        return true;
    if (text.size() == 1)
        return single.match(text).hasMatch();
    return spaced.match(text.simplified()).hasMatch();
}

bool modelCompactHex(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("\\A[0-9A-Fa-f]*\\z"));
    return digits.match(text).hasMatch();
}

void checkText(const QString &text, bool autoLine)
{
    const bool valid = isHexValid(text);
    FUZZ_CHECK(valid == modelHexValid(text));
    FUZZ_CHECK(isCompactHex(text) == modelCompactHex(text));

    const QByteArray bytes = hexToBytes(text);
    const QString simplified = text.simplified();
    FUZZ_CHECK(bytes.size() == (simplified.size() + 2) / 3);
    if (valid && !text.isEmpty()) {
        // What is sent reads back as what was typed, in lower case.
        const QString canonical =
            text.size() == 1 ? QStringLiteral("0") + text.toLower() : simplified.toLower();
        FUZZ_CHECK(bytesToHex(bytes) == canonical + QLatin1Char(' '));
    }
    if (isCompactHex(text)) {
        const QString spaced = spaceHexPairs(text);
        FUZZ_CHECK(isHexValid(spaced));
        FUZZ_CHECK(spaced.size() == (text.size() + 1) / 2 * 3 - 1 || text.isEmpty());
    }

    for (const bool hex : {true, false}) {
        const ComposedSend manual = composeManualSend(text, hex, autoLine);
        FUZZ_CHECK((manual.result == ComposedSend::Empty) == text.isEmpty());
        if (manual.result == ComposedSend::Ok) {
            if (hex) {
                // Nothing that passes sends no bytes, or other bytes than it shows.
                FUZZ_CHECK(!manual.bytes.isEmpty());
                FUZZ_CHECK(isHexValid(manual.shownText));
                FUZZ_CHECK(manual.bytes == hexToBytes(manual.shownText));
            } else {
                FUZZ_CHECK(manual.bytes == manual.shownText.toUtf8());
            }
        } else if (manual.result == ComposedSend::InvalidHex) {
            FUZZ_CHECK(hex && !valid && !isCompactHex(text));
        }

        const ComposedSend timed = composeTimedSend(text, hex, autoLine);
        FUZZ_CHECK(timed.shownText == simplified);
        FUZZ_CHECK((timed.result == ComposedSend::Empty) == simplified.isEmpty());
        if (timed.result == ComposedSend::Ok) {
            if (hex) {
                FUZZ_CHECK(!timed.bytes.isEmpty());
                FUZZ_CHECK(timed.bytes == hexToBytes(simplified));
            } else {
                FUZZ_CHECK(timed.bytes
                           == simplified.toUtf8() + (autoLine ? QByteArray("\r\n") : QByteArray()));
            }
        }
    }

    const float interval = repeatIntervalForFrequency(text);
    FUZZ_CHECK(std::isfinite(interval) && interval >= 1.0f && interval <= 1.0e8f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QtMessageHandler installed = qInstallMessageHandler(dropDebugLines);
    Q_UNUSED(installed)
    FuzzInput in(data, size);
    const uint8_t flags = in.byte();
    const QByteArray raw = in.rest();

    // Typed text is UTF-16 inside the program; reading the bytes as UTF-16 now and then also
    // brings in lone surrogates and characters no UTF-8 decoder would make.
    const QString text =
        (flags & 1) ? QString(reinterpret_cast<const QChar *>(raw.constData()), raw.size() / 2)
                    : QString::fromUtf8(raw);
    checkText(text, flags & 2);

    // Any bytes survive the trip through the shown hex form.
    const QString shown = bytesToHex(raw);
    FUZZ_CHECK(isHexValid(shown));
    FUZZ_CHECK(hexToBytes(shown) == raw);
    return 0;
}
