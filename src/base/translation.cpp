#include "base/translation.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTranslator>
#include <QtDebug>

// The translation is compiled into this static library; the linker would drop it unreferenced.
static void initTranslationResource()
{
    Q_INIT_RESOURCE(translations);
}

QString englishTranslationPath()
{
    return QStringLiteral(":/i18n/zintar_en.qm");
}

bool useUiLanguage(UiLanguage language)
{
    // Owned by the application object, so a test that makes a new one starts without.
    static QPointer<QTranslator> installed;
    // Start-up asks once the command line is read and again with the stored choice, mostly for
    // the language already in use: then there is nothing to load again.
    if ((language == UiLanguage::English) == !installed.isNull())
        return true;
    noteUiLanguageChanged();
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed.data();
    }
    if (language == UiLanguage::Chinese)
        return true;
    initTranslationResource();
    auto *english = new QTranslator(QCoreApplication::instance());
    if (!english->load(englishTranslationPath()) || !QCoreApplication::installTranslator(english)) {
        qDebug("the English translation could not be loaded; the texts stay Chinese");
        delete english;
        return false;
    }
    installed = english;
    return true;
}
