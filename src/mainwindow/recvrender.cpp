/*
 * Turns received bytes into the strings that are shown or searched. bytesToText does the decoding,
 * and the markup, display and text filter paths all build on its result, so what follows a zero
 * byte is missing from each of them. Only the hex side of the filter works on the whole frame. No
 * state is kept between calls.
 */
#include "mainwindow/recvrender.h"

#include "sending/hexconvert.h"

QString bytesToText(const QByteArray &data)
{
    const int zero = data.indexOf('\0');
    return QString::fromUtf8(data.constData(), zero < 0 ? data.size() : zero);
}

QString bytesToHtml(const QByteArray &data)
{
    // Escaping has to come first: done later, it would also escape the "&" and "<" of the markup
    // added below.
    QString html = bytesToText(data).toHtmlEscaped();
    html.replace(QLatin1Char(' '), QLatin1String("&nbsp;"));
    html.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    return html;
}

QString bytesToDisplayText(const QByteArray &data)
{
    const QString text = bytesToText(data);
    QString out;
    out.reserve(text.size());
    bool inWhiteRun = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // The pair is tested before the lone characters, so "\t\n\r\nb" gives one blank, a line
        // break and "b".
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
            out += QLatin1Char('\n');
            ++i;
            inWhiteRun = false;
        } else if (c == QLatin1Char(' ')) {
            out += QChar(QChar::Nbsp);
            inWhiteRun = false;
        } else if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')
                   || c == QLatin1Char('\f')) {
            if (!inWhiteRun)
                out += QLatin1Char(' ');
            inWhiteRun = true;
        } else {
            out += c;
            inWhiteRun = false;
        }
    }
    return out;
}

QString plainLineBreaks(QString text)
{
    if (text.contains(QLatin1Char('\r'))) {
        // Pairs go first; otherwise the CR and the LF of one pair would each count as a break.
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    return text;
}

bool isFilteredOut(bool filterOn, const QString &filterText, bool asHex, const QByteArray &data)
{
    if (!filterOn || filterText.isEmpty())
        return false;
    const QString rendering = asHex ? bytesToHex(data) : bytesToText(data);
    return !rendering.contains(filterText, Qt::CaseSensitive);
}
