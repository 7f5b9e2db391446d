#include "sending/hexconvert.h"

#include "base/verboselog.h"

#include <QDebug>

QString bytesToHex(const QByteArray &data)
{
    static const char digits[] = "0123456789abcdef";
    QString out(data.size() * 3, Qt::Uninitialized);
    QChar *p = out.data();
    for (const char c : data) {
        const auto b = static_cast<unsigned char>(c);
        *p++ = QLatin1Char(digits[b >> 4]);
        *p++ = QLatin1Char(digits[b & 0x0f]);
        *p++ = QLatin1Char(' ');
    }
    return out;
}

namespace {

int hexDigitValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// A piece of hex text: one or two hexadecimal digits and nothing else. A sign, a "0x" prefix or
// any other character makes it no piece at all; a lenient integer parse read "-1" as 0xff.
int pieceValue(QStringView piece)
{
    if (piece.isEmpty() || piece.size() > 2)
        return -1;
    int value = 0;
    for (const QChar c : piece) {
        const int digit = hexDigitValue(c);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

} // namespace

QByteArray hexToBytes(const QString &text)
{
    const QString t = text.simplified();
    QByteArray out;
    out.reserve(t.size() / 3 + 1);
    for (int offset = 0; offset < t.size(); offset += 3) {
        const int value = pieceValue(QStringView(t).mid(offset, 3).trimmed());
        out.append(value >= 0 ? char(value) : char(0));
    }
    return out;
}

bool isHexValid(const QString &text)
{
    if (text.isEmpty())
        return true;
    if (text.size() == 1)
        return pieceValue(text) >= 0;
    // Split at the blanks of the simplified text, empty pieces kept: a text of blanks alone is
    // one empty piece, which is not hex and would send nothing.
    const QString simplified = text.simplified();
    const QStringView t(simplified);
    for (int start = 0;;) {
        int end = t.indexOf(QLatin1Char(' '), start);
        if (end < 0)
            end = t.size();
        const QStringView piece = t.mid(start, end - start);
        if (piece.size() != 2)
            return false;
        if (pieceValue(piece) < 0) {
            verboseDebug("input hex illegal");
            return false;
        }
        if (end == t.size())
            return true;
        start = end + 1;
    }
}

bool isCompactHex(const QString &text)
{
    for (const QChar c : text) {
        if (hexDigitValue(c) < 0)
            return false;
    }
    return true;
}

QString spaceHexPairs(const QString &text)
{
    const QString t = text.trimmed();
    const bool odd = t.size() % 2 != 0;
    const int paired = odd ? t.size() - 1 : t.size();
    QString out;
    out.reserve(t.size() * 3 / 2 + 3);
    for (int i = 0; i < paired; i += 2) {
        out.append(t.constData() + i, 2);
        out += QLatin1Char(' ');
    }
    if (odd) {
        out += QLatin1Char('0');
        out += t.at(t.size() - 1);
    }
    out = out.trimmed();
    verboseDebug() << (odd ? "true" : "false") << out;
    return out;
}
