/*
 * Tests DeletionCandidateFinder::find, which compares the base entries recorded at the last sync
 * with fresh scans of the computer and the device. For each tracked file that is gone from one
 * side only and unchanged on the other, it offers a deletion of the copy that remains. The found
 * helper reduces candidates to pairs of path and location. The tests cover which files qualify,
 * the modes and the flag that allow any candidate, the guard for an empty scan, canonical spelling
 * and the raw names of the locations.
 */
#include "Fixtures/SyncPrinting.h"
#include "Services/Sync/DeletionCandidateFinder.h"

#include <gtest/gtest.h>

namespace {

using Location = DeletionCandidate::DeletionLocation;

// One entry serves both as base and as current copy, so equal maps mean nothing changed.
const SyncFileEntry file { 3, QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC) };

// Defaults to a two-way pair with deletion sync on and an iOS device; every candidate must carry a
// non-null id.
QList<QPair<QString, Location>> found(const SyncFileMap& base, const SyncFileMap& local,
    const SyncFileMap& device, SyncMode mode = SyncMode::biDirectional, bool deleteSync = true,
    DevicePlatform platform = DevicePlatform::iOS)
{
    QList<QPair<QString, Location>> result;
    for (const DeletionCandidate& candidate :
        DeletionCandidateFinder::find(base, local, device, mode, deleteSync, platform)) {
        EXPECT_FALSE(candidate.id.isNull());
        result.append({ candidate.relativePath, candidate.targetLocation });
    }
    return result;
}

TEST(DeletionCandidateFinderTest, AFileGoneFromOneSideIsOfferedOnTheOther)
{
    const SyncFileMap base { { "a", file }, { "b", file }, { "c", file }, { "d", file } };
    const SyncFileMap local { { "a", file }, { "c", file }, { "x", file } };
    const SyncFileMap device { { "b", file }, { "c", file }, { "y", file } };
    // a: gone from the device; b: gone from the computer; c: on both; d: gone from both.
    EXPECT_EQ(found(base, local, device),
        (QList<QPair<QString, Location>> { { "a", Location::localMac }, { "b", Location::remoteiPhone } }));
    // With the same maps for an Android device, only the device-side location changes, to
    // remoteAndroid.
    EXPECT_EQ(found(base, local, device, SyncMode::biDirectional, true, DevicePlatform::android),
        (QList<QPair<QString, Location>> { { "a", Location::localMac }, { "b", Location::remoteAndroid } }));
}

// The edit wins over the deletion: planning copies the edited copy back to the side that lost it.
TEST(DeletionCandidateFinderTest, ACopyChangedSinceItsBaseEntryIsNeverOffered)
{
    const QDateTime date = file.modifiedDate;
    // Its recorded device date lies 40 seconds before the modified date.
    const SyncFileEntry deviceDated = file.withDeviceDate(date.addSecs(-40));
    const SyncFileMap base { { "edited-here", file }, { "edited-there", file }, { "resized", file },
        { "device-dated", deviceDated }, { "device-dated-edited", deviceDated }, { "kept", file } };
    const SyncFileMap local { { "edited-here", SyncFileEntry { 3, date.addSecs(3600) } },
        { "resized", SyncFileEntry { 4, date } }, { "kept", file } };
    // Trace: edited-here and edited-there moved by an hour and resized by one byte, so none of
    // them is offered. device-dated matches the device date it records, so it is offered.
    // device-dated-edited carries the plain modified date, 40 seconds off its recorded device
    // date, and that counts as changed. kept is on both sides.
    const SyncFileMap device { { "edited-there", SyncFileEntry { 3, date.addSecs(3600) } },
        { "device-dated", SyncFileEntry { 3, date.addSecs(-40) } },
        { "device-dated-edited", SyncFileEntry { 3, date } }, { "kept", file } };
    // Within the tolerance of the date recorded for its own side, a copy is unchanged and offered.
    EXPECT_EQ(found(base, local, device),
        (QList<QPair<QString, Location>> { { "device-dated", Location::remoteiPhone } }));
}

TEST(DeletionCandidateFinderTest, OnlyBiDirectionalPairsWithDeletionSyncOfferAny)
{
    const SyncFileMap base { { "a", file }, { "b", file } };
    const SyncFileMap local { { "b", file } };
    const SyncFileMap device { { "a", file }, { "b", file } };
    // Only "a", gone from the computer, is offered here, on the device side.
    EXPECT_EQ(found(base, local, device).size(), 1);
    EXPECT_TRUE(found(base, local, device, SyncMode::biDirectional, false).isEmpty());
    EXPECT_TRUE(found(base, local, device, SyncMode::toiPhone).isEmpty());
    EXPECT_TRUE(found(base, local, device, SyncMode::toMac).isEmpty());
}

TEST(DeletionCandidateFinderTest, ASideThatScansEmptyWhileFilesWereTrackedOffersNothing)
{
    const SyncFileMap base { { "a", file }, { "b", file } };
    const SyncFileMap full { { "a", file }, { "b", file } };
    // A side with nothing on it while the base still lists files gets no candidates, though every
    // tracked file is missing from it; with an empty base, no file is tracked at all.
    EXPECT_TRUE(found(base, {}, full).isEmpty());
    EXPECT_TRUE(found(base, full, {}).isEmpty());
    EXPECT_TRUE(found({}, {}, full).isEmpty());
}

TEST(DeletionCandidateFinderTest, SpellingsAreComparedCanonicallyAndTheCandidateNamesTheRemainingFile)
{
    // The same name, written once as a precomposed é and once as e followed by a combining acute
    // accent.
    const QString composed = QStringLiteral("Caf\u00e9.txt");
    const QString decomposed = QStringLiteral("Cafe\u0301.txt");
    const SyncFileMap base { { composed, file }, { "other", file } };
    // Present on both sides under different spellings: no candidate.
    EXPECT_TRUE(
        found(base, { { decomposed, file }, { "other", file } }, { { composed, file }, { "other", file } })
            .isEmpty());
    // Gone from the device: offered on the computer under the computer's spelling.
    EXPECT_EQ(found(base, { { decomposed, file }, { "other", file } }, { { "other", file } }),
        (QList<QPair<QString, Location>> { { decomposed, Location::localMac } }));
}

TEST(DeletionLocationTest, RawValuesRoundTrip)
{
    // Raw names are matched exactly: a different letter case or an unknown name gives nullopt.
    EXPECT_EQ(rawValue(Location::localMac), "Mac");
    EXPECT_EQ(rawValue(Location::remoteiPhone), "iPhone");
    EXPECT_EQ(rawValue(Location::remoteAndroid), "Android");
    EXPECT_EQ(deletionLocationFromRaw("Android"), Location::remoteAndroid);
    EXPECT_EQ(deletionLocationFromRaw("android"), std::nullopt);
    EXPECT_EQ(deletionLocationFromRaw("Computer"), std::nullopt);
}

} // namespace
