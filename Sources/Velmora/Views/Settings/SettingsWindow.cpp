#include "SettingsWindow.h"

#include "Views/Components/CustomEmptyStateView.h"

#include <QVBoxLayout>

SettingsWindow::SettingsWindow(AppContext&, QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("settingsWindow"));
    setWindowTitle(QStringLiteral("Settings"));
    // The settings themselves are not part of this version; the window says so rather than showing
    // controls that do nothing.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new CustomEmptyStateView(QStringLiteral("Settings"), QStringLiteral("gear"),
        QStringLiteral("There are no settings to change in this version of Velmora."), this));
    setFixedSize(520, 380);
}
