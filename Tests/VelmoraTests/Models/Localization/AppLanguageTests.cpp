/*
 * Pins the language list's order, raw codes and native display names, and checks that parsing
 * accepts only exact raw codes. The table below is compared row by row against the list, so
 * reordering either one fails the first test. Hashing is checked by putting every language into a
 * set.
 */
#include "Models/Localization/AppLanguage.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

struct LanguageRow {
    AppLanguage language;
    const char* raw;
    const char* displayName;
};

// In the picker's order.
const LanguageRow languageRows[] = {
    { AppLanguage::system, "system", "System Default" },
    { AppLanguage::en, "en", "English" },
    { AppLanguage::de, "de", "Deutsch" },
    { AppLanguage::es, "es", "Español" },
    { AppLanguage::fr, "fr", "Français" },
    { AppLanguage::it, "it", "Italiano" },
    { AppLanguage::ptBR, "pt-BR", "Português (Brasil)" },
    { AppLanguage::ja, "ja", "日本語" },
    { AppLanguage::ko, "ko", "한국어" },
    { AppLanguage::zhHans, "zh-Hans", "简体中文" },
    { AppLanguage::zhHant, "zh-Hant", "繁體中文" },
};

} // namespace

TEST(AppLanguageTests, listsElevenCasesInPickerOrderWithRawValuesAndNativeNames)
{
    // The size check stops the test before indexing, so a list of a different length fails here
    // instead of reading past the table.
    ASSERT_EQ(allAppLanguages.size(), std::size(languageRows));
    for (std::size_t index = 0; index < std::size(languageRows); ++index) {
        const LanguageRow& row = languageRows[index];
        SCOPED_TRACE(row.raw);
        EXPECT_EQ(allAppLanguages[index], row.language);
        EXPECT_EQ(rawValue(row.language), QString::fromUtf8(row.raw));
        EXPECT_EQ(displayName(row.language), QString::fromUtf8(row.displayName));
        EXPECT_EQ(appLanguageFromRaw(QString::fromUtf8(row.raw)), row.language);
    }
}

TEST(AppLanguageTests, fromRawAcceptsOnlyExactRawValues)
{
    // Upper case, other region spellings, underscores, surrounding spaces, the empty string and
    // English names are all rejected.
    for (const char* raw :
        { "EN", "pt", "pt-br", "pt_BR", "zh-hant", "zh", "System", " en", "en ", "", "english" }) {
        SCOPED_TRACE(raw);
        EXPECT_EQ(appLanguageFromRaw(QString::fromUtf8(raw)), std::nullopt);
    }
}

TEST(AppLanguageTests, isHashable)
{
    const QSet<AppLanguage> languages(allAppLanguages.begin(), allAppLanguages.end());
    // Eleven distinct entries show that no two languages compare equal.
    EXPECT_EQ(languages.size(), 11);
    EXPECT_TRUE(languages.contains(AppLanguage::zhHant));
}
