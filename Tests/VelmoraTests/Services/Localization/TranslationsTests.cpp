/*
 * Tests the built-in translation data and the lookup rules. Translations::dictionary maps each
 * AppLanguage except system to a Table from dotted keys to texts, and the tables include the
 * DesktopTexts entries. The tests compare every table's keys with English and check key form,
 * numbered places and ellipses. They pin sample texts per language and run lookup's fallback order
 * on small hand-built dictionaries. A last test scans the source tree for key literals and
 * requires each key to be translated in every language.
 */
#include "Fixtures/QtPrinters.h"
#include "Services/Localization/DesktopTexts.h"
#include "Services/Localization/Translations.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// The ten languages that have a table; system is absent because it has no table of its own.
const AppLanguage translatedLanguages[]
    = { AppLanguage::en, AppLanguage::ko, AppLanguage::ja, AppLanguage::zhHans, AppLanguage::zhHant,
          AppLanguage::de, AppLanguage::fr, AppLanguage::es, AppLanguage::ptBR, AppLanguage::it };

// Builds a set from the table's keys so the tests can take set differences.
QSet<QString> keysOf(const Translations::Table& table)
{
    return QSet<QString>(table.keyBegin(), table.keyEnd());
}

} // namespace

TEST(TranslationsTests, holdsOneTableForEachTranslatedLanguageAndNoneForSystem)
{
    const auto& dictionary = Translations::dictionary();
    // Exactly ten tables, matching translatedLanguages.
    EXPECT_EQ(dictionary.size(), 10);
    for (AppLanguage language : translatedLanguages)
        EXPECT_TRUE(dictionary.contains(language)) << rawValue(language).toStdString();
    EXPECT_FALSE(dictionary.contains(AppLanguage::system));
}

TEST(TranslationsTests, everyLanguageHoldsEveryEnglishKeyAndNoOther)
{
    const auto& dictionary = Translations::dictionary();
    // English gives the reference key set that every other table must match exactly.
    const QSet<QString> englishKeys = keysOf(dictionary.value(AppLanguage::en));
    // The interface table's 49 keys and the desktop application's own texts.
    EXPECT_EQ(englishKeys.size(), 49 + qsizetype(DesktopTexts::entries(AppLanguage::en).size()));
    for (AppLanguage language : translatedLanguages) {
        SCOPED_TRACE(rawValue(language).toStdString());
        const QSet<QString> keys = keysOf(dictionary.value(language));
        // Both differences must be empty. The first catches extra keys, the second catches missing
        // ones.
        EXPECT_EQ(keys - englishKeys, QSet<QString>()) << "keys English lacks";
        EXPECT_EQ(englishKeys - keys, QSet<QString>()) << "English keys missing";
    }
}

namespace {

// The numbered places ("%1", "%2") a text leaves for its caller, in the order they appear.
QStringList placesOf(const QString& text)
{
    // Static, so the pattern is built once. Only a single digit 1 to 9 counts, so "%10" matches as
    // "%1".
    static const QRegularExpression place(QStringLiteral("%[1-9]"));
    QStringList places;
    for (const QRegularExpressionMatch& match : place.globalMatch(text))
        places.append(match.captured());
    // After sorting, two texts match when they use the same places the same number of times. A
    // translation may therefore reorder %1 and %2.
    places.sort();
    return places;
}

} // namespace

TEST(TranslationsTests, keysAreDottedByScreenAndTextsArePlain)
{
    // The anchors \A and \z force the whole key to be one of four screen prefixes, a dot and
    // letters only, for example browser.newFolder.
    static const QRegularExpression keyForm(
        QStringLiteral("\\A(sidebar|browser|settings|window)\\.[A-Za-z]+\\z"));
    // Format codes of any other common kind would be shown literally.
    static const QRegularExpression formatting(QStringLiteral("%[0@dsfi]|\\{[0-9a-z]*\\}|\\\\[nt]|<[a-z/]"));
    // Copied once, so each entry of every table can be compared with the English text for its key.
    const Translations::Table english = Translations::dictionary().value(AppLanguage::en);
    for (auto table = Translations::dictionary().cbegin(); table != Translations::dictionary().cend();
         ++table) {
        for (auto entry = table->cbegin(); entry != table->cend(); ++entry) {
            SCOPED_TRACE((rawValue(table.key()) + u' ' + entry.key()).toStdString());
            EXPECT_TRUE(keyForm.match(entry.key()).hasMatch());
            // Texts must be non-empty and must have no leading or trailing whitespace.
            EXPECT_FALSE(entry.value().isEmpty());
            EXPECT_EQ(entry.value(), entry.value().trimmed());
            EXPECT_FALSE(formatting.match(entry.value()).hasMatch());
            // A translation fills the same places as the English text, so no name or size goes missing.
            EXPECT_EQ(placesOf(entry.value()), placesOf(english.value(entry.key())));
        }
    }
}

TEST(TranslationsTests, theInterfaceTableItselfHasNoPlacesToFill)
{
    for (AppLanguage language : translatedLanguages) {
        const Translations::Table table = Translations::dictionary().value(language);
        // DesktopTexts keys may carry places. Collecting them lets the loop check only the
        // interface table's own keys.
        QSet<QString> desktopKeys;
        for (const TranslationEntry& entry : DesktopTexts::entries(language))
            desktopKeys.insert(QString::fromUtf8(entry.key));
        for (auto entry = table.cbegin(); entry != table.cend(); ++entry) {
            // An interface key whose text held "%1" would fail here, while a desktop text with
            // "%1" is skipped.
            if (!desktopKeys.contains(entry.key())) {
                EXPECT_EQ(placesOf(entry.value()), QStringList()) << entry.key().toStdString();
            }
        }
    }
}

TEST(TranslationsTests, textsThatOpenADialogEndInOneEllipsisCharacter)
{
    // Keys whose texts open a dialog. Each must end with the single character U+2026 in every
    // language.
    const char* const dialogOpeners[]
        = { "window.settings", "browser.uploadFiles", "browser.uploadFolder", "settings.checkUpdates" };
    for (AppLanguage language : translatedLanguages) {
        SCOPED_TRACE(rawValue(language).toStdString());
        const Translations::Table table = Translations::dictionary().value(language);
        for (const char* key : dialogOpeners)
            EXPECT_TRUE(table.value(QString::fromLatin1(key)).endsWith(u'\u2026')) << key;
        // Only the filter field's placeholder writes three full stops.
        for (auto entry = table.cbegin(); entry != table.cend(); ++entry) {
            // browser.filter is the one exception, since its placeholder is "Filter..." in
            // English.
            if (entry.key() != u"browser.filter") {
                EXPECT_FALSE(entry.value().contains(QStringLiteral("..."))) << entry.key().toStdString();
            }
        }
    }
}

TEST(TranslationsTests, pinnedTextsOfEveryLanguage)
{
    struct Row {
        AppLanguage language;
        const char* connectedDevices;
        const char* filter;
        const char* loading;
        const char* languageDescription;
    };
    // Pins four texts per language as UTF-8 literals. Any edit to one of these texts fails this
    // test until the matching row changes.
    const Row rows[] = {
        { AppLanguage::en, "Connected Devices", "Filter...", "Loading directory contents…",
            "Choose your preferred display language. Changes apply immediately." },
        { AppLanguage::ko, "연결된 기기", "필터...", "디렉토리 내용을 불러오는 중…",
            "인터페이스에 표시할 언어를 선택하세요. 변경 사항은 즉시 반영됩니다." },
        { AppLanguage::ja, "接続されたデバイス", "フィルタ...", "フォルダの内容を読み込み中…",
            "表示言語を選択してください。変更はすぐに適用されます。" },
        { AppLanguage::zhHans, "已连接设备", "过滤...", "正在载入目录内容…",
            "选择界面显示语言。更改将立即生效。" },
        { AppLanguage::zhHant, "已連接裝置", "過濾...", "正在載入目錄內容…",
            "選擇介面顯示語言。變更將立即生效。" },
        { AppLanguage::de, "Verbundene Geräte", "Filtern...", "Verzeichnisinhalt wird geladen…",
            "Wählen Sie die Sprache der Benutzeroberfläche." },
        { AppLanguage::fr, "Appareils connectés", "Filtrer...", "Chargement du contenu du répertoire…",
            "Choisissez la langue d'affichage de l'interface." },
        { AppLanguage::es, "Dispositivos conectados", "Filtrar...", "Cargando el contenido del directorio…",
            "Elige el idioma de visualización de la interfaz." },
        { AppLanguage::ptBR, "Dispositivos conectados", "Filtrar...", "Carregando conteúdo do diretório…",
            "Escolha o idioma de exibição da interface." },
        { AppLanguage::it, "Dispositivi connessi", "Filtra...", "Caricamento dei contenuti della cartella…",
            "Scegli la lingua di visualizzazione dell'interfaccia." },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(rawValue(row.language).toStdString());
        const Translations::Table table = Translations::dictionary().value(row.language);
        EXPECT_EQ(
            table.value(QStringLiteral("sidebar.connectedDevices")), QString::fromUtf8(row.connectedDevices));
        EXPECT_EQ(table.value(QStringLiteral("browser.filter")), QString::fromUtf8(row.filter));
        EXPECT_EQ(table.value(QStringLiteral("browser.loading")), QString::fromUtf8(row.loading));
        EXPECT_EQ(
            table.value(QStringLiteral("settings.languageDesc")), QString::fromUtf8(row.languageDescription));
    }
}

TEST(TranslationsTests, englishEllipsesAreSingleCharactersExceptTheFilterField)
{
    const Translations::Table english = Translations::dictionary().value(AppLanguage::en);
    // English loading texts and the updates item end in the single ellipsis character, while the
    // filter placeholder keeps three full stops.
    EXPECT_EQ(english.value(QStringLiteral("browser.loading")),
        QString::fromUtf8("Loading directory contents\u2026"));
    EXPECT_EQ(english.value(QStringLiteral("browser.loadingAndroid")),
        QString::fromUtf8("Loading device storage\u2026"));
    EXPECT_EQ(
        english.value(QStringLiteral("settings.checkUpdates")), QString::fromUtf8("Check for Updates\u2026"));
    EXPECT_EQ(english.value(QStringLiteral("browser.filter")), QStringLiteral("Filter..."));
    EXPECT_EQ(english.value(QStringLiteral("browser.folderNotFoundDesc")),
        QStringLiteral(
            "This folder could not be found on the device. It may have been deleted or moved. Would you "
            "like to remove it from your Favorites?"));
}

TEST(TranslationsTests, lookupFallsBackToEnglishThenToTheKey)
{
    // A small hand-built dictionary isolates the fallback rules from the real tables. en has two
    // keys, de has one, and every other language has none.
    const Translations::Dictionary dictionary {
        { AppLanguage::en,
            { { QStringLiteral("shared.key"), QStringLiteral("Shared") },
                { QStringLiteral("english.only"), QStringLiteral("English only") } } },
        { AppLanguage::de, { { QStringLiteral("shared.key"), QStringLiteral("Geteilt") } } },
    };
    struct Case {
        const char* name;
        AppLanguage language;
        const char* key;
        const char* expected;
    };
    // The cases trace the order: the language's own table, then English, then the key itself. fr
    // and system have no table here, so they go straight to English. An empty key comes back
    // empty.
    const Case cases[] = {
        { "the language's own text", AppLanguage::de, "shared.key", "Geteilt" },
        { "English when the language lacks the key", AppLanguage::de, "english.only", "English only" },
        { "English when the language has no table", AppLanguage::fr, "shared.key", "Shared" },
        { "English for system, which has no table", AppLanguage::system, "shared.key", "Shared" },
        { "the key when no table holds it", AppLanguage::de, "nobody.has", "nobody.has" },
        { "the key in English too", AppLanguage::en, "nobody.has", "nobody.has" },
        { "an empty key stays empty", AppLanguage::de, "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Translations::lookup(dictionary, c.language, QString::fromUtf8(c.key)),
            QString::fromUtf8(c.expected));
    }
}

TEST(TranslationsTests, aKeyOnlyEnglishHoldsGivesTheEnglishTextInEveryLanguage)
{
    const Translations::Dictionary dictionary { { AppLanguage::en,
        { { QStringLiteral("english.only"), QStringLiteral("English only") } } } };
    // Covers allAppLanguages, including system and en itself, and every one resolves to the
    // English text.
    for (AppLanguage language : allAppLanguages)
        EXPECT_EQ(Translations::lookup(dictionary, language, QStringLiteral("english.only")),
            QStringLiteral("English only"));
}

TEST(TranslationsTests, withoutAnEnglishTableTheKeyIsTheFallBack)
{
    // With no English table, a key missing from de falls back to the key itself, while ja still
    // finds its own text.
    const Translations::Dictionary dictionary { { AppLanguage::ja,
        { { QStringLiteral("shared.key"), QStringLiteral("共有") } } } };
    EXPECT_EQ(Translations::lookup(dictionary, AppLanguage::de, QStringLiteral("shared.key")),
        QStringLiteral("shared.key"));
    EXPECT_EQ(Translations::lookup(dictionary, AppLanguage::ja, QStringLiteral("shared.key")),
        QStringLiteral("共有"));
}

TEST(TranslationsTests, lookupInTheRealTable)
{
    // The two-argument lookup uses the real dictionary; system resolves to the English text.
    EXPECT_EQ(Translations::lookup(AppLanguage::de, QStringLiteral("browser.newFolder")),
        QStringLiteral("Neuer Ordner"));
    EXPECT_EQ(Translations::lookup(AppLanguage::system, QStringLiteral("browser.newFolder")),
        QStringLiteral("New Folder"));
    for (AppLanguage language : allAppLanguages)
        EXPECT_EQ(
            Translations::lookup(language, QStringLiteral("no.such.key")), QStringLiteral("no.such.key"));
}

// Every key that the application's code names, wherever it names it (a view, a menu, a table of
// shortcuts), has its text in all ten languages: no window shows a key or falls back to English.
TEST(TranslationsTests, everyKeyTheCodeNamesIsTranslatedInEveryLanguage)
{
    // Matches only quoted literals that start with one of the four prefixes. Capture group 1 holds
    // the key without its quotes.
    static const QRegularExpression keyLiteral(
        QStringLiteral("\"((?:sidebar|browser|settings|window)\\.[A-Za-z]+)\""));
    QSet<QString> named;
    // VELMORA_SOURCE_DIR must be defined at build time as the source root. Both .cpp and .h files
    // are scanned through all subdirectories.
    QDirIterator files(
        QStringLiteral(VELMORA_SOURCE_DIR), { "*.cpp", "*.h" }, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        for (const QRegularExpressionMatch& match : keyLiteral.globalMatch(text))
            named.insert(match.captured(1));
    }
    // A floor of 46 keys catches a wrong source path, which would find no files and let the loop
    // below pass with nothing to check.
    ASSERT_GE(named.size(), 46) << "the sources were found";
    for (AppLanguage language : translatedLanguages) {
        const Translations::Table table = Translations::dictionary().value(language);
        // A key absent from a table reads as an empty string, so isEmpty flags both missing and
        // empty translations.
        for (const QString& key : std::as_const(named))
            EXPECT_FALSE(table.value(key).isEmpty())
                << rawValue(language).toStdString() << " " << key.toStdString();
    }
}
