#include "receive/recvrender.h"

#include "sending/hexconvert.h"

QString bytesToText(const QByteArray &data)
{
    const int zero = data.indexOf('\0');
    return QString::fromUtf8(data.constData(), zero < 0 ? data.size() : zero);
}

QString bytesToDisplayText(const QByteArray &data)
{
    // Rewritten in place: the result is never longer than the text.
    QString text = bytesToText(data);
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

RecvRun frameRun(FrameLayout layout, bool received, const QString &timeStamp,
                 const QByteArray &data, bool recvHex, bool asArrived)
{
    RecvRun run;
    run.received = received;
    switch (layout) {
    case FrameLayout::Line:
        run.mark = timeStamp + (received ? QStringLiteral(" 收: ") : QStringLiteral(" 发: "));
        break;
    case FrameLayout::ReceivedParagraph:
        run.mark = QStringLiteral("收: ");
        break;
    case FrameLayout::SentParagraph:
        run.mark = QStringLiteral("发: ");
        break;
    case FrameLayout::Continuation:
        break;
    }
    if (received && recvHex)
        run.text = bytesToHex(data);
    else if (layout == FrameLayout::Continuation && asArrived)
        run.text = plainLineBreaks(bytesToText(data));
    else
        run.text = bytesToDisplayText(data);
    return run;
}
