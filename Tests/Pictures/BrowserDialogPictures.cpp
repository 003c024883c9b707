// The browser's dialogs and context menus, on their own: the new-folder and rename dialogs empty, filled
// and refusing a name, the delete confirmation, and the menus of a list row and of a grid tile.

#include "PictureRegistry.h"

#include "ViewModels/Browser/FileBrowserViewModel.h"
#include "Views/Browser/DeleteConfirmationBox.h"
#include "Views/Browser/FileContextMenuBuilder.h"
#include "Views/Browser/NewFolderDialog.h"
#include "Views/Browser/RenameDialog.h"

#include <QLineEdit>
#include <QMenu>

namespace {

// The dialogs judge names through a pane's view model; it lives as long as the picture, and the dialog
// goes before it.
template <typename Dialog, typename... Arguments>
PictureScene dialogOverPane(const QString& typed, Arguments&&... arguments)
{
    // The shared_ptr is handed to the owner below rather than to the dialog.
    auto viewModel = std::make_shared<FileBrowserViewModel>();
    auto* dialog = new Dialog(*viewModel, std::forward<Arguments>(arguments)...);
    // A null QString means nothing is typed and the field is left as the dialog made it; any other
    // string, even an empty one, is set as the text and the field gets focus.
    if (!typed.isNull()) {
        dialog->nameField()->setText(typed);
        dialog->nameField()->setFocus();
    }
    // The owner aliases the view model's address, but its deleter deletes the dialog; the
    // viewModel copy captured in that deleter lets go of the view model only when the deleter
    // itself is destroyed, so the dialog is always deleted first.
    std::shared_ptr<void> owner(viewModel.get(), [viewModel, dialog](void*) { delete dialog; });
    return { dialog, owner, nullptr };
}

FileItem photo()
{
    // An entry at the root of the pane; trips() differs by its third field, set to true.
    return FileItem { QStringLiteral("Holiday photos.jpg"), QStringLiteral("/Holiday photos.jpg") };
}

FileItem trips()
{
    return FileItem { QStringLiteral("Trips"), QStringLiteral("/Trips"), true };
}

PictureScene menu(const FileContextMenuPlan& plan)
{
    // The menu has no parent, and clearing WA_DeleteOnClose keeps Qt from deleting it when it
    // closes, so it lives as long as the picture.
    QMenu* shown = FileContextMenuBuilder({}).menu(plan, nullptr);
    shown->setAttribute(Qt::WA_DeleteOnClose, false);
    return { shown, nullptr, nullptr };
}

const PictureGroup group(QStringLiteral("browser-dialogs"),
    {
        { QStringLiteral("dialog-new-folder"), { 360, 130 },
            [](PictureStudio&) { return dialogOverPane<NewFolderDialog>(QString()); } },
        { QStringLiteral("dialog-new-folder-dark"), { 360, 130 },
            [](PictureStudio&) { return dialogOverPane<NewFolderDialog>(QStringLiteral("Scans")); },
            Picture::Theme::dark },
        { QStringLiteral("dialog-new-folder-refused"), { 360, 150 },
            [](PictureStudio&) { return dialogOverPane<NewFolderDialog>(QStringLiteral("..")); } },
        { QStringLiteral("dialog-rename"), { 360, 130 },
            [](PictureStudio&) { return dialogOverPane<RenameDialog>(QString(), photo()); } },
        { QStringLiteral("dialog-rename-refused"), { 360, 150 },
            [](PictureStudio&) {
                // The refused pictures are 150 high against 130 for the plain dialogs.
                return dialogOverPane<RenameDialog>(QStringLiteral("2024/Holiday.jpg"), photo());
            } },
        { QStringLiteral("dialog-rename-refused-larger-font"), { 360, 150 },
            [](PictureStudio&) {
                // The same name as dialog-rename-refused, drawn with the light theme at a font 1.5
                // times the usual size.
                return dialogOverPane<RenameDialog>(QStringLiteral("2024/Holiday.jpg"), photo());
            },
            Picture::Theme::light, 1.5 },
        { QStringLiteral("dialog-delete-confirmation"), { 360, 140 },
            [](PictureStudio&) {
                // A bare box with no view model, owner or readiness test.
                return PictureScene { new DeleteConfirmationBox, nullptr, nullptr };
            } },
        { QStringLiteral("dialog-delete-confirmation-dark"), { 360, 140 },
            [](PictureStudio&) {
                return PictureScene { new DeleteConfirmationBox, nullptr, nullptr };
            },
            Picture::Theme::dark },
        { QStringLiteral("context-menu-list-file"), { 200, 140 },
            [](PictureStudio&) {
                // forList takes the selected ids, the entries they stand for and an empty third
                // argument; the several-entries picture passes two of each.
                return menu(FileContextMenuPlan::forList({ photo().id() }, { photo() }, {}));
            } },
        { QStringLiteral("context-menu-list-several"), { 200, 90 },
            [](PictureStudio&) {
                return menu(
                    FileContextMenuPlan::forList({ photo().id(), trips().id() }, { photo(), trips() }, {}));
            } },
        { QStringLiteral("context-menu-grid-folder"), { 220, 170 },
            [](PictureStudio&) {
                // The predicate answers true for every entry it is asked about.
                return menu(FileContextMenuPlan::forTile(trips(), [](const FileItem&) { return true; }));
            } },
    });

} // namespace
