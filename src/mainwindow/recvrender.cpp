#include "mainwindow/recvrender.h"

#include "sending/hexconvert.h"

QString bytesToText(const QByteArray &data)
{
    const int zero = data.indexOf('\0');
    return QString::fromUtf8(data.constData(), zero < 0 ? data.size() : zero);
}

QString bytesToHtml(const QByteArray &data)
{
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

int timeStampToMsecs(const QString &timeStamp)
{
    if (timeStamp.size() != 12 || timeStamp.at(2) != QLatin1Char(':')
        || timeStamp.at(5) != QLatin1Char(':') || timeStamp.at(8) != QLatin1Char('.'))
        return -1;
    auto digits = [&timeStamp](int from, int count) {
        int value = 0;
        for (int i = from; i < from + count; ++i) {
            const int d = timeStamp.at(i).unicode() - '0';
            if (d < 0 || d > 9)
                return -1;
            value = value * 10 + d;
        }
        return value;
    };
    const int h = digits(0, 2), m = digits(3, 2), s = digits(6, 2), ms = digits(9, 3);
    if (h < 0 || m < 0 || s < 0 || ms < 0 || h > 23 || m > 59 || s > 59)
        return -1;
    return ((h * 60 + m) * 60 + s) * 1000 + ms;
}

QString msecsToTimeStamp(int msecs)
{
    const int ms = msecs % 1000;
    const int s = msecs / 1000 % 60;
    const int m = msecs / 60000 % 60;
    const int h = msecs / 3600000;
    const char text[] = {char('0' + h / 10), char('0' + h % 10), ':', char('0' + m / 10),
                         char('0' + m % 10), ':', char('0' + s / 10), char('0' + s % 10), '.',
                         char('0' + ms / 100), char('0' + ms / 10 % 10), char('0' + ms % 10)};
    return QString::fromLatin1(text, int(sizeof text));
}
