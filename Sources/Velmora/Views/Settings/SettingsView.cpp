/*
 * Builds the settings content: a document-mode tab widget with the General, Sync and About tabs,
 * at the fixed size from the header. Each tab's title and icon come from tabLabels by position, so
 * its rows must stay in the order the tabs are added. Titles are re-read on every language change;
 * icons are redrawn when the palette or style changes.
 */
#include "SettingsView.h"

#include "Services/Localization/LanguageManager.h"
#include "Views/Components/Icons.h"
#include "Views/Settings/AboutSettingsTab.h"
#include "Views/Settings/GeneralSettingsTab.h"
#include "Views/Settings/SyncSettingsTab.h"

#include <QEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// One tab's localization key and symbol name.
struct TabLabel {
    const char* titleKey;
    const char* symbol;
};

const TabLabel tabLabels[] = {
    { "settings.general", "gear" },
    { "settings.sync", "arrow.triangle.2.circlepath" },
    { "settings.about", "info.circle" },
};

constexpr int tabSymbolSize = 16;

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
    // Tabs start with empty titles; retranslate fills them in.
    m_tabs->addTab(new GeneralSettingsTab(languageManager, updateChecker, m_tabs), QString());
    m_tabs->addTab(new SyncSettingsTab(m_tabs), QString());
    m_tabs->addTab(new AboutSettingsTab(languageManager, updateChecker, m_tabs), QString());
    m_tabs->setCurrentIndex(0);
    drawTabSymbols();
    layout->addWidget(m_tabs);

    connect(&m_languageManager, &LanguageManager::selectedLanguageChanged, this, &SettingsView::retranslate);
    retranslate();
}

void SettingsView::retranslate()
{
    // Reads tabLabels at each tab's position; there are three tabs and three entries.
    for (int i = 0; i < m_tabs->count(); ++i)
        m_tabs->setTabText(i, m_languageManager.localized(QString::fromLatin1(tabLabels[i].titleKey)));
}

// Symbols are drawn in the text's colour, so they stay visible in a dark theme.
void SettingsView::drawTabSymbols()
{
    const QColor tint = palette().color(QPalette::WindowText);
    for (int i = 0; i < m_tabs->count(); ++i) {
        m_tabs->setTabIcon(i,
            QIcon(Icons::pixmap(
                QString::fromLatin1(tabLabels[i].symbol), tabSymbolSize, devicePixelRatioF(), tint)));
    }
}

void SettingsView::changeEvent(QEvent* event)
{
    // The symbols are redrawn in the text colour of the changed palette or style.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        drawTabSymbols();
}
