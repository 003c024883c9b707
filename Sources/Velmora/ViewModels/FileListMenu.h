#pragma once

#include "Models/FileItem.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>

// The context menu of the listing for the entries a right click acts on (the selection when the
// clicked row is in it, else that row alone): what it holds, in order. The browser view turns the
// entries into menu items and carries out the chosen one.
namespace FileListMenu {

enum class Action { quickLook, addToFavorites, removeFromFavorites, download, rename, separator, remove };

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
// The one shown entry the menu's single identity names, if any.
std::optional<FileItem> target(const QSet<QString>& ids, const QList<FileItem>& shown);

} // namespace FileListMenu
