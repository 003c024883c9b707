#pragma once

#include "Models/Localization/AppLanguage.h"

#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QSettings;

// Keeps the user's interface language in the settings store and resolves "system" to one of the ten
// translated languages. Lives on the GUI thread; views observe selectedLanguageChanged and look their
// texts up again.
class LanguageManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(AppLanguage selectedLanguage READ selectedLanguage WRITE setSelectedLanguage NOTIFY
            selectedLanguageChanged)
    Q_PROPERTY(AppLanguage effectiveLanguage READ effectiveLanguage NOTIFY selectedLanguageChanged)

public:
    // The desktop's preferred interface languages, most preferred first ("zh-Hant-TW", "en-US"...).
    using PreferredLanguagesProvider = std::function<QStringList()>;

    static inline const QString userDefaultsKey = QStringLiteral("Velmora_AppLanguage");

    // The one instance the application uses, made on first use from any thread and never released.
    // It reads the real settings store and the desktop's languages.
    static LanguageManager& shared();

    // settings must outlive the manager. Nothing is written here: a stored value that is not a
    // language stays in the store until the user picks one.
    explicit LanguageManager(QSettings& settings,
        PreferredLanguagesProvider preferredLanguages = systemPreferredLanguages, QObject* parent = nullptr);

    AppLanguage selectedLanguage() const { return m_selectedLanguage; }
    // Stores the raw value on every call, also when the language did not change.
    void setSelectedLanguage(AppLanguage language);

    // Never AppLanguage::system. The preferred languages are asked again at every call.
    AppLanguage effectiveLanguage() const;
    QLocale currentLocale() const;

    // The text of key in the effective language, else the English text, else the key itself.
    QString localized(const QString& key) const;

    // The rules that map the first preferred language to a translated one; an empty list means English.
    static AppLanguage languageForPreferredLanguages(const QStringList& preferredLanguages);
    static QStringList systemPreferredLanguages();

signals:
    void selectedLanguageChanged();

private:
    QSettings& m_settings;
    PreferredLanguagesProvider m_preferredLanguages;
    AppLanguage m_selectedLanguage = AppLanguage::system;
};

// The lookup views use for every translated text: LanguageManager::shared().localized(key). Kept in
// its own namespace so that QObject::tr inside a widget can never hide it.
namespace L10n {
QString text(const QString& key);
// Runs apply now and again after every change of the interface language, for as long as receiver
// lives: how a widget that is built once keeps its texts in the chosen language.
void follow(QObject* receiver, const std::function<void()>& apply);
} // namespace L10n
