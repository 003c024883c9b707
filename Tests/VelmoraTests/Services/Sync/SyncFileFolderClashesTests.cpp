/*
 * Tests SyncFileFolderClashes on plans alone, where a folder is known only from the paths of files
 * below it. find must return clashes sorted by path, match whole path components and treat both
 * Unicode spellings of a name alike. leaveOut must drop the clashing path and everything below it,
 * then recount the plan's totals. describe turns clashes into the pair's status text.
 */
#include "SyncFileFolderClashesTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace SyncFileFolderClashesTesting;

using Clash = SyncFileFolderClashes::Clash;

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
        { "a file on both sides", { "a", "b/c" }, { "a", "b/c" }, {} },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SyncFileFolderClashes::find(planOf(row.local, row.device)), row.clashes);
    }
}

TEST(SyncFileFolderClashesTest, LeavesOutTheClashingPathsAndWhatLiesBelowThemWithTheirCopies)
{
    // planOf puts the local actions first: Docs, Docsier.txt, same.txt, then the device-only
    // Docs/x/y.txt and other/Docs. Leaving out Docs drops Docs and Docs/x/y.txt. The totals become
    // one upload and one download, so 2 files and 1+0+1 = 2 bytes, since same.txt is already in
    // sync.
    SyncPlan plan
        = planOf({ "Docs", "Docsier.txt", "same.txt" }, { "Docs/x/y.txt", "other/Docs", "same.txt" });
    SyncFileFolderClashes::leaveOut(plan, { { "Docs", true } });
    QStringList kept;
    for (const SyncPlannedAction& action : plan.actions)
        kept.append(action.relPath);
    EXPECT_EQ(kept, (QStringList { "Docsier.txt", "same.txt", "other/Docs" }));
    EXPECT_EQ(plan.totalFiles, 2);
    EXPECT_EQ(plan.totalBytes, 2);

    const SyncPlan untouched = planOf({ "a" }, { "b" });
    SyncPlan copy = untouched;
    // An empty clash list must leave the plan equal in every field.
    SyncFileFolderClashes::leaveOut(copy, {});
    EXPECT_EQ(copy, untouched);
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
