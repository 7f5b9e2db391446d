#pragma once

// Collects the warning Qt prints when an on_<objectName>_<signal> slot finds nothing to connect
// to: a renamed widget silently breaks its slot, and this is the only trace it leaves.

#include <QString>
#include <QStringList>
#include <QtGlobal>

class ConnectWarnings
{
public:
    ConnectWarnings()
    {
        list().clear();
        previous = qInstallMessageHandler(collect);
    }
    ~ConnectWarnings() { stop(); }

    /** Stops collecting and returns what was collected. */
    QStringList stop()
    {
        if (previous) {
            qInstallMessageHandler(previous);
            previous = nullptr;
        }
        return list();
    }

private:
    static QStringList &list()
    {
        static QStringList warnings;
        return warnings;
    }
    static void collect(QtMsgType type, const QMessageLogContext &, const QString &msg)
    {
        if (type == QtWarningMsg && msg.contains(QLatin1String("No matching signal")))
            list() << msg;
    }

    QtMessageHandler previous = nullptr;
};
