/*
 * Chooses between Chinese and English from the command line, the stored setting and the system
 * locale, in that order. It also keeps a process-wide count of language changes, by which a reader
 * can tell that texts it kept are out of date.
 */
#include "base/uilanguage.h"

#include <QLocale>

#include <atomic>

namespace {
std::atomic<int> languageSerial{0};
} // namespace

int uiLanguageSerial()
{
    // Relaxed order covers the count alone; a new value does not promise that other data written
    // before it is visible.
    return languageSerial.load(std::memory_order_relaxed);
}

void noteUiLanguageChanged()
{
    languageSerial.fetch_add(1, std::memory_order_relaxed);
}

UiLanguage chooseUiLanguage(const QString &systemLocale, const QString &commandLineChoice,
                            const QString &storedChoice)
{
    // An unrecognised value such as "fr" counts as no choice, and the next source decides.
    for (const QString &choice : {commandLineChoice, storedChoice}) {
        const QString setting = languageSetting(choice);
        if (!setting.isEmpty())
            return setting == QLatin1String("zh") ? UiLanguage::Chinese : UiLanguage::English;
    }
    if (systemLocale.isEmpty() || systemLocale == QLatin1String("C")
        || systemLocale.startsWith(QLatin1String("C."))
        || systemLocale.startsWith(QLatin1String("POSIX")))
        return UiLanguage::Chinese;
    // "zh", "zh_CN", "zh-Hans-CN"; not "zu" or a language code that merely starts with z.
    const QString language = systemLocale.section(QLatin1Char('_'), 0, 0)
                                 .section(QLatin1Char('-'), 0, 0)
                                 .section(QLatin1Char('.'), 0, 0)
                                 .toLower();
    // "zh_CN.UTF-8" is cut to "zh"; "de_DE" becomes "de" and gets English.
    return language == QLatin1String("zh") ? UiLanguage::Chinese : UiLanguage::English;
}

QString languageSetting(const QString &value)
{
    if (value == QLatin1String("zh") || value == QLatin1String("en"))
        return value;
    return QString();
}

QString systemLocaleName()
{
    const QLocale system = QLocale::system();
    if (system.language() == QLocale::C)
        return QStringLiteral("C");
    const QStringList languages = system.uiLanguages();
    return languages.isEmpty() ? system.name() : languages.constFirst();
}
