#include "SettingsView.h"

#include "Services/Localization/LanguageManager.h"
#include "Views/Components/Icons.h"
#include "Views/Settings/AboutSettingsTab.h"
#include "Views/Settings/GeneralSettingsTab.h"
#include "Views/Settings/SyncSettingsTab.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const char* const tabTitleKeys[] = { "settings.general", "settings.sync", "settings.about" };

} // namespace

SettingsView::SettingsView(
    LanguageManager& languageManager, UpdateCheckerService& updateChecker, QWidget* parent)
    : QWidget(parent)
    , m_languageManager(languageManager)
{
    setObjectName(QStringLiteral("settingsView"));
    setFixedSize(fixedWidth, fixedHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("settingsTabs"));
    m_tabs->setDocumentMode(true);
    m_tabs->addTab(new GeneralSettingsTab(languageManager, updateChecker, m_tabs),
        Icons::icon(QStringLiteral("gear")), QString());
    m_tabs->addTab(
        new SyncSettingsTab(m_tabs), Icons::icon(QStringLiteral("arrow.triangle.2.circlepath")), QString());
    m_tabs->addTab(new AboutSettingsTab(languageManager, updateChecker, m_tabs),
        Icons::icon(QStringLiteral("info.circle")), QString());
    m_tabs->setCurrentIndex(0);
    layout->addWidget(m_tabs);

    connect(&m_languageManager, &LanguageManager::selectedLanguageChanged, this, &SettingsView::retranslate);
    retranslate();
}

void SettingsView::retranslate()
{
    for (int i = 0; i < m_tabs->count(); ++i)
        m_tabs->setTabText(i, m_languageManager.localized(QString::fromLatin1(tabTitleKeys[i])));
}
