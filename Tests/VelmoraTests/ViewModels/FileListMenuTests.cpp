/*
 * Checks which actions, in which order, FileListMenu::entries gives for a set of clicked entry
 * ids, given the shown items and a favourite test, and that each label is the expected text.
 * Entries are identified by path, so the ids in the cases must match the paths that entry()
 * builds.
 */
#include "ViewModels/FileListMenu.h"

#include <gtest/gtest.h>

namespace {

using Action = FileListMenu::Action;

// Builds a shown item whose path is its name under the root, so "Photos" gets the id "/Photos"
// that the cases select by.
FileItem entry(const QString& name, bool isDirectory)
{
    FileItem item;
    item.name = name;
    item.path = QStringLiteral("/") + name;
    item.isDirectory = isDirectory;
    return item;
}

// Reduces a menu to its actions, so the cases compare order and separators without the labels.
QList<Action> actionsOf(const QList<FileListMenu::Entry>& entries)
{
    QList<Action> actions;
    for (const FileListMenu::Entry& entry : entries)
        actions.append(entry.action);
    return actions;
}

TEST(FileListMenuTest, HoldsWhatTheClickedEntriesAllow)
{
    const QList<FileItem> shown { entry("Photos", true), entry("Music", true), entry("a.txt", false) };
    // Only Music counts as a favourite, so the two folder cases get opposite favourite actions.
    const auto favorite = [](const FileItem& item) { return item.name == QLatin1String("Music"); };
    struct Case {
        const char* name;
        QSet<QString> ids;
        QList<Action> expected;
    };
    // One file gets Quick Look and one folder gets a favourite toggle in its place. Two ids, or an
    // id that matches no shown item, fall back to Download and Delete with no Rename. An empty set
    // gives no entries at all.
    const Case cases[] = {
        { "nothing: no menu", {}, {} },
        { "a file", { "/a.txt" },
            { Action::quickLook, Action::download, Action::rename, Action::separator, Action::remove } },
        { "a folder", { "/Photos" },
            { Action::addToFavorites, Action::download, Action::rename, Action::separator, Action::remove } },
        { "a favourite folder", { "/Music" },
            { Action::removeFromFavorites, Action::download, Action::rename, Action::separator,
                Action::remove } },
        { "several", { "/a.txt", "/Photos" }, { Action::download, Action::separator, Action::remove } },
        { "one no longer shown", { "/gone" }, { Action::download, Action::separator, Action::remove } },
    };
    for (const Case& test : cases)
        EXPECT_EQ(actionsOf(FileListMenu::entries(test.ids, shown, favorite)), test.expected) << test.name;
}

TEST(FileListMenuTest, LabelsAreTheTranslatedTexts)
{
    const QList<FileItem> shown { entry("a.txt", false) };
    // No favourite test is passed; this case is only about labels.
    const QList<FileListMenu::Entry> menu = FileListMenu::entries({ "/a.txt" }, shown, {});
    QStringList labels;
    for (const FileListMenu::Entry& item : menu)
        labels.append(item.label);
    // The separator has an empty label and Rename ends in an ellipsis character, so the whole list
    // is compared text for text, in menu order.
    EXPECT_EQ(
        labels, QStringList({ "Quick Look", "Download", QStringLiteral("Rename\u2026"), "", "Delete" }));
}

} // namespace
