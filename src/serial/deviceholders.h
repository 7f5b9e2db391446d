#pragma once

#include <QString>
#include <QStringList>

/**
 * The names of the other programs that have the device at devicePath open (a link to it is
 * resolved first), each once, in no particular order. A reader beside this one takes bytes
 * from the same line, so the user is told. Linux looks through /proc/<pid>/fd of the processes
 * this user may see; elsewhere the list is always empty.
 */
QStringList otherProgramsHolding(const QString &devicePath);

/** The words a port's opener shows for them: empty for none. */
QString sharedPortNotice(const QStringList &programs);
