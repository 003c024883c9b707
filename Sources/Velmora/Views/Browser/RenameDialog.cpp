/*
 * Fills the name dialog for renaming one entry. The message names the entry, names are judged
 * against that entry, and a chosen name is passed on as renameChosen together with the stored
 * entry.
 */
#include "RenameDialog.h"

#include "Services/Localization/LanguageManager.h"
#include "ViewModels/Browser/FileBrowserViewModel.h"

#include <QLineEdit>

RenameDialog::RenameDialog(const FileBrowserViewModel& viewModel, const FileItem& target, QWidget* parent)
    : ItemNameDialog(
        Texts { L10n::text(QStringLiteral("browser.rename")), L10n::text(QStringLiteral("browser.rename")),
            L10n::text(QStringLiteral("browser.rename")), L10n::text(QStringLiteral("browser.cancel")),
            L10n::text(QStringLiteral("browser.renameMessage")).arg(target.name) },
        [&viewModel, target](const QString& name) { return viewModel.newNameProblem(name, target); }, parent)
    , m_target(target)
{
    setObjectName(QStringLiteral("renameDialog"));
    nameField()->setText(target.name);
    // The name without its extension is what a rename usually changes.
    const qsizetype dot = target.name.lastIndexOf(QLatin1Char('.'));
    // For "report.txt" the dot is at 6, so "report" is selected. For a folder, a name without a
    // dot, or ".profile" with its dot at 0, the whole name is selected.
    nameField()->setSelection(0, !target.isDirectory && dot > 0 ? dot : target.name.size());
    connect(this, &ItemNameDialog::nameChosen, this,
        [this](const QString& name) { emit renameChosen(m_target, name); });
}
