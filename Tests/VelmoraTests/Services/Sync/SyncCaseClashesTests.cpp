// Paths that differ in letter case only, which an Android phone's storage holds as one: found on either
// side or across the pair, outermost first, left out of the plan and of the deletion question, and
// named in the pair's status.

#include "Services/Sync/SyncCaseClashes.h"
#include "SyncFileFolderClashesTestSupport.h"

#include <gtest/gtest.h>

using namespace SyncFileFolderClashesTesting;

namespace {

// Every path gets the same shared entry from the support header, so only the names matter.
SyncFileMap filesOf(const QStringList& paths)
{
    SyncFileMap files;
    for (const QString& path : paths)
        files.insert(path, anEntry);
    return files;
}

// Bundles each side's files and folders, computer side first, in the form find takes.
QList<SyncCaseClashes::Clash> clashesOf(const QStringList& computerFiles, const QStringList& deviceFiles,
    const QStringList& computerFolders = {}, const QStringList& deviceFolders = {})
{
    const SyncFileMap computer = filesOf(computerFiles);
    const SyncFileMap device = filesOf(deviceFiles);
    return SyncCaseClashes::find({ computer, computerFolders }, { device, deviceFolders });
}

TEST(SyncCaseClashesTest, FindsPathsThatDifferInCaseOnlyOutermostFirst)
{
    using Clash = SyncCaseClashes::Clash;
    // Each row holds the scans of both sides and the clashes expected; in a clash, the computer's
    // names come first, then the device's.
    const struct {
        const char* name;
        QStringList computer;
        QStringList device;
        QStringList computerFolders;
        QStringList deviceFolders;
        QList<Clash> clashes;
    } cases[] = {
        { "same names", { "a.jpg", "Docs/b.txt" }, { "a.jpg", "Docs/b.txt" }, { "Docs" }, { "Docs" }, {} },
        { "across the pair", { "Photo.jpg" }, { "photo.jpg" }, {}, {},
            { Clash { { "Photo.jpg" }, { "photo.jpg" } } } },
        { "side by side on the computer", { "Photo.jpg", "photo.jpg" }, { "photo.jpg" }, {}, {},
            { Clash { { "Photo.jpg", "photo.jpg" }, { "photo.jpg" } } } },
        { "folders, whatever they hold", { "Docs/a.txt", "Docs/x/y.txt" }, { "docs/b.txt" },
            { "Docs", "Docs/x" }, { "docs" }, { Clash { { "Docs" }, { "docs" } } } },
        { "a file against an empty folder", { "Music" }, {}, {}, { "MUSIC" },
            { Clash { { "Music" }, { "MUSIC" } } } },
        { "composed against decomposed is one name", { "\u00C9t\u00E9.txt" }, { "E\u0301te\u0301.txt" }, {},
            {}, {} },
        { "composed against decomposed in another case", { "\u00C9t\u00E9.txt" }, { "e\u0301te\u0301.txt" },
            {}, {}, { Clash { { "\u00C9t\u00E9.txt" }, { "\u00E9t\u00E9.txt" } } } },
        { "names some storages fold together", { "Stra\u00DFe.pdf" }, { "STRASSE.pdf" }, {}, {},
            { Clash { { "Stra\u00DFe.pdf" }, { "STRASSE.pdf" } } } },
        { "names no storage folds together", { "k\u0131sa.txt" }, { "kisa.txt" }, {}, {}, {} },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Clashing folders are reported once as folders, never as the files inside them.
        // Precomposed and decomposed spellings are one name, and the device's name is reported
        // precomposed. ß against SS clashes; dotless ı against i does not.
        EXPECT_EQ(clashesOf(row.computer, row.device, row.computerFolders, row.deviceFolders), row.clashes);
    }
}

TEST(SyncCaseClashesTest, LeavesOutCopiesMovesAndDeletionsAtOrBelowAClash)
{
    // planOf comes from the support header and takes the computer's paths, then the device's.
    SyncPlan plan = planOf({ "Photo.jpg", "Docs/a.txt", "docs/b.txt", "keep.txt", "up.txt" },
        { "photo.jpg", "docs/b.txt", "keep.txt", "down.txt" });
    const QList<SyncCaseClashes::Clash> clashes
        = clashesOf({ "Photo.jpg", "Docs/a.txt", "docs/b.txt", "keep.txt", "up.txt" },
            { "photo.jpg", "docs/b.txt", "keep.txt", "down.txt" });
    // Photo.jpg and photo.jpg clash, and Docs/a.txt lies below the clash between Docs and docs, so
    // their actions are removed.
    SyncCaseClashes::leaveOut(plan, clashes);
    QStringList left;
    for (const SyncPlannedAction& action : plan.actions)
        left.append(action.relPath);
    // docs/b.txt is on both sides: in sync, it keeps its base entry.
    EXPECT_EQ(left, (QStringList { "docs/b.txt", "keep.txt", "up.txt", "down.txt" }));
    // The totals cover only the two copies left, up.txt and down.txt.
    EXPECT_EQ(plan.totalFiles, 2);
    EXPECT_EQ(plan.totalBytes, 2);

    QList<DeletionCandidate> candidates;
    for (const char* path : { "photo.jpg", "docs/c.txt", "other.txt" }) {
        DeletionCandidate candidate;
        candidate.relativePath = path;
        candidates.append(candidate);
    }
    // photo.jpg is a clashing path and docs/c.txt lies below the clashing docs folder, so only
    // other.txt remains a question.
    SyncCaseClashes::leaveOut(candidates, clashes);
    ASSERT_EQ(candidates.size(), 1);
    EXPECT_EQ(candidates.front().relativePath, "other.txt");
}

TEST(SyncCaseClashesTest, DescribesThemForThePairsStatus)
{
    // No clashes give an empty string.
    EXPECT_EQ(SyncCaseClashes::describe({}), QString());
    // Clauses are joined with "; " and end with ": not synced". A name seen on both sides lists
    // both sides after it.
    EXPECT_EQ(SyncCaseClashes::describe(
                  { { { "Docs" }, { "docs" } }, { { "Photo.jpg", "photo.jpg" }, { "photo.jpg" } } }),
        "Docs (Computer) and docs (Android) differ only in letter case; Photo.jpg (Computer) and photo.jpg "
        "(Computer, Android) differ only in letter case: not synced");
    // A clash that only folding such as ß to SS explains gets its own wording. The names are
    // ordered by code point, so uppercase comes first.
    EXPECT_EQ(SyncCaseClashes::describe({ { { "Stra\u00DFe.pdf" }, { "STRASSE.pdf", "strasse.pdf" } } }),
        "STRASSE.pdf (Android), Stra\u00DFe.pdf (Computer) and strasse.pdf (Android) may be one name on the "
        "phone: not synced");
}

TEST(SyncCaseClashesTest, PathsLeftOutKeepTheirBaseEntriesAndFollowARenameInCaseOnBothSides)
{
    const SyncFileMap base = filesOf({ "Camera/a.jpg", "Camera/b.jpg", "Notes.txt", "up.txt" });
    const QList<SyncCaseClashes::Clash> clashes { { { "camera" }, { "Camera" } } };
    SyncFileMap recorded = filesOf({ "up.txt" });
    // up.txt was already recorded and stays. Camera/a.jpg and Camera/b.jpg lie below the clash
    // between camera and Camera, so they keep their base entries.
    SyncCaseClashes::keepBaseEntries(recorded, base, clashes);
    // Notes.txt is gone from both sides: not below the clash, it goes.
    EXPECT_EQ(recorded.keys().size(), 3);
    EXPECT_TRUE(recorded.contains("Camera/a.jpg") && recorded.contains("Camera/b.jpg"));

    const struct {
        const char* name;
        QStringList computer;
        QStringList device;
        QStringList followed; // the base entries' paths after
    } cases[] = {
        { "renamed on both sides", { "camera/a.jpg", "camera/b.jpg" }, { "camera/a.jpg", "camera/b.jpg" },
            { "Notes.txt", "camera/a.jpg", "camera/b.jpg", "up.txt" } },
        { "renamed on one side only: a clash", { "camera/a.jpg", "camera/b.jpg" },
            { "Camera/a.jpg", "Camera/b.jpg" }, { "Camera/a.jpg", "Camera/b.jpg", "Notes.txt", "up.txt" } },
        { "another name", { "Pictures/a.jpg" }, { "Pictures/a.jpg" },
            { "Camera/a.jpg", "Camera/b.jpg", "Notes.txt", "up.txt" } },
        { "a file renamed in case on both sides", { "NOTES.txt", "up.txt" }, { "NOTES.txt", "up.txt" },
            { "Camera/a.jpg", "Camera/b.jpg", "NOTES.txt", "up.txt" } },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        SyncFileMap entries = base;
        // Base entries move only for a rename in case seen on both sides. Notes.txt and up.txt
        // stay even where both scans lack them, so following renames never removes an entry.
        SyncCaseClashes::followCaseOnlyRenames(entries, filesOf(row.computer), filesOf(row.device));
        QStringList paths = entries.keys();
        paths.sort();
        EXPECT_EQ(paths, row.followed);
    }
}

} // namespace
