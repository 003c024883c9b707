/*
 * Builds the About tab once: the application icon, the bold name, a version label and the fixed
 * description, stacked and centred. Only the version label changes afterwards, rebuilt by
 * retranslate at construction and on every language change from the localized prefix and the
 * update checker's current version.
 */
#include "AboutSettingsTab.h"

#include "Services/Localization/LanguageManager.h"
#include "Services/Updates/UpdateCheckerService.h"
#include "Views/Components/Icons.h"
#include "Views/Components/ViewStyle.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

AboutSettingsTab::AboutSettingsTab(
    LanguageManager& languageManager, UpdateCheckerService& updateChecker, QWidget* parent)
    : QWidget(parent)
    , m_languageManager(languageManager)
    , m_updateChecker(updateChecker)
{
    setObjectName(QStringLiteral("aboutSettingsTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 24, 16, 0);
    layout->setSpacing(14);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("applicationIcon"));
    // Falls back to the "smartphone" symbol when the application has no window icon.
    const QIcon applicationIcon = QApplication::windowIcon().isNull()
        ? Icons::icon(QStringLiteral("smartphone"))
        : QApplication::windowIcon();
    // Drawn at 64 by 64 and fixed to that size; scaled contents stretch a smaller pixmap to fill
    // the label.
    icon->setPixmap(applicationIcon.pixmap(64, 64));
    icon->setFixedSize(64, 64);
    icon->setScaledContents(true);
    layout->addWidget(icon, 0, Qt::AlignHCenter);

    auto* names = new QVBoxLayout();
    names->setSpacing(4);
    // The name is never localized.
    auto* name = new QLabel(QStringLiteral("Velmora"), this);
    QFont nameFont = ViewStyle::title2Font(name->font());
    nameFont.setBold(true);
    name->setFont(nameFont);
    names->addWidget(name, 0, Qt::AlignHCenter);
    m_version = new QLabel(this);
    m_version->setObjectName(QStringLiteral("versionLabel"));
    m_version->setFont(ViewStyle::captionFont(m_version->font()));
    ViewStyle::setSecondaryForeground(*m_version);
    names->addWidget(m_version, 0, Qt::AlignHCenter);
    layout->addLayout(names);

    // The description is the header's fixed English text and is not retranslated.
    auto* text = new QLabel(description, this);
    text->setObjectName(QStringLiteral("applicationDescription"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignHCenter);
    text->setContentsMargins(24, 0, 24, 0);
    text->setFont(ViewStyle::captionFont(text->font()));
    ViewStyle::setSecondaryForeground(*text);
    layout->addWidget(text);
    layout->addStretch();

    connect(
        &m_languageManager, &LanguageManager::selectedLanguageChanged, this, &AboutSettingsTab::retranslate);
    // Called once here so the label has its text before any language change.
    retranslate();
}

void AboutSettingsTab::retranslate()
{
    // The localized prefix and the version are joined by one space, so a prefix "Version" and a
    // version "2.1" give "Version 2.1".
    m_version->setText(m_languageManager.localized(QStringLiteral("settings.version")) + u' '
        + m_updateChecker.currentVersion());
}
