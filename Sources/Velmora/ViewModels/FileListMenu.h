#pragma once

#include "Models/FileItem.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>

// The context menus of the listing: what they hold, in order. The list's menu is for the entries a
// right click acts on (the selection when the clicked row is in it, else that row alone); the grid's
// is for the one tile right-clicked, whatever is selected. The views turn the entries into menu items
// and carry out the chosen one.
namespace FileListMenu {

enum class Action { openFolder, quickLook, addToFavorites, removeFromFavorites, download, rename, separator, remove };

struct Entry {
    Action action;
    // The translated label; empty for the separator.
    QString label;
    bool operator==(const Entry&) const = default;
};

// Empty for an empty set (no menu). A single identity of a shown entry (the target) leads with Quick
// Look for a file or the favourite toggle for a folder, and offers Rename…; Download, a separator and
// Delete are always there.
QList<Entry> entries(const QSet<QString>& ids, const QList<FileItem>& shown,
    const std::function<bool(const FileItem&)>& isFavorite);
// The grid's menu for one entry: Open Folder, then the favourite toggle when favourites are offered
// (isFavorite given), for a folder; Quick Look for a file; then Download, Rename…, a separator and
// Delete for every entry.
QList<Entry> tileEntries(const FileItem& item, const std::function<bool(const FileItem&)>& isFavorite);
// The one shown entry the menu's single identity names, if any.
std::optional<FileItem> target(const QSet<QString>& ids, const QList<FileItem>& shown);

} // namespace FileListMenu
