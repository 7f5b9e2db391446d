#pragma once

#include <QStringList>

/** How the system's port list changed between two scans, entry by entry. */
struct PortListChange
{
    QStringList removed; // in the order of the old list
    QStringList added;   // in the order of the new list

    bool isEmpty() const { return removed.isEmpty() && added.isEmpty(); }
};

/** The entries only in the old list and those only in the new one, each named once. */
PortListChange portListChange(const QStringList &before, const QStringList &after);

/**
 * The toast that tells a change: the removed ports' names, then "已被移除  ", then "新添加" and
 * the added ports' names, each name followed by a space.
 */
QString portListChangeMessage(const PortListChange &change);
