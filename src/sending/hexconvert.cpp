#include "sending/hexconvert.h"

#include <QDebug>
#include <QStringList>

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

QByteArray hexToBytes(const QString &text)
{
    const QString t = text.simplified();
    QByteArray out;
    out.reserve(t.size() / 3 + 1);
    for (int offset = 0; offset < t.size(); offset += 3) {
        bool ok = false;
        const int value = t.mid(offset, 3).toInt(&ok, 16);
        out.append(ok ? char(value & 0xff) : char(0));
    }
    return out;
}

bool isHexValid(const QString &text)
{
    if (text.size() < 2)
        return true;
    const QStringList pieces = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &piece : pieces) {
        if (piece.size() != 2)
            return false;
        bool ok = false;
        piece.toInt(&ok, 16);
        if (!ok) {
            qDebug("input hex illegal");
            return false;
        }
    }
    return true;
}

bool isCompactHex(const QString &text)
{
    for (const QChar c : text) {
        const QChar u = c.toUpper();
        const bool digit = u >= QLatin1Char('0') && u <= QLatin1Char('9');
        const bool letter = u >= QLatin1Char('A') && u <= QLatin1Char('F');
        if (!digit && !letter)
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
        out += t.midRef(i, 2);
        out += QLatin1Char(' ');
    }
    if (odd) {
        out += QLatin1Char('0');
        out += t.at(t.size() - 1);
    }
    out = out.trimmed();
    qDebug() << (odd ? "true" : "false") << out;
    return out;
}
