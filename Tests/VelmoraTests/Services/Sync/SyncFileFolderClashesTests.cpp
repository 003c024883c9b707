#include "Services/Sync/SyncFileFolderClashes.h"

#include <gtest/gtest.h>

namespace {

using Clash = SyncFileFolderClashes::Clash;

SyncFileMap filesAt(const QStringList& paths)
{
    SyncFileMap files;
    for (const QString& path : paths)
        files.insert(path, SyncFileEntry { 1, QDateTime::fromSecsSinceEpoch(0, Qt::UTC) });
    return files;
}

TEST(SyncFileFolderClashesTest, FindsEachPathThatIsAFileOnOneSideAndAFolderOnTheOther)
{
    const QString composed = QStringLiteral("Caf\u00e9");
    const QString decomposed = QStringLiteral("Cafe\u0301");
    const struct {
        const char* name;
        QStringList local;
        QStringList device;
        QList<Clash> clashes;
    } cases[] = {
        { "none", { "a/b.txt", "a.txt" }, { "a/c.txt", "b" }, {} },
        { "file on the computer", { "Docs" }, { "Docs/x/y.txt" }, { { "Docs", true } } },
        { "file on the device, deeper", { "A/B/c.txt" }, { "A/B" }, { { "A/B", false } } },
        { "names alike only in part", { "Docs" }, { "Docsier/a.txt", "Doc/a.txt" }, {} },
        { "spelt another way", { composed }, { decomposed + "/a.txt" }, { { composed, true } } },
        { "both ways, in order", { "b", "a/x" }, { "b/y", "a" }, { { "a", false }, { "b", true } } },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SyncFileFolderClashes::find(filesAt(row.local), filesAt(row.device)), row.clashes);
    }
}

TEST(SyncFileFolderClashesTest, LeavesOutTheClashingPathsAndWhatLiesBelowThem)
{
    const SyncFileMap scan = filesAt({ "Docs", "Docs/x/y.txt", "Docsier.txt", "other/Docs" });
    const QList<Clash> clashes { { "Docs", true } };
    QStringList kept = SyncFileFolderClashes::without(scan, clashes).keys();
    kept.sort();
    EXPECT_EQ(kept, (QStringList { "Docsier.txt", "other/Docs" }));
    EXPECT_EQ(SyncFileFolderClashes::without(scan, {}), scan);
}

TEST(SyncFileFolderClashesTest, DescribesThemForThePairsStatus)
{
    EXPECT_EQ(SyncFileFolderClashes::describe({}, DevicePlatform::iOS), QString());
    EXPECT_EQ(
        SyncFileFolderClashes::describe({ { "Docs", true }, { "Music", false } }, DevicePlatform::android),
        "Docs is a file on Computer and a folder on Android; Music is a folder on Computer and a file on "
        "Android: not synced");
}

} // namespace
