/*
 * Makes the settings window: a top-level window holding one SettingsView, fixed at the view's
 * size, whose title follows the selected language.
 */
#include "SettingsWindow.h"

#include "Services/Localization/LanguageManager.h"
#include "Views/Settings/SettingsView.h"

#include <QVBoxLayout>

SettingsWindow::SettingsWindow(AppContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("settingsWindow"));
    LanguageManager& language = context.languageManager;
    // The lambda holds the manager by reference, so the context's manager must outlive this
    // window; connecting with this window as context ends the connection when the window is
    // destroyed.
    const auto retitle
        = [this, &language] { setWindowTitle(language.localized(QStringLiteral("settings.title"))); };
    retitle();
    connect(&language, &LanguageManager::selectedLanguageChanged, this, retitle);
    // Only the language manager and the update checker reach the settings.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SettingsView(context.languageManager, context.updateChecker, this));
    // Equals the view's size because the layout has no margins.
    setFixedSize(SettingsView::fixedWidth, SettingsView::fixedHeight);
}
