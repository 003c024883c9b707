/*
 * Turns a list selection or a single grid tile into the menu's items in order, together with the
 * one entry that item-specific actions use and the identities that Download and Delete act on.
 * textKey then maps each item to the key of its text.
 */
#include "FileContextMenuPlan.h"

namespace {

FileContextMenuPlan::Item favoriteItem(
    const FileItem& folder, const FileContextMenuPlan::FavoriteTest& isFavorite)
{
    // Without a favourite test the folder is always offered Add to Favorites.
    return isFavorite && isFavorite(folder) ? FileContextMenuPlan::Item::removeFromFavorites
                                            : FileContextMenuPlan::Item::addToFavorites;
}

} // namespace

FileContextMenuPlan FileContextMenuPlan::forList(
    const QSet<QString>& identities, const QList<FileItem>& shownItems, const FavoriteTest& isFavorite)
{
    FileContextMenuPlan plan;
    // No identities means a plan with no items, which means no menu.
    if (identities.isEmpty())
        return plan;
    plan.identities = identities;
    // Entries the filter hides do not count: one shown of several selected is a single entry.
    for (const FileItem& item : shownItems) {
        if (!identities.contains(item.id()))
            continue;
        // A second shown match clears the target and stops the scan. For example, three selected
        // with two of them shown gives no target, so only Download, the separator and Delete
        // remain.
        if (plan.target) {
            plan.target.reset();
            break;
        }
        plan.target = item;
    }
    // With one shown file the order is Quick Look, Download, Rename, separator, Delete; a shown
    // folder gets its favourite toggle in place of Quick Look.
    if (plan.target)
        plan.items.append(
            plan.target->isDirectory ? favoriteItem(*plan.target, isFavorite) : Item::quickLook);
    plan.items.append(Item::download);
    if (plan.target)
        plan.items.append(Item::rename);
    plan.items.append({ Item::separator, Item::deleteItems });
    return plan;
}

FileContextMenuPlan FileContextMenuPlan::forTile(const FileItem& item, const FavoriteTest& isFavorite)
{
    FileContextMenuPlan plan;
    plan.target = item;
    plan.identities = { item.id() };
    if (item.isDirectory) {
        plan.items.append(Item::openFolder);
        // Unlike forList, a tile without a favourite test gets no favourite item at all.
        if (isFavorite)
            plan.items.append(favoriteItem(item, isFavorite));
    } else {
        plan.items.append(Item::quickLook);
    }
    plan.items.append({ Item::download, Item::rename, Item::separator, Item::deleteItems });
    return plan;
}

QString FileContextMenuPlan::textKey(Item item)
{
    switch (item) {
    case Item::openFolder:
        return QStringLiteral("browser.openFolder");
    case Item::quickLook:
        return QStringLiteral("browser.quickLook");
    case Item::addToFavorites:
        return QStringLiteral("browser.addToFavorites");
    case Item::removeFromFavorites:
        return QStringLiteral("browser.removeFromFavorites");
    case Item::download:
        return QStringLiteral("browser.download");
    case Item::rename:
        return QStringLiteral("browser.rename");
    case Item::separator:
        return QString();
    case Item::deleteItems:
        return QStringLiteral("browser.delete");
    }
    // Reached only for a value outside the enum, which gets an empty key like the separator.
    return QString();
}
