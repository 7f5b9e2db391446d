#pragma once

#include <QString>

/** The languages of the interface. Chinese is the one the program is written in. */
enum class UiLanguage { Chinese, English };

/**
 * The language the interface speaks. The --lang value wins, then the "language" setting of the
 * settings file, then the system: Chinese for a Chinese locale ("zh_CN", "zh-Hant-TW", ...) and
 * for the bare C/POSIX locale, English for every other. A choice is "zh" or "en"; "" (or anything
 * else) leaves it to the next one.
 */
UiLanguage chooseUiLanguage(const QString &systemLocale, const QString &commandLineChoice,
                            const QString &storedChoice);

/** A "language" value as the program keeps it: "zh" or "en"; anything else is "" (the system's). */
QString languageSetting(const QString &value);

/**
 * Counts the changes of the installed language (noteUiLanguageChanged()): a text translated once
 * and kept, for speed, is translated again when this has changed.
 */
int uiLanguageSerial();
void noteUiLanguageChanged();

/**
 * The locale the interface follows: the first of the user's interface languages ("de-DE",
 * "zh-Hans-CN"), or "C" when the process runs in the bare C/POSIX locale (where a LANGUAGE list
 * would otherwise be taken, which the C locale ignores).
 */
QString systemLocaleName();
