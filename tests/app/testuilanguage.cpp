/*
 * Checks the choice of the interface language against a table of cases, and the kept .ts file in
 * two ways: against the sources, by letting lupdate update a copy of it, and against the texts the
 * program shows once its translation is installed. Both .ts tests read the XML through readTs and
 * walk the entries it returns. The last test switches the language of the whole process, so it
 * ends by switching back to Chinese.
 */
#include "base/translation.h"
#include "base/uilanguage.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

// Which language the interface speaks, and that the English translation covers every text.
class TestUiLanguage : public QObject
{
    Q_OBJECT
private slots:
    void chooseUiLanguage_data();
    void chooseUiLanguage();
    void everyTextHasAnEnglishTranslation();
    void installedTranslationSpeaksEnglish();

private:
    // One message of a .ts file. Context and source together are the key by which
    // QCoreApplication::translate() finds a text.
    struct Entry
    {
        QString context;
        QString source;
        QString translation;
        // True only when the translation element carries no type attribute.
        bool finished = false;
    };
    static QList<Entry> readTs(const QString &path, QString *error);
};

// QTest keeps table cells by metatype, so this has to stand before addColumn<UiLanguage>() is
// used; Qt 5 does not compile that call without it.
Q_DECLARE_METATYPE(UiLanguage)

void TestUiLanguage::chooseUiLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("commandLine"); // the --lang value, "" when not given
    QTest::addColumn<QString>("stored");      // the "language" key of the settings file
    QTest::addColumn<UiLanguage>("language");

    const UiLanguage zh = UiLanguage::Chinese;
    const UiLanguage en = UiLanguage::English;
    QTest::newRow("American English") << "en-US"
                                      << ""
                                      << "" << en;
    QTest::newRow("German, as Qt names it") << "de_DE"
                                            << ""
                                            << "" << en;
    QTest::newRow("Japanese") << "ja-JP"
                              << ""
                              << "" << en;
    QTest::newRow("simplified Chinese") << "zh-CN"
                                        << ""
                                        << "" << zh;
    // Here a script stands between language and region, so the region is not the second part of
    // the name.
    QTest::newRow("traditional Chinese, with its script") << "zh-Hant-TW"
                                                          << ""
                                                          << "" << zh;
    QTest::newRow("bare Chinese") << "zh"
                                  << ""
                                  << "" << zh;
    // Shares its first letter with "zh", so a comparison of less than the whole language code
    // would fail here.
    QTest::newRow("Zulu is not Chinese") << "zu-ZA"
                                         << ""
                                         << "" << en;
    // The C and POSIX locales name no language, and Chinese is expected for them, unlike for
    // German or Japanese.
    QTest::newRow("C locale") << "C"
                              << ""
                              << "" << zh;
    QTest::newRow("C with a codeset") << "C.UTF-8"
                                      << ""
                                      << "" << zh;
    QTest::newRow("POSIX") << "POSIX"
                           << ""
                           << "" << zh;
    QTest::newRow("stored English on a Chinese system") << "zh-CN"
                                                        << ""
                                                        << "en" << en;
    QTest::newRow("stored Chinese on an English system") << "en-US"
                                                         << ""
                                                         << "zh" << zh;
    QTest::newRow("stored empty follows the system") << "de-DE"
                                                     << ""
                                                     << "" << en;
    // "fr" must count as no choice at all: read as "not Chinese" it would give English, while the
    // locale gives Chinese.
    QTest::newRow("stored nonsense follows the system") << "zh-CN"
                                                        << ""
                                                        << "fr" << zh;
    QTest::newRow("--lang en wins over the system") << "zh-CN"
                                                    << "en"
                                                    << "" << en;
    // Locale and stored key both point to English, so Chinese can only come from the command line.
    QTest::newRow("--lang zh wins over the stored key") << "en-US"
                                                        << "zh"
                                                        << "en" << zh;
    QTest::newRow("--lang en wins over stored Chinese") << "C"
                                                        << "en"
                                                        << "zh" << en;
    // The C locale alone would give Chinese, so English shows that the stored key is still asked
    // after "xx" is passed over.
    QTest::newRow("unknown --lang leaves it to the stored key") << "C"
                                                                << "xx"
                                                                << "en" << en;
}

void TestUiLanguage::chooseUiLanguage()
{
    QFETCH(QString, locale);
    QFETCH(QString, commandLine);
    QFETCH(QString, stored);
    // The leading :: is needed, as the plain name would find this slot, which takes no arguments.
    QTEST(::chooseUiLanguage(locale, commandLine, stored), "language");
}

// Walks the XML once and relies on its order: a context's name comes before its messages, and a
// source before its translation, which completes the entry. The error text is written only on
// failure, so callers pass in an empty string and check that it still is.
QList<TestUiLanguage::Entry> TestUiLanguage::readTs(const QString &path, QString *error)
{
    QList<Entry> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return entries;
    }
    QXmlStreamReader xml(&file);
    QString context;
    Entry entry;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            // Starting afresh keeps a message without a source from inheriting the one before it.
            entry = Entry{context, QString(), QString(), false};
        } else if (xml.name() == QLatin1String("source")) {
            entry.source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            // "unfinished" is new or changed, "vanished"/"obsolete" is no longer in the sources.
            entry.finished = xml.attributes().value(QLatin1String("type")).isEmpty();
            // readElementText() raises an error at a child element, so a plural message with
            // numerusform children makes the whole read fail.
            entry.translation = xml.readElementText();
            entries.append(entry);
        }
    }
    // Malformed XML ends the loop just as the end of the file does; without this check a partial
    // list would pass for a complete one.
    if (xml.hasError())
        *error = xml.errorString();
    return entries;
}

// Runs lupdate over the sources into a copy of the kept .ts: a text added to the sources and not
// yet translated shows up as unfinished, so the check covers the program, not only the file.
void TestUiLanguage::everyTextHasAnEnglishTranslation()
{
    if (!QFile::exists(QStringLiteral(ZINTAR_LUPDATE)))
        QSKIP("lupdate is not installed");
    // lupdate rewrites the file it is given, so it works on a copy and the kept file stays as it
    // is.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString copy = dir.filePath(QStringLiteral("zintar_en.ts"));
    QVERIFY(QFile::copy(QStringLiteral(ZINTAR_TS_FILE), copy));
    QProcess lupdate;
    lupdate.start(QStringLiteral(ZINTAR_LUPDATE),
                  {QStringLiteral("-locations"), QStringLiteral("none"),
                   QStringLiteral(ZINTAR_SOURCE_DIR), QStringLiteral("-ts"), copy});
    QVERIFY(lupdate.waitForFinished(120000));
    QCOMPARE(lupdate.exitCode(), 0);

    QString error;
    const QList<Entry> entries = readTs(copy, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // With no entries the loop below would find no problems and the test would pass without
    // checking anything.
    QVERIFY(!entries.isEmpty());
    // Collected rather than checked one by one, so that a single run names every faulty text.
    QStringList problems;
    // Takes one digit only: "%12" counts as "%1".
    static const QRegularExpression placeholder(QStringLiteral("%\\d"));
    for (const Entry &e : entries) {
        QStringList sourceMarks;
        QStringList translationMarks;
        for (auto it = placeholder.globalMatch(e.source); it.hasNext();)
            sourceMarks << it.next().captured();
        for (auto it = placeholder.globalMatch(e.translation); it.hasNext();)
            translationMarks << it.next().captured();
        // Sorted because a translation may change the order: "%1 of %2" and "%2: %1" both give %1,
        // %2. A placeholder used twice on one side and once on the other still differs.
        sourceMarks.sort();
        translationMarks.sort();
        // An entry marked "vanished" is not finished either, so a text gone from the sources is
        // reported here until it leaves the kept file.
        if (!e.finished || e.translation.trimmed().isEmpty())
            problems << QStringLiteral("untranslated %1: %2").arg(e.context, e.source);
        else if (sourceMarks != translationMarks)
            problems << QStringLiteral("placeholders differ %1: %2").arg(e.context, e.source);
    }
    QVERIFY2(problems.isEmpty(), qUtf8Printable(problems.join(QLatin1Char('\n'))));
}

// The translation built into the program is the one kept in the repository, and switching back
// to Chinese gives the written texts again.
void TestUiLanguage::installedTranslationSpeaksEnglish()
{
    QString error;
    const QList<Entry> entries = readTs(QStringLiteral(ZINTAR_TS_FILE), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(!entries.isEmpty());

    QVERIFY(useUiLanguage(UiLanguage::English));
    for (const Entry &e : entries) {
        // The temporary byte arrays live until the end of the full expression, so the pointers
        // stay valid during the call.
        const QString shown = QCoreApplication::translate(e.context.toUtf8().constData(),
                                                          e.source.toUtf8().constData());
        // translate() returns the source text when it finds no translation, so a missing one shows
        // up as a difference.
        QCOMPARE(shown, e.translation);
    }
    QVERIFY(useUiLanguage(UiLanguage::Chinese));
    // The list was checked for being empty above, which constFirst() requires.
    const Entry &first = entries.constFirst();
    QCOMPARE(QCoreApplication::translate(first.context.toUtf8().constData(),
                                         first.source.toUtf8().constData()),
             first.source);
}

// A QCoreApplication is enough for looking up translations, so the test needs no display.
QTEST_GUILESS_MAIN(TestUiLanguage)
#include "testuilanguage.moc"
