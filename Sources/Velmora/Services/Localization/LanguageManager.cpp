/*
 * Keeps the chosen interface language in a QSettings store and resolves "system" into one of the
 * translated languages through the desktop's preferred-language list. The constructor reads the
 * stored raw value once. The setter writes it back at once and signals only on a real change, and
 * lookups go through the effective language on every call. The L10n helpers wrap the shared
 * instance for views, and follow reapplies a widget's texts after each change.
 */
#include "LanguageManager.h"

#include "Services/Localization/Translations.h"

#include <QCoreApplication>
#include <QSettings>
#include <QThread>

LanguageManager& LanguageManager::shared()
{
    // A function-local static is initialised once, even when several threads ask first at the same
    // time. The object is never deleted.
    static LanguageManager* const instance = [] {
        auto* settings = new QSettings(QStringLiteral("Brantholm"), QStringLiteral("Velmora"));
        auto* manager = new LanguageManager(*settings);
        // The store posts itself delayed-write events, so it goes wherever the manager goes.
        settings->setParent(manager);
        // Whichever thread asks first, the manager belongs to the GUI thread like every observable object.
        if (const auto* app = QCoreApplication::instance(); app && manager->thread() != app->thread())
            manager->moveToThread(app->thread());
        return manager;
    }();
    return *instance;
}

LanguageManager::LanguageManager(
    QSettings& settings, PreferredLanguagesProvider preferredLanguages, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_preferredLanguages(std::move(preferredLanguages))
{
    // Only a text that is exactly one of the raw values counts; numbers, byte arrays and lists do not.
    const QVariant stored = m_settings.value(userDefaultsKey);
    if (stored.metaType() == QMetaType::fromType<QString>()) {
        if (const auto language = appLanguageFromRaw(stored.toString()))
            m_selectedLanguage = *language;
    }
}

void LanguageManager::setSelectedLanguage(AppLanguage language)
{
    const bool changed = language != m_selectedLanguage;
    m_selectedLanguage = language;
    // sync flushes the value to the store at once instead of leaving it for a later delayed write.
    m_settings.setValue(userDefaultsKey, rawValue(language));
    m_settings.sync();
    // No signal when the same language is chosen again, so views do not rebuild their texts for
    // nothing.
    if (changed)
        emit selectedLanguageChanged();
}

AppLanguage LanguageManager::effectiveLanguage() const
{
    if (m_selectedLanguage != AppLanguage::system)
        return m_selectedLanguage;
    // With no provider, the list is empty and the result is English.
    return languageForPreferredLanguages(m_preferredLanguages ? m_preferredLanguages() : QStringList {});
}

QLocale LanguageManager::currentLocale() const
{
    // The locale name is the effective language's raw value, the same string that is kept in the
    // settings store.
    return QLocale(rawValue(effectiveLanguage()));
}

QString LanguageManager::localized(const QString& key) const
{
    return Translations::lookup(effectiveLanguage(), key);
}

AppLanguage LanguageManager::languageForPreferredLanguages(const QStringList& preferredLanguages)
{
    // Only the first entry counts, lower-cased. "zh-Hant-TW" becomes "zh-hant-tw", contains "hant"
    // and gives zhHant. "zh-CN" passes the Traditional test and gives zhHans. "pt-PT" also gives
    // ptBR.
    const QString identifier
        = preferredLanguages.isEmpty() ? QStringLiteral("en") : preferredLanguages.first().toLower();
    if (identifier.startsWith(u"ko"))
        return AppLanguage::ko;
    if (identifier.startsWith(u"ja"))
        return AppLanguage::ja;
    // Looks at the whole identifier on purpose, before the Simplified test: "en-HK" also lands here.
    if (identifier.contains(u"hant") || identifier.contains(u"tw") || identifier.contains(u"hk"))
        return AppLanguage::zhHant;
    if (identifier.startsWith(u"zh"))
        return AppLanguage::zhHans;
    if (identifier.startsWith(u"de"))
        return AppLanguage::de;
    if (identifier.startsWith(u"fr"))
        return AppLanguage::fr;
    if (identifier.startsWith(u"es"))
        return AppLanguage::es;
    if (identifier.startsWith(u"pt"))
        return AppLanguage::ptBR;
    if (identifier.startsWith(u"it"))
        return AppLanguage::it;
    return AppLanguage::en;
}

QStringList LanguageManager::systemPreferredLanguages()
{
    return QLocale::system().uiLanguages();
}

QString L10n::text(const QString& key)
{
    return LanguageManager::shared().localized(key);
}

void L10n::follow(QObject* receiver, const std::function<void()>& apply)
{
    apply();
    // With receiver as the context, the connection ends when receiver is destroyed, and apply runs
    // on receiver's thread.
    QObject::connect(&LanguageManager::shared(), &LanguageManager::selectedLanguageChanged, receiver, apply);
}
