#pragma once

#include "base/uilanguage.h"

/**
 * Puts the program's texts into the language: installs the English translation built into the
 * program (":/i18n/zintar_en.qm") on the application object, or takes it away again for Chinese,
 * the language the texts are written in. Needs the application object; call it again to switch.
 * Texts already shown keep their language: choose before the windows are built.
 *
 * Returns false when the English translation cannot be loaded; the program then stays Chinese.
 */
bool useUiLanguage(UiLanguage language);

/** The resource path of the English translation. */
QString englishTranslationPath();
