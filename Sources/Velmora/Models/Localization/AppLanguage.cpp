/*
 * Maps each interface language to its stored identifier and to its picker name, and parses an
 * identifier back by trying every language in picker order.
 */
#include "AppLanguage.h"

// The identifiers are language tags, some with a region or script subtag ("pt-BR", "zh-Hans");
// "system" is the one value that names no language.
QString rawValue(AppLanguage language)
{
    switch (language) {
    case AppLanguage::system:
        return QStringLiteral("system");
    case AppLanguage::en:
        return QStringLiteral("en");
    case AppLanguage::de:
        return QStringLiteral("de");
    case AppLanguage::es:
        return QStringLiteral("es");
    case AppLanguage::fr:
        return QStringLiteral("fr");
    case AppLanguage::it:
        return QStringLiteral("it");
    case AppLanguage::ptBR:
        return QStringLiteral("pt-BR");
    case AppLanguage::ja:
        return QStringLiteral("ja");
    case AppLanguage::ko:
        return QStringLiteral("ko");
    case AppLanguage::zhHans:
        return QStringLiteral("zh-Hans");
    case AppLanguage::zhHant:
        return QStringLiteral("zh-Hant");
    }
    // Q_UNREACHABLE declares the switch exhaustive; a value outside the enumerators, such as one
    // cast from an integer, is undefined behaviour here.
    Q_UNREACHABLE();
}

std::optional<AppLanguage> appLanguageFromRaw(const QString& raw)
{
    for (AppLanguage language : allAppLanguages) {
        if (rawValue(language) == raw)
            return language;
    }
    return std::nullopt;
}

// The names are fixed literals, each written in its own language, so they do not follow the
// interface language; only the name for system is English.
QString displayName(AppLanguage language)
{
    switch (language) {
    case AppLanguage::system:
        return QStringLiteral("System Default");
    case AppLanguage::en:
        return QStringLiteral("English");
    case AppLanguage::de:
        return QStringLiteral("Deutsch");
    case AppLanguage::es:
        return QStringLiteral("Español");
    case AppLanguage::fr:
        return QStringLiteral("Français");
    case AppLanguage::it:
        return QStringLiteral("Italiano");
    case AppLanguage::ptBR:
        return QStringLiteral("Português (Brasil)");
    case AppLanguage::ja:
        return QStringLiteral("日本語");
    case AppLanguage::ko:
        return QStringLiteral("한국어");
    case AppLanguage::zhHans:
        return QStringLiteral("简体中文");
    case AppLanguage::zhHant:
        return QStringLiteral("繁體中文");
    }
    Q_UNREACHABLE();
}
