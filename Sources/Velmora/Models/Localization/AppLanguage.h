#pragma once

#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>

// The interface language chosen inside the application: "system" follows the desktop's preferred
// languages, the others pin one of the ten translated languages.
enum class AppLanguage { system, en, de, es, fr, it, ptBR, ja, ko, zhHans, zhHant };

// In the order the language picker lists them.
inline constexpr std::array<AppLanguage, 11> allAppLanguages { AppLanguage::system, AppLanguage::en,
    AppLanguage::de, AppLanguage::es, AppLanguage::fr, AppLanguage::it, AppLanguage::ptBR, AppLanguage::ja,
    AppLanguage::ko, AppLanguage::zhHans, AppLanguage::zhHant };

// The stored and encoded form, also the language's identity ("pt-BR", "zh-Hant").
QString rawValue(AppLanguage language);
// Exact and case-sensitive: "EN" or "pt" give nothing.
std::optional<AppLanguage> appLanguageFromRaw(const QString& raw);
// The name shown in the language picker, written in the language itself whatever the interface shows.
QString displayName(AppLanguage language);

inline size_t qHash(AppLanguage language, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(language), seed);
}
