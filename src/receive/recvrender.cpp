/*
 * Turns a frame's bytes into the strings that are shown and searched. Text goes through
 * bytesToText for both uses, so what follows a zero byte is neither shown nor matched as text,
 * while the hex branches pass on the whole frame. frameRun joins a mark chosen by layout to the
 * data. The filter searches the text before display rewriting, so a typed blank still matches
 * although the area shows a no-break space.
 */
#include "receive/recvrender.h"

#include "base/uilanguage.h"
#include "sending/hexconvert.h"
#include "base/bidicontrols.h"
#include "serial/frame.h"

#include <QCoreApplication>

namespace {

// The direction marks of the receive area, translated once per language rather than per frame.
struct DirectionMarks
{
    QString receivedLine; // after a time stamp
    QString sentLine;
    QString receivedParagraph;
    QString sentParagraph;
};

const DirectionMarks &directionMarks()
{
    static DirectionMarks marks;
    static int translatedFor = -1;
    // The marks are kept until the language serial changes, then all four are rebuilt together.
    if (translatedFor != uiLanguageSerial()) {
        translatedFor = uiLanguageSerial();
        const QString received = QCoreApplication::translate("RecvRender", "收");
        const QString sent = QCoreApplication::translate("RecvRender", "发");
        marks.receivedLine = QLatin1Char(' ') + received + QLatin1String(": ");
        marks.sentLine = QLatin1Char(' ') + sent + QLatin1String(": ");
        marks.receivedParagraph = received + QLatin1String(": ");
        marks.sentParagraph = sent + QLatin1String(": ");
    }
    return marks;
}

} // namespace

QString bytesToText(const QByteArray &data)
{
    // indexOf gives -1 without a zero byte, and then all bytes count; 41 00 42 reads as "A", and a
    // leading zero gives an empty text.
    const int zero = data.indexOf('\0');
    return QString::fromUtf8(data.constData(), zero < 0 ? data.size() : zero);
}

QString bytesToDisplayText(const QByteArray &data)
{
    // Rewritten in place: the result is never longer than the text.
    QString text = bytesToText(data);
    // out never passes in, as each step writes at most one character for those it reads, so
    // nothing is overwritten unread.
    QChar *out = text.data();
    const QChar *in = out;
    const QChar *const end = in + text.size();
    bool inWhiteRun = false;
    for (; in < end; ++in) {
        const char16_t c = in->unicode();
        if (c == u'\r' && in + 1 < end && in[1] == QLatin1Char('\n')) {
            *out++ = QLatin1Char('\n');
            ++in;
            inWhiteRun = false;
        } else if (c == u' ') {
            *out++ = QChar(QChar::Nbsp);
            inWhiteRun = false;
        } else if (c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f') {
            // Only the first of a run writes a blank; a space ends the run, so tab, tab, space
            // gives one blank and one no-break space.
            if (!inWhiteRun)
                *out++ = QLatin1Char(' ');
            inWhiteRun = true;
        } else {
            *out++ = *in;
            inWhiteRun = false;
        }
    }
    text.truncate(int(out - text.constData()));
    return text;
}

QString plainLineBreaks(QString text)
{
    if (text.contains(QLatin1Char('\r'))) {
        // Pairs go first: replacing lone CRs before them would turn each CR LF into two breaks.
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    return text;
}

QString frameMatchText(const QByteArray &data, bool asHex)
{
    return asHex ? bytesToHex(data) : bytesToText(data);
}

bool isFilteredOut(bool filterOn, const QString &filterText, bool asHex, const QByteArray &data)
{
    if (!filterOn || filterText.isEmpty())
        return false;
    return !frameMatchText(data, asHex).contains(filterText, Qt::CaseSensitive);
}

RecvRun frameRun(FrameLayout layout, bool received, qint64 timeMs, const QByteArray &data,
                 bool recvHex, bool asArrived)
{
    RecvRun run;
    run.received = received;
    const DirectionMarks &marks = directionMarks();
    switch (layout) {
    case FrameLayout::Line:
        run.mark = frameTimeText(timeMs) + (received ? marks.receivedLine : marks.sentLine);
        break;
    case FrameLayout::ReceivedParagraph:
        run.mark = marks.receivedParagraph;
        break;
    case FrameLayout::SentParagraph:
        run.mark = marks.sentParagraph;
        break;
    case FrameLayout::Continuation:
        break;
    }
    // Hex is tested before the layout, so asArrived makes a difference to text continuations only.
    if (received && recvHex)
        run.text = bytesToHex(data);
    else if (layout == FrameLayout::Continuation && asArrived)
        run.text = withVisibleBidiControls(plainLineBreaks(bytesToText(data)));
    else
        run.text = withVisibleBidiControls(bytesToDisplayText(data));
    return run;
}
