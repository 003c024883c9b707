/*
 * Sets up the name dialog for a new folder with localized texts and no message, and judges each
 * name by the view model's newNameProblem given only that name.
 */
#include "NewFolderDialog.h"

#include "Services/Localization/LanguageManager.h"
#include "ViewModels/Browser/FileBrowserViewModel.h"

NewFolderDialog::NewFolderDialog(const FileBrowserViewModel& viewModel, QWidget* parent)
    : ItemNameDialog(
        Texts { L10n::text(QStringLiteral("browser.newFolder")),
            L10n::text(QStringLiteral("browser.newFolderName")), L10n::text(QStringLiteral("browser.create")),
            L10n::text(QStringLiteral("browser.cancel")) },
        [&viewModel](const QString& name) { return viewModel.newNameProblem(name); }, parent)
{
    setObjectName(QStringLiteral("newFolderDialog"));
}
