/*
 * Tests LanguageManager, which keeps a selected AppLanguage in a settings store under one key.
 * When the selection is system, it derives the effective language from the desktop's preferred
 * languages, which a provider function supplies. Each test opens the store through a
 * TemporarySettings fixture and builds a manager over it. The tests check how identifiers map to
 * languages, what is written or left untouched, when the change signal fires, localized lookups,
 * the locale, and the shared instance.
 */
#include "Fixtures/QtPrinters.h"
#include "Fixtures/TemporarySettings.h"
#include "Services/Localization/LanguageManager.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Must match the key LanguageManager reads and writes, since the tests inspect the store through
// it directly.
const QString key = QStringLiteral("Velmora_AppLanguage");

// Captures the list by value, so the provider returns the same languages on every call.
LanguageManager::PreferredLanguagesProvider fixedLanguages(QStringList languages)
{
    return [languages] { return languages; };
}

// Writes through a separate settings object and syncs, so the value is on file before the manager
// under test opens the store.
void store(const TemporarySettings& fixture, const QVariant& value)
{
    auto writer = fixture.open();
    writer->setValue(key, value);
    writer->sync();
}

} // namespace

TEST(LanguageManagerTests, firstPreferredLanguageDecidesTheEffectiveLanguage)
{
    struct Case {
        const char* identifier;
        AppLanguage expected;
    };
    // Each identifier is given as the only preferred language. Identifiers with no translated
    // language, such as nb-NO, C or the empty string, give English. Both pt-PT and pt-BR map to
    // ptBR.
    const Case cases[] = {
        { "ko-KR", AppLanguage::ko },
        { "ko", AppLanguage::ko },
        { "ja-JP", AppLanguage::ja },
        { "zh-Hant-TW", AppLanguage::zhHant },
        { "zh-TW", AppLanguage::zhHant },
        { "zh-HK", AppLanguage::zhHant },
        { "zh-Hant", AppLanguage::zhHant },
        { "zh-Hans-CN", AppLanguage::zhHans },
        { "zh", AppLanguage::zhHans },
        { "zh-CN", AppLanguage::zhHans },
        { "de-DE", AppLanguage::de },
        { "de", AppLanguage::de },
        { "fr-CA", AppLanguage::fr },
        { "es-419", AppLanguage::es },
        { "pt-PT", AppLanguage::ptBR },
        { "pt-BR", AppLanguage::ptBR },
        { "it-IT", AppLanguage::it },
        { "en-US", AppLanguage::en },
        { "nb-NO", AppLanguage::en },
        { "C", AppLanguage::en },
        { "", AppLanguage::en },
        // The Traditional test looks at the whole identifier and comes before all but Korean and Japanese.
        { "en-HK", AppLanguage::zhHant },
        { "en-TW", AppLanguage::zhHant },
        { "fr-HK", AppLanguage::zhHant },
        { "ja-TW", AppLanguage::ja },
        { "ko-HK", AppLanguage::ko },
        // Compared in lower case.
        { "KO-kr", AppLanguage::ko },
        { "ZH-HANT", AppLanguage::zhHant },
        { "De-AT", AppLanguage::de },
        { "zh_TW", AppLanguage::zhHant },
    };
    // SCOPED_TRACE puts the identifier into any failure message, so a failing row in the table can
    // be found.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier);
        EXPECT_EQ(
            LanguageManager::languageForPreferredLanguages({ QString::fromUtf8(c.identifier) }), c.expected);
    }
}

TEST(LanguageManagerTests, onlyTheFirstPreferredLanguageCountsAndNoneMeansEnglish)
{
    // Only the first entry decides. fr-FR wins over de-DE, and nb-NO gives English even though
    // de-DE follows it.
    EXPECT_EQ(
        LanguageManager::languageForPreferredLanguages({ QStringLiteral("fr-FR"), QStringLiteral("de-DE") }),
        AppLanguage::fr);
    EXPECT_EQ(
        LanguageManager::languageForPreferredLanguages({ QStringLiteral("nb-NO"), QStringLiteral("de-DE") }),
        AppLanguage::en);
    EXPECT_EQ(LanguageManager::languageForPreferredLanguages({}), AppLanguage::en);
}

TEST(LanguageManagerTests, systemFollowsThePreferredLanguagesAskedAtEveryRead)
{
    TemporarySettings fixture;
    auto settings = fixture.open();
    QStringList preferred { QStringLiteral("ja-JP") };
    int asked = 0;
    // The provider counts its calls and returns the current list, so the test can show the manager
    // asks again on each read.
    LanguageManager manager(*settings, [&] {
        ++asked;
        return preferred;
    });

    EXPECT_EQ(manager.selectedLanguage(), AppLanguage::system);
    EXPECT_EQ(manager.effectiveLanguage(), AppLanguage::ja);
    preferred = { QStringLiteral("zh-HK") };
    EXPECT_EQ(manager.effectiveLanguage(), AppLanguage::zhHant);
    preferred.clear();
    EXPECT_EQ(manager.effectiveLanguage(), AppLanguage::en);
    // Three effectiveLanguage calls made three provider calls. So neither the constructor nor
    // selectedLanguage asked, and no answer was cached.
    EXPECT_EQ(asked, 3);
}

TEST(LanguageManagerTests, aChosenLanguageIsEffectiveWhateverTheDesktopPrefers)
{
    TemporarySettings fixture;
    auto settings = fixture.open();
    LanguageManager manager(*settings, fixedLanguages({ QStringLiteral("ko-KR") }));
    // Every explicit choice overrides the ko-KR preference. Only choosing system at the end brings
    // back Korean.
    for (AppLanguage language : allAppLanguages) {
        if (language == AppLanguage::system)
            continue;
        manager.setSelectedLanguage(language);
        EXPECT_EQ(manager.effectiveLanguage(), language) << rawValue(language).toStdString();
    }
    manager.setSelectedLanguage(AppLanguage::system);
    EXPECT_EQ(manager.effectiveLanguage(), AppLanguage::ko);
}

TEST(LanguageManagerTests, startsFromEveryStoredRawValue)
{
    // A fresh fixture per language stores that language's raw value before the manager is built,
    // so each start reads exactly one stored value.
    for (AppLanguage language : allAppLanguages) {
        SCOPED_TRACE(rawValue(language).toStdString());
        TemporarySettings fixture;
        store(fixture, rawValue(language));
        auto settings = fixture.open();
        LanguageManager manager(*settings, fixedLanguages({}));
        EXPECT_EQ(manager.selectedLanguage(), language);
    }
}

TEST(LanguageManagerTests, startsWithSystemWhenNothingIsStoredAndWritesNothing)
{
    TemporarySettings fixture;
    auto settings = fixture.open();
    LanguageManager manager(*settings, fixedLanguages({ QStringLiteral("de-DE") }));
    EXPECT_EQ(manager.selectedLanguage(), AppLanguage::system);
    // The constructor must not write the default back: the key stays absent and the file stays
    // empty.
    EXPECT_FALSE(settings->contains(key));
    EXPECT_TRUE(fixture.fileContents().isEmpty());
}

TEST(LanguageManagerTests, aStoredValueThatIsNotALanguageGivesSystemAndStaysInTheStore)
{
    // Each value is close to a raw value but differs in case, region, script spelling or padding,
    // or is not text at all. Every one must read as system, and Italian then comes from the
    // preference.
    const std::pair<const char*, QVariant> cases[] = {
        { "upper case", QStringLiteral("EN") },
        { "language without region", QStringLiteral("pt") },
        { "wrong case of a script", QStringLiteral("zh-hant") },
        { "padded", QStringLiteral(" de") },
        { "empty text", QString() },
        { "a number", 3 },
        { "bytes of a raw value", QByteArray("de") },
        { "a list", QStringList { QStringLiteral("de"), QStringLiteral("fr") } },
        { "a map", QVariantMap { { QStringLiteral("language"), QStringLiteral("de") } } },
    };
    for (const auto& [name, value] : cases) {
        SCOPED_TRACE(name);
        TemporarySettings fixture;
        store(fixture, value);
        // The file bytes are taken before the manager exists and compared after the inner scope
        // destroys it. Any write-back of a corrected value would change them.
        const QByteArray before = fixture.fileContents();
        {
            auto settings = fixture.open();
            LanguageManager manager(*settings, fixedLanguages({ QStringLiteral("it-IT") }));
            EXPECT_EQ(manager.selectedLanguage(), AppLanguage::system);
            EXPECT_EQ(manager.effectiveLanguage(), AppLanguage::it);
            // localized follows the effective language, so the Italian text shows that the
            // preference was used.
            EXPECT_EQ(manager.localized(QStringLiteral("browser.create")), QStringLiteral("Crea"));
        }
        EXPECT_EQ(fixture.fileContents(), before);
    }
}

TEST(LanguageManagerTests, aStoredValueOfAnotherTypeInTheSameRunGivesSystem)
{
    // Before the file is read back, the store hands out the value with its original type.
    TemporarySettings fixture;
    auto settings = fixture.open();
    // The value is set but not synced, so the store still holds an int rather than text read back
    // from the file. An int must also give system and stay unchanged.
    settings->setValue(key, 7);
    LanguageManager manager(*settings, fixedLanguages({}));
    EXPECT_EQ(manager.selectedLanguage(), AppLanguage::system);
    EXPECT_EQ(settings->value(key), QVariant(7));
}

TEST(LanguageManagerTests, choosingALanguageStoresItsRawValueForTheNextStart)
{
    TemporarySettings fixture;
    {
        // The inner scope destroys the settings object and the manager before a new settings
        // object reads back, so the value must have reached the file.
        auto settings = fixture.open();
        LanguageManager manager(*settings, fixedLanguages({}));
        manager.setSelectedLanguage(AppLanguage::zhHant);
    }
    auto reader = fixture.open();
    EXPECT_EQ(reader->value(key), QVariant(QStringLiteral("zh-Hant")));
    LanguageManager restarted(*reader, fixedLanguages({}));
    EXPECT_EQ(restarted.selectedLanguage(), AppLanguage::zhHant);
}

TEST(LanguageManagerTests, choosingTheSameLanguageAgainWritesTheStoreAgain)
{
    TemporarySettings fixture;
    store(fixture, QStringLiteral("fr"));
    auto settings = fixture.open();
    LanguageManager manager(*settings, fixedLanguages({}));
    // Removing the key behind the manager's back makes the next setSelectedLanguage visible even
    // though fr is already the selection.
    settings->remove(key);

    manager.setSelectedLanguage(AppLanguage::fr);
    // Reads through a fresh settings object, so this passes only if the write already reached the
    // file without the test syncing.
    EXPECT_EQ(fixture.open()->value(key), QVariant(QStringLiteral("fr")));
}

TEST(LanguageManagerTests, choosingSystemStoresSystem)
{
    TemporarySettings fixture;
    store(fixture, QStringLiteral("de"));
    auto settings = fixture.open();
    LanguageManager manager(*settings, fixedLanguages({}));
    // Choosing system stores the raw text "system" rather than removing the key.
    manager.setSelectedLanguage(AppLanguage::system);
    EXPECT_EQ(fixture.open()->value(key), QVariant(QStringLiteral("system")));
}

TEST(LanguageManagerTests, announcesAChangeOfLanguageOnly)
{
    TemporarySettings fixture;
    auto settings = fixture.open();
    LanguageManager manager(*settings, fixedLanguages({}));
    QSignalSpy changed(&manager, &LanguageManager::selectedLanguageChanged);

    manager.setSelectedLanguage(AppLanguage::de);
    EXPECT_EQ(changed.count(), 1);
    // Choosing de a second time must not emit again; only a real change is announced.
    manager.setSelectedLanguage(AppLanguage::de);
    EXPECT_EQ(changed.count(), 1);
    // Going through the Qt property system checks that selectedLanguage is writable and emits the
    // same signal, and that effectiveLanguage is readable.
    EXPECT_TRUE(manager.setProperty("selectedLanguage", QVariant::fromValue(AppLanguage::ja)));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(manager.property("effectiveLanguage").value<AppLanguage>(), AppLanguage::ja);
}

TEST(LanguageManagerTests, localizedLooksUpTheEffectiveLanguage)
{
    TemporarySettings fixture;
    auto settings = fixture.open();
    LanguageManager manager(*settings, fixedLanguages({ QStringLiteral("zh-Hans-CN") }));
    // The zh-Hans-CN preference selects the Simplified table. An unknown key comes back unchanged.
    EXPECT_EQ(manager.localized(QStringLiteral("browser.filter")), QStringLiteral("过滤..."));
    manager.setSelectedLanguage(AppLanguage::de);
    EXPECT_EQ(manager.localized(QStringLiteral("browser.filter")), QStringLiteral("Filtern..."));
    EXPECT_EQ(
        manager.localized(QStringLiteral("browser.unknownThing")), QStringLiteral("browser.unknownThing"));
}

TEST(LanguageManagerTests, currentLocaleIsMadeFromTheEffectiveLanguage)
{
    TemporarySettings fixture;
    auto settings = fixture.open();
    LanguageManager manager(*settings, fixedLanguages({ QStringLiteral("pt-PT") }));

    // pt-PT maps to ptBR, so the locale carries Brazil as its territory.
    EXPECT_EQ(manager.currentLocale().language(), QLocale::Portuguese);
    EXPECT_EQ(manager.currentLocale().territory(), QLocale::Brazil);
    manager.setSelectedLanguage(AppLanguage::zhHant);
    EXPECT_EQ(manager.currentLocale().language(), QLocale::Chinese);
    EXPECT_EQ(manager.currentLocale().script(), QLocale::TraditionalChineseScript);
    manager.setSelectedLanguage(AppLanguage::de);
    EXPECT_EQ(manager.currentLocale().language(), QLocale::German);
}

TEST(LanguageManagerTests, displayNamesDoNotDependOnTheEffectiveLanguage)
{
    TemporarySettings fixture;
    auto settings = fixture.open();
    LanguageManager manager(*settings, fixedLanguages({}));
    for (AppLanguage language : { AppLanguage::ja, AppLanguage::de, AppLanguage::en }) {
        manager.setSelectedLanguage(language);
        // displayName takes only the language, so its result does not change with the selected
        // language.
        EXPECT_EQ(displayName(AppLanguage::ptBR), QStringLiteral("Português (Brasil)"));
        EXPECT_EQ(displayName(AppLanguage::system), QStringLiteral("System Default"));
    }
}

TEST(LanguageManagerTests, sharedInstanceIsOneAndServesTheGlobalLookup)
{
    // Reads the real store only; nothing is written.
    LanguageManager& first = LanguageManager::shared();
    // shared returns the same object every time, and that object lives on the application's main
    // thread.
    EXPECT_EQ(&first, &LanguageManager::shared());
    EXPECT_EQ(first.thread(), QCoreApplication::instance()->thread());
    // L10n::text falls back to the key, and otherwise gives what the shared manager's localized
    // gives.
    EXPECT_EQ(L10n::text(QStringLiteral("no.such.key")), QStringLiteral("no.such.key"));
    EXPECT_EQ(
        L10n::text(QStringLiteral("settings.title")), first.localized(QStringLiteral("settings.title")));
}
