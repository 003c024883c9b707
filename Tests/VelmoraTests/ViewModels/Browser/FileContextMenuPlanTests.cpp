// The items of the browser's context menus: the list's, chosen from the identities of a right click,
// and a grid tile's.

#include "ViewModels/Browser/FileContextMenuPlan.h"

#include <gtest/gtest.h>

namespace {

using Item = FileContextMenuPlan::Item;

// Builds a directory entry whose path is "/" plus its name, so "Trips" becomes "/Trips"; the
// identities in the tables below are these paths.
FileItem folder(const QString& name)
{
    return FileItem { name, "/" + name, true };
}

// Same as folder but for a plain file, so "a.txt" is the file entry "/a.txt".
FileItem file(const QString& name)
{
    return FileItem { name, "/" + name, false };
}

// The listing a right click is resolved against: an identity whose path is not among these counts
// as not shown, like "/gone" or "/hidden.txt".
const QList<FileItem> shown { folder("Trips"), folder("Saved"), file("a.txt") };

// Favourite test handed to the plan; only "/Saved" passes, so "Saved" gets the remove item and
// "Trips" gets the add item.
bool savedIsFavorite(const FileItem& folder)
{
    return folder.path == "/Saved";
}

TEST(FileContextMenuPlanTest, ListMenus)
{
    // A right click's identities with the menu they should give; targetPath is the single entry
    // the plan should name, or nullopt when it names none.
    struct Row {
        const char* name;
        QSet<QString> identities;
        QList<Item> items;
        std::optional<QString> targetPath;
    };
    // An empty click gives no items; when several shown entries are selected, or none of them are
    // shown, the menu shrinks to download and delete with no target.
    const QList<Row> rows {
        { "outside the rows", {}, {}, std::nullopt },
        { "one file", { "/a.txt" },
            { Item::quickLook, Item::download, Item::rename, Item::separator, Item::deleteItems }, "/a.txt" },
        { "one folder", { "/Trips" },
            { Item::addToFavorites, Item::download, Item::rename, Item::separator, Item::deleteItems },
            "/Trips" },
        { "a favourite folder", { "/Saved" },
            { Item::removeFromFavorites, Item::download, Item::rename, Item::separator, Item::deleteItems },
            "/Saved" },
        { "several", { "/Trips", "/a.txt" }, { Item::download, Item::separator, Item::deleteItems },
            std::nullopt },
        { "one no longer shown", { "/gone" }, { Item::download, Item::separator, Item::deleteItems },
            std::nullopt },
        // The filter hides the other selected entry: the shown one is a single entry.
        { "one shown of two", { "/a.txt", "/hidden.txt" },
            { Item::quickLook, Item::download, Item::rename, Item::separator, Item::deleteItems }, "/a.txt" },
    };
    for (const Row& row : rows) {
        // Labels any failing expectation with the row's name, since all rows run inside one test.
        SCOPED_TRACE(row.name);
        const FileContextMenuPlan plan = FileContextMenuPlan::forList(row.identities, shown, savedIsFavorite);
        EXPECT_EQ(plan.items, row.items);
        // The plan keeps the clicked identities as given, the hidden "/hidden.txt" included, and
        // holds none when the menu is empty.
        EXPECT_EQ(plan.identities, row.items.isEmpty() ? QSet<QString>() : row.identities);
        // Reduces the target to its path as an optional, so a missing target compares equal to
        // nullopt.
        EXPECT_EQ(plan.target ? std::optional(plan.target->path) : std::nullopt, row.targetPath);
    }
}

TEST(FileContextMenuPlanTest, TileMenusActOnTheTileAlone)
{
    const FileContextMenuPlan forFile = FileContextMenuPlan::forTile(file("a.txt"), savedIsFavorite);
    EXPECT_EQ(forFile.items,
        QList<Item>({ Item::quickLook, Item::download, Item::rename, Item::separator, Item::deleteItems }));
    // A tile menu acts on the tile's own path alone, whatever else may be selected.
    EXPECT_EQ(forFile.identities, QSet<QString>({ "/a.txt" }));

    // A folder tile puts openFolder first, then the favourite item, then the same actions as a
    // file.
    EXPECT_EQ(FileContextMenuPlan::forTile(folder("Saved"), savedIsFavorite).items,
        QList<Item>({ Item::openFolder, Item::removeFromFavorites, Item::download, Item::rename,
            Item::separator, Item::deleteItems }));
    // With openFolder at the front, the favourite item of a folder tile sits at index 1.
    EXPECT_EQ(
        FileContextMenuPlan::forTile(folder("Trips"), savedIsFavorite).items.at(1), Item::addToFavorites);
    // Without a favourite test there is no favourite item.
    EXPECT_EQ(FileContextMenuPlan::forTile(folder("Trips")).items,
        QList<Item>({ Item::openFolder, Item::download, Item::rename, Item::separator, Item::deleteItems }));
}

TEST(FileContextMenuPlanTest, TextKeys)
{
    // Each item maps to a text key under "browser."; deleteItems maps to "browser.delete", not to
    // its enumerator's name.
    EXPECT_EQ(FileContextMenuPlan::textKey(Item::quickLook), "browser.quickLook");
    EXPECT_EQ(FileContextMenuPlan::textKey(Item::removeFromFavorites), "browser.removeFromFavorites");
    EXPECT_EQ(FileContextMenuPlan::textKey(Item::deleteItems), "browser.delete");
    // A separator has no text, so its key is empty.
    EXPECT_EQ(FileContextMenuPlan::textKey(Item::separator), "");
}

} // namespace
