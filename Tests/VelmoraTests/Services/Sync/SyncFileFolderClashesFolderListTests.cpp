/*
 * Tests the SyncFileFolderClashes overloads that also take each side's folder lists, so a folder
 * holding no file of the scans still counts as a folder. find receives a first-run plan from
 * planOf plus the computer's and the device's folders. leaveOut receives deletion candidates plus
 * each side's files and folders, computer first. It drops in place each candidate at or below a
 * clashing path.
 */
#include "SyncFileFolderClashesTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace SyncFileFolderClashesTesting;

using Clash = SyncFileFolderClashes::Clash;
using Location = DeletionCandidate::DeletionLocation;

// Every path gets the same anEntry; only which names exist matters in these cases.
SyncFileMap filesOf(const QStringList& paths)
{
    SyncFileMap files;
    for (const QString& path : paths)
        files.insert(path, anEntry);
    return files;
}

// The flag in each Clash is true where the file is on the computer and the folder on the device.
// Report, a local file against an empty device folder, gives true; Plan, the other way round,
// gives false. Folder names must match a whole path, so Reports and Old/Report do not clash with
// Report.
TEST(SyncFileFolderClashesFolderListTest, FindsAFileAgainstAFolderThatHoldsNoFileOfTheScans)
{
    // The precomposed letter and the letter followed by a combining accent must count as one name.
    const QString composed = QStringLiteral("Caf\u00e9");
    const QString decomposed = QStringLiteral("Cafe\u0301");
    const struct {
        const char* name;
        QStringList localFiles;
        QStringList localFolders;
        QStringList deviceFiles;
        QStringList deviceFolders;
        QList<Clash> clashes;
    } cases[] = {
        { "an empty folder on the device", { "Report" }, {}, {}, { "Report" }, { { "Report", true } } },
        { "an empty folder on the computer", {}, { "Plan" }, { "Plan" }, {}, { { "Plan", false } } },
        { "deeper", { "A/B" }, { "A" }, {}, { "A", "A/B" }, { { "A/B", true } } },
        { "spelt another way", { composed }, {}, {}, { decomposed }, { { composed, true } } },
        { "a folder of another name", { "Report" }, {}, {}, { "Reports", "Old/Report" }, {} },
        { "a file on both sides", { "a" }, {}, { "a" }, {}, {} },
        { "no file on one side only", { "a" }, {}, { "a" }, { "b" }, {} },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SyncFileFolderClashes::find(
                      planOf(row.localFiles, row.deviceFiles), row.localFolders, row.deviceFolders),
            row.clashes);
    }
}

// In the first row the device holds the file x.txt and the computer holds a folder x.txt, so a
// candidate deleting x.txt on the device is dropped. A plain deletion, or a folder of a different
// name, keeps the candidate.
TEST(SyncFileFolderClashesFolderListTest, DeletionCandidatesAtOrBelowAClashAreLeftOut)
{
    const struct {
        const char* name;
        QStringList localFiles;
        QStringList localFolders;
        QStringList deviceFiles;
        QStringList deviceFolders;
        DeletionCandidate candidate;
        bool kept;
    } cases[] = {
        { "gone from the computer, a folder there now", { "x.txt/a" }, { "x.txt" }, { "x.txt" }, {},
            { {}, "x.txt", Location::remoteiPhone }, false },
        { "gone from the computer, an empty folder there now", {}, { "x.txt" }, { "x.txt", "y" }, {},
            { {}, "x.txt", Location::remoteAndroid }, false },
        { "gone from the device, a folder there now", { "Docs" }, {}, {}, { "Docs" },
            { {}, "Docs", Location::localMac }, false },
        { "below a folder the computer now holds as a file", { "A" }, {}, { "A/b.txt" }, { "A" },
            { {}, "A/b.txt", Location::remoteiPhone }, false },
        { "below a folder the device now holds as a file", { "A/b.txt" }, { "A" }, { "A" }, {},
            { {}, "A/b.txt", Location::localMac }, false },
        { "simply deleted on the computer", { "other" }, {}, { "gone.txt", "other" }, {},
            { {}, "gone.txt", Location::remoteiPhone }, true },
        { "a folder of another name on the other side", { "x.txt" }, {}, { "y/x.txt" }, { "y" },
            { {}, "x.txt", Location::localMac }, true },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const SyncFileMap localFiles = filesOf(row.localFiles);
        const SyncFileMap deviceFiles = filesOf(row.deviceFiles);
        QList<DeletionCandidate> candidates { row.candidate };
        SyncFileFolderClashes::leaveOut(
            candidates, { localFiles, row.localFolders }, { deviceFiles, row.deviceFolders });
        EXPECT_EQ(candidates.size(), row.kept ? 1 : 0);
    }
}

} // namespace
