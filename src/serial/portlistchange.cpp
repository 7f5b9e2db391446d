/*
 * Compares two port lists and words the difference; both directions go through onlyIn() with its
 * arguments swapped.
 */
#include "serial/portlistchange.h"

#include "serial/myserialportinfo.h"

#include <QCoreApplication>
#include <QSet>

namespace {
QStringList onlyIn(const QStringList &list, const QStringList &other)
{
    const QSet<QString> otherSet(other.cbegin(), other.cend());
    QSet<QString> seen;
    QStringList out;
    for (const QString &entry : list) {
        // The seen set drops repeats while out keeps list's order: {A, B, A} against {B} gives
        // {A}.
        if (!otherSet.contains(entry) && !seen.contains(entry)) {
            seen.insert(entry);
            out << entry;
        }
    }
    return out;
}
} // namespace

PortListChange portListChange(const QStringList &before, const QStringList &after)
{
    // Whole entries are compared, description included, so COM3-x turning into COM3-y counts as
    // one removed and one added, and the message names COM3 in both halves.
    return {onlyIn(before, after), onlyIn(after, before)};
}

QString portListChangeMessage(const PortListChange &change)
{
    // Said by the main window, and translated under its name.
    const auto names = [](const QStringList &entries) {
        QString out;
        for (const QString &entry : entries)
            out += MySerialPortInfo::portNameOfEntry(entry) + QLatin1Char(' ');
        return out;
    };
    QString message;
    if (!change.removed.isEmpty())
        message +=
            QCoreApplication::translate("MainWindow", "%1已被移除  ").arg(names(change.removed));
    if (!change.added.isEmpty())
        message += QCoreApplication::translate("MainWindow", "新添加%1").arg(names(change.added));
    return message;
}
