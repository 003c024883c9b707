/*
 * Builds the General tab: a language section whose picker writes the shared language manager, and
 * an updates section with a fixed switch, a check button and a spinner. Changes come back by
 * signal: a language change selects the matching picker entry again and re-reads every text, and
 * the checker's checking flag toggles the button and spinner. The calls at the end of the
 * constructor give the widgets their first state, so they must run after both sections are built.
 */
#include "GeneralSettingsTab.h"

#include "Services/Localization/LanguageManager.h"
#include "Services/Updates/UpdateCheckerService.h"
#include "Views/Components/ActivitySpinner.h"
#include "Views/Components/ViewStyle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

GeneralSettingsTab::GeneralSettingsTab(
    LanguageManager& languageManager, UpdateCheckerService& updateChecker, QWidget* parent)
    : QWidget(parent)
    , m_languageManager(languageManager)
    , m_updateChecker(updateChecker)
{
    setObjectName(QStringLiteral("generalSettingsTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(createLanguageSection());
    layout->addWidget(createUpdatesSection());
    layout->addStretch();

    // Runs on every language change, including one made with this tab's own picker.
    connect(&m_languageManager, &LanguageManager::selectedLanguageChanged, this, [this] {
        showSelectedLanguage();
        retranslate();
    });
    connect(&m_updateChecker, &UpdateCheckerService::isCheckingChanged, this,
        &GeneralSettingsTab::showCheckingState);
    showSelectedLanguage();
    showCheckingState();
    retranslate();
}

QWidget* GeneralSettingsTab::createLanguageSection()
{
    auto* section = new QGroupBox(this);
    auto* column = new QVBoxLayout(section);

    auto* row = new QHBoxLayout();
    m_languageLabel = new QLabel(section);
    row->addWidget(m_languageLabel);
    row->addStretch();
    m_languagePicker = new QComboBox(section);
    m_languagePicker->setObjectName(QStringLiteral("languagePicker"));
    // Each item carries its language as int data, so lookups go by data and not by index.
    for (const AppLanguage language : allAppLanguages)
        m_languagePicker->addItem(displayName(language), static_cast<int>(language));
    m_languageLabel->setBuddy(m_languagePicker);
    // activated fires only on a user's choice, not on setCurrentIndex, so showing the manager's
    // language never writes it back.
    connect(m_languagePicker, &QComboBox::activated, this, [this](int index) {
        m_languageManager.setSelectedLanguage(
            static_cast<AppLanguage>(m_languagePicker->itemData(index).toInt()));
    });
    row->addWidget(m_languagePicker);
    column->addLayout(row);

    m_languageDescription = new QLabel(section);
    m_languageDescription->setObjectName(QStringLiteral("languageDescription"));
    m_languageDescription->setWordWrap(true);
    m_languageDescription->setFont(ViewStyle::captionFont(m_languageDescription->font()));
    ViewStyle::setSecondaryForeground(*m_languageDescription);
    column->addWidget(m_languageDescription);
    return section;
}

QWidget* GeneralSettingsTab::createUpdatesSection()
{
    auto* section = new QGroupBox(this);
    auto* column = new QVBoxLayout(section);

    // Always on: every launch checks, and the switch only says so.
    m_autoCheckSwitch = new QCheckBox(section);
    m_autoCheckSwitch->setObjectName(QStringLiteral("autoCheckUpdatesSwitch"));
    m_autoCheckSwitch->setChecked(true);
    m_autoCheckSwitch->setEnabled(false);
    column->addWidget(m_autoCheckSwitch);

    auto* row = new QHBoxLayout();
    row->setSpacing(4);
    m_checkButton = new QPushButton(section);
    m_checkButton->setObjectName(QStringLiteral("checkUpdatesButton"));
    // Each click starts a check on the shared checker; the button is disabled while a check runs.
    connect(m_checkButton, &QPushButton::clicked, this, [this] { m_updateChecker.checkForUpdates(true); });
    row->addWidget(m_checkButton, 0, Qt::AlignVCenter);
    m_spinner = new ActivitySpinner(section);
    m_spinner->setObjectName(QStringLiteral("checkUpdatesSpinner"));
    row->addWidget(m_spinner, 0, Qt::AlignVCenter);
    row->addStretch();
    column->addLayout(row);
    return section;
}

void GeneralSettingsTab::retranslate()
{
    m_languageLabel->setText(m_languageManager.localized(QStringLiteral("settings.language")));
    m_languageDescription->setText(m_languageManager.localized(QStringLiteral("settings.languageDesc")));
    m_autoCheckSwitch->setText(m_languageManager.localized(QStringLiteral("settings.autoCheckUpdates")));
    m_checkButton->setText(m_languageManager.localized(QStringLiteral("settings.checkUpdates")));
}

void GeneralSettingsTab::showSelectedLanguage()
{
    // Blocks the picker's signals so a selection set here is not reported as a change.
    const QSignalBlocker blocker(m_languagePicker);
    // A language with no entry makes findData return -1, which leaves the picker with no
    // selection.
    m_languagePicker->setCurrentIndex(
        m_languagePicker->findData(static_cast<int>(m_languageManager.selectedLanguage())));
}

void GeneralSettingsTab::showCheckingState()
{
    // The button and the spinner always show opposite states, both read from the checker.
    m_checkButton->setEnabled(!m_updateChecker.isChecking());
    m_spinner->setVisible(m_updateChecker.isChecking());
}
