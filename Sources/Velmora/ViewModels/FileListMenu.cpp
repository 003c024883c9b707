/*
 * Builds the listing's context menu from the clicked identities and the shown entries. target
 * turns a one-identity set into its shown entry, and entries uses that to choose the single-entry
 * items that come before the fixed Download, separator and Delete.
 */
#include "FileListMenu.h"

#include "Services/Localization/LanguageManager.h"

namespace FileListMenu {

std::optional<FileItem> target(const QSet<QString>& ids, const QList<FileItem>& shown)
{
    if (ids.size() != 1)
        return std::nullopt;
    const QString& id = *ids.cbegin();
    for (const FileItem& item : shown) {
        if (item.id() == id)
            return item;
    }
    return std::nullopt;
}

QList<Entry> entries(const QSet<QString>& ids, const QList<FileItem>& shown,
    const std::function<bool(const FileItem&)>& isFavorite)
{
    QList<Entry> menu;
    if (ids.isEmpty())
        return menu;
    const std::optional<FileItem> single = target(ids, shown);
    // An identity that matches no shown entry leaves single empty, so the menu takes the
    // several-entries form with no Quick Look, no favourite toggle and no Rename.
    if (single && !single->isDirectory)
        menu.append({ Action::quickLook, L10n::text(QStringLiteral("browser.quickLook")) });
    if (single && single->isDirectory) {
        // Without an isFavorite callback the folder counts as not a favourite and offers Add to
        // Favorites.
        if (isFavorite && isFavorite(*single))
            menu.append(
                { Action::removeFromFavorites, L10n::text(QStringLiteral("browser.removeFromFavorites")) });
        else
            menu.append({ Action::addToFavorites, L10n::text(QStringLiteral("browser.addToFavorites")) });
    }
    menu.append({ Action::download, L10n::text(QStringLiteral("browser.download")) });
    if (single)
        menu.append({ Action::rename, L10n::text(QStringLiteral("browser.rename")) + QChar(0x2026) });
    menu.append({ Action::separator, QString() });
    menu.append({ Action::remove, L10n::text(QStringLiteral("browser.delete")) });
    return menu;
}

} // namespace FileListMenu
