// How received frames read: the text and display renderings against what they promise, the
// receive filter, and the auto-reply rule that answers a frame.

#include "fuzzcheck.h"

#include "receive/recvrender.h"
#include "sending/autoreplymatch.h"
#include "sending/hexconvert.h"

namespace {

void checkRendering(const QByteArray &frame)
{
    const QString text = bytesToText(frame);
    const int zero = frame.indexOf('\0');
    FUZZ_CHECK(text == QString::fromUtf8(zero < 0 ? frame : frame.left(zero)));

    // The display text: CR LF pairs as line breaks, blanks as no-break spaces, runs of other
    // white space as one blank, everything else unchanged.
    const QString shown = bytesToDisplayText(frame);
    QString expected;
    bool inRun = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
            expected += QLatin1Char('\n');
            ++i;
            inRun = false;
        } else if (c == QLatin1Char(' ')) {
            expected += QChar(QChar::Nbsp);
            inRun = false;
        } else if (QStringLiteral("\t\n\r\f").contains(c)) {
            if (!inRun)
                expected += QLatin1Char(' ');
            inRun = true;
        } else {
            expected += c;
            inRun = false;
        }
    }
    FUZZ_CHECK(shown == expected);

    const QString plain = plainLineBreaks(text);
    FUZZ_CHECK(!plain.contains(QLatin1Char('\r')));
    FUZZ_CHECK(plain.count(QLatin1Char('\n'))
               == text.count(QLatin1Char('\n')) + text.count(QLatin1Char('\r'))
                      - text.count(QLatin1String("\r\n")));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    const uint8_t flags = in.byte();
    const bool recvHex = flags & 1;
    QList<AutoReplyCfg> rules;
    const int ruleCount = in.byte() % 5;
    for (int i = 0; i < ruleCount; ++i) {
        AutoReplyCfg rule;
        rule.enable = true;
        rule.includeStr = QString::fromUtf8(in.bytes(12));
        rule.sendStr = QString::fromUtf8(in.bytes(24));
        rule.hexSend = in.byte() & 1;
        rules << rule;
    }
    const QString filter = QString::fromUtf8(in.bytes(12));
    const QByteArray frame = in.rest();

    checkRendering(frame);

    // The filter hides a frame exactly when it is on, set, and its text is not in the frame's
    // rendering.
    const QString rendering = recvHex ? bytesToHex(frame) : bytesToText(frame);
    FUZZ_CHECK(frameMatchText(frame, recvHex) == rendering);
    const bool hidden = isFilteredOut(flags & 2, filter, recvHex, frame);
    FUZZ_CHECK(hidden == ((flags & 2) && !filter.isEmpty() && !rendering.contains(filter)));

    // The first rule, in list order, whose condition the frame's text contains.
    const int chosen = findAutoReply(rules, frameMatchText(frame, recvHex));
    int expected = -1;
    for (int i = 0; i < rules.size() && expected < 0; ++i) {
        if (rendering.contains(rules.at(i).includeStr))
            expected = i;
    }
    FUZZ_CHECK(chosen == expected);
    if (chosen >= 0) {
        const AutoReplyCfg &rule = rules.at(chosen);
        const QByteArray reply = autoReplyBytes(rule);
        if (!rule.hexSend)
            FUZZ_CHECK(reply == rule.sendStr.toUtf8());
        else if (isHexValid(rule.sendStr))
            FUZZ_CHECK(reply == hexToBytes(rule.sendStr));
    }
    return 0;
}
