#pragma once

#include <QDebug>
#include <QLoggingCategory>

/**
 * The category of the chatty debug lines: one for every received frame, every send, every setting
 * changed and every online reply. It is off unless switched on, so a normal run writes nothing
 * while data flows:
 *     QT_LOGGING_RULES="zintar.verbose.debug=true" zintar
 * Lines that report a problem (a file that cannot be used, a port that fails to open) stay in
 * plain qDebug().
 */
Q_DECLARE_LOGGING_CATEGORY(verboseLog)

/**
 * Used like qDebug(), printf style or streamed. When the category is on, the line is written as a
 * plain debug line, with no category name before it, so it reads exactly as it always has; when
 * off, its arguments are not even evaluated.
 */
#define verboseDebug                                                                               \
    for (bool verboseOn = verboseLog().isDebugEnabled(); verboseOn; verboseOn = false)             \
    QMessageLogger(QT_MESSAGELOG_FILE, QT_MESSAGELOG_LINE, QT_MESSAGELOG_FUNC).debug
