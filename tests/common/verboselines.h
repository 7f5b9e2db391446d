#pragma once

// Switches the chatty debug lines (category zintar.verbose, off by default) on for as long as it
// lives, for a test that pins one of them with QTest::ignoreMessage.

#include <QLoggingCategory>

class VerboseLinesOn
{
public:
    VerboseLinesOn()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("zintar.verbose.debug=true"));
    }
    ~VerboseLinesOn() { QLoggingCategory::setFilterRules(QString()); }
    VerboseLinesOn(const VerboseLinesOn &) = delete;
    VerboseLinesOn &operator=(const VerboseLinesOn &) = delete;
};
