#include "SettingsWindow.h"

#include "Views/Settings/SettingsView.h"

#include <QVBoxLayout>

SettingsWindow::SettingsWindow(AppContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("settingsWindow"));
    setWindowTitle(QStringLiteral("Settings"));
    // Only the language manager and the update checker reach the settings.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SettingsView(context.languageManager, context.updateChecker, this));
    setFixedSize(SettingsView::fixedWidth, SettingsView::fixedHeight);
}
