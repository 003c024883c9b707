#pragma once

#include "Models/Files/FileItem.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// Which items the context menu of the browser's list or of a grid tile holds, and what they act on. The
// menu itself (QActions) is built from a plan by FileContextMenuBuilder; the rules live here so that they
// are tested without a window.
struct FileContextMenuPlan {
    enum class Item {
        openFolder,
        quickLook,
        addToFavorites,
        removeFromFavorites,
        download,
        rename,
        separator,
        deleteItems,
    };

    // Whether a folder is a favourite of this device and app container.
    using FavoriteTest = std::function<bool(const FileItem& folder)>;

    // The items in menu order; empty: no menu at all.
    QList<Item> items;
    // The entry that Quick Look, the favourite toggle, Open Folder and Rename act on.
    std::optional<FileItem> target;
    // What Download and Delete act on.
    QSet<QString> identities;

    // The list's menu for the identities the table chose for the click (the selection when the clicked
    // row is selected, else that row; none outside the rows). The target is the one shown entry among
    // them (others the filter hides do not count); several shown, or none, give only Download and Delete.
    static FileContextMenuPlan forList(
        const QSet<QString>& identities, const QList<FileItem>& shownItems, const FavoriteTest& isFavorite);
    // A grid tile's menu, which acts on that tile's entry alone. Without a favourite test a folder has no
    // favourite item.
    static FileContextMenuPlan forTile(const FileItem& item, const FavoriteTest& isFavorite = {});

    // The translation key of an item's text (empty for the separator); Rename's text ends with "…".
    static QString textKey(Item item);

    bool operator==(const FileContextMenuPlan&) const = default;
};
