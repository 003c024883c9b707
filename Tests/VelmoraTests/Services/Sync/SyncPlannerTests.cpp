/*
 * Tests SyncPlanner. decide picks one action for a file from its local, device and base entries,
 * whether the content matched, the sync mode and the move flag. hasChanged and
 * deviceCopyHasChanged compare an entry with its base entry, allowing for a small date tolerance.
 * plan turns the local, device and base file maps into an ordered list of actions with totals. It
 * asks a SyncContentCheck to compare content, and it treats composed and decomposed Unicode
 * spellings as one path. ScriptedCheck gives scripted answers to those checks and records every
 * call, so the tests can see which files were sampled or compared byte for byte.
 */
#include "Fixtures/SyncPrinting.h"
#include "Services/Sync/SyncPlanner.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using Kind = SyncPlannedAction::Kind;

// Shared reference date, so that entries differ only by the offsets given to entry.
const QDateTime base = QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC);

// Size plus a date offset from base: for example, entry(5, 2, 500) is 5 bytes dated 2.5 s after
// base.
SyncFileEntry entry(qint64 size, qint64 secondsAfterBase = 0, qint64 milliseconds = 0)
{
    return SyncFileEntry { size, base.addSecs(secondsAfterBase).addMSecs(milliseconds) };
}

// Kind names make a failed EXPECT_STREQ readable; "?" covers a value outside the listed kinds.
const char* nameOf(Kind kind)
{
    switch (kind) {
    case Kind::upload:
        return "upload";
    case Kind::download:
        return "download";
    case Kind::moveDeleteSourceOnly:
        return "moveDeleteSourceOnly";
    case Kind::moveDeleteRemoteSourceOnly:
        return "moveDeleteRemoteSourceOnly";
    case Kind::alreadyInSync:
        return "alreadyInSync";
    case Kind::none:
        return "none";
    }
    return "?";
}

// The content checks of a test: a sample answer per local relative path (absent: differing), and the
// paths whose every byte agrees; a device that gives no sample when samples is false.
class ScriptedCheck : public SyncContentCheck {
public:
    // The EXPECT_EQ fails the test if the planner ever samples copies of different sizes. Each
    // call is recorded as "local ~ remote".
    bool matches(const QString& localRelativePath, const QString& remotePath, qint64 localSize,
        qint64 remoteSize) override
    {
        EXPECT_EQ(localSize, remoteSize);
        sampleAsked.append(localRelativePath + QLatin1String(" ~ ") + remotePath);
        return sampleMatches.contains(localRelativePath);
    }
    // Returning false stands for a device that cannot give samples.
    bool takesSamples() override { return samples; }
    bool holdsSameBytes(const QString& localRelativePath, const QString&, qint64) override
    {
        fullAsked.append(localRelativePath);
        return fullMatches.contains(localRelativePath);
    }

    // Samples are taken by default; tests turn this off as needed.
    bool samples = true;
    QSet<QString> sampleMatches;
    QSet<QString> fullMatches;
    QStringList sampleAsked;
    QStringList fullAsked;
};

// matching is the result of the content check; move selects move mode.
struct DecisionCase {
    const char* name;
    std::optional<SyncFileEntry> local;
    std::optional<SyncFileEntry> device;
    std::optional<SyncFileEntry> base;
    bool matching;
    SyncMode mode;
    bool move;
    Kind expected;
};

class SyncPlannerDecisionTest : public ::testing::TestWithParam<DecisionCase> { };

TEST_P(SyncPlannerDecisionTest, DecidesTheAction)
{
    const DecisionCase& c = GetParam();
    EXPECT_STREQ(nameOf(SyncPlanner::decide(c.local, c.device, c.base, c.matching, c.mode, c.move)),
        nameOf(c.expected));
}

constexpr auto bi = SyncMode::biDirectional;
constexpr auto toDevice = SyncMode::toiPhone;
constexpr auto toComputer = SyncMode::toMac;
const std::nullopt_t no = std::nullopt;

// Each case is named after its param.name, so names must be unique and valid test names. In
// LocalTwoSecondsEarlierIsUnchanged, the local copy is 2 s off base (unchanged) while the device
// copy is 60 s off (changed), so it downloads. In NeitherChangedWithinTwoSecondsNewerWins, both
// copies are within 2 s of base and the device's is the newer one, so it downloads.
INSTANTIATE_TEST_SUITE_P(Table, SyncPlannerDecisionTest,
    ::testing::Values(
        // Matching copies are in sync whatever their dates and base entry.
        DecisionCase {
            "MatchingInSync", entry(5, 100), entry(5, -100), no, true, bi, false, Kind::alreadyInSync },
        DecisionCase {
            "MatchingOneWayInSync", entry(5), entry(5), no, true, toDevice, false, Kind::alreadyInSync },
        DecisionCase { "MatchingToComputerInSync", entry(5), entry(5), no, true, toComputer, false,
            Kind::alreadyInSync },
        // Bi-directional, one side only: restored on the other, base entry or not.
        DecisionCase { "OnlyLocalUploads", entry(5), no, entry(5), false, bi, false, Kind::upload },
        DecisionCase { "OnlyDeviceDownloads", no, entry(5), no, false, bi, false, Kind::download },
        // The change test: 2.0 s is unchanged, more is changed.
        DecisionCase { "LocalTwoSecondsLaterDeviceResizedDownloads", entry(5, 2), entry(6, -50), entry(5),
            false, bi, false, Kind::download },
        DecisionCase { "LocalTwoAndAHalfSecondsLaterUploads", entry(5, 2, 500), entry(5, -50), entry(5),
            false, bi, false, Kind::upload },
        DecisionCase { "LocalTwoSecondsEarlierIsUnchanged", entry(5, -2), entry(5, 60), entry(5), false, bi,
            false, Kind::download },
        DecisionCase { "LocalResizedUploadsEvenWhenOlder", entry(7, -500), entry(5), entry(5), false, bi,
            false, Kind::upload },
        DecisionCase { "DeviceChangedDownloadsEvenWhenOlder", entry(5), entry(5, -60), entry(5), false, bi,
            false, Kind::download },
        // Both changed, or neither: the newer copy wins, equal dates upload.
        DecisionCase { "BothChangedNewerDeviceWins", entry(6, 10), entry(7, 20), entry(5), false, bi, false,
            Kind::download },
        DecisionCase { "BothChangedNewerLocalWins", entry(6, 30), entry(7, 20), entry(5), false, bi, false,
            Kind::upload },
        DecisionCase { "BothChangedEqualDatesUpload", entry(6, 20), entry(7, 20), entry(5), false, bi, false,
            Kind::upload },
        DecisionCase { "NeitherChangedWithinTwoSecondsNewerWins", entry(5, 1), entry(5, 2), entry(5), false,
            bi, false, Kind::download },
        DecisionCase { "NeitherChangedEqualDatesUpload", entry(5, 1), entry(5, 1), entry(5), false, bi, false,
            Kind::upload },
        DecisionCase { "FirstRunEqualDatesUpload", entry(5), entry(6), no, false, bi, false, Kind::upload },
        DecisionCase {
            "FirstRunNewerDeviceWins", entry(5), entry(6, 1), no, false, bi, false, Kind::download },
        // One-way without move.
        DecisionCase { "ToDeviceReplacesWhateverTheDates", entry(5, -100), entry(6, 100), entry(6, 100),
            false, toDevice, false, Kind::upload },
        DecisionCase { "ToDeviceOnlyOnDeviceIsLeft", no, entry(6), no, false, toDevice, false, Kind::none },
        DecisionCase { "ToComputerReplaces", entry(5, 100), entry(6, -100), no, false, toComputer, false,
            Kind::download },
        DecisionCase {
            "ToComputerOnlyLocalIsLeft", entry(5), no, entry(5), false, toComputer, false, Kind::none },
        // Move mode.
        DecisionCase { "MoveToDeviceMatchingRemovesSource", entry(5), entry(5), no, true, toDevice, true,
            Kind::moveDeleteSourceOnly },
        DecisionCase {
            "MoveToDeviceDifferingUploads", entry(5), entry(5), no, false, toDevice, true, Kind::upload },
        DecisionCase { "MoveToDeviceLocalMissing", no, entry(5), no, false, toDevice, true, Kind::none },
        DecisionCase { "MoveToComputerMatchingRemovesSource", entry(5), entry(5), no, true, toComputer, true,
            Kind::moveDeleteRemoteSourceOnly },
        DecisionCase { "MoveToComputerDifferingDownloads", entry(5), entry(6), no, false, toComputer, true,
            Kind::download },
        DecisionCase { "MoveToComputerDeviceMissing", entry(5), no, no, false, toComputer, true, Kind::none },
        DecisionCase { "MoveBiMatchingInSync", entry(5), entry(5), no, true, bi, true, Kind::alreadyInSync },
        DecisionCase {
            "MoveBiNewerWinsIgnoringBase", entry(5, 10), entry(9), entry(9), false, bi, true, Kind::upload },
        DecisionCase { "MoveBiNewerDeviceWins", entry(5, 10), entry(9, 20), entry(5, 10), false, bi, true,
            Kind::download },
        DecisionCase { "MoveBiOnlyLocal", entry(5), no, no, false, bi, true, Kind::upload },
        DecisionCase { "MoveBiOnlyDevice", no, entry(5), no, false, bi, true, Kind::download }),
    [](const ::testing::TestParamInfo<DecisionCase>& info) { return info.param.name; });

// A difference of exactly 2.000 s counts as unchanged and 2.001 s as changed, in either direction.
// A different size, or no base entry, always counts as changed.
TEST(SyncPlannerTest, TheDateToleranceIsTwoSecondsInclusive)
{
    EXPECT_FALSE(SyncPlanner::hasChanged(entry(5, 2), entry(5)));
    EXPECT_FALSE(SyncPlanner::hasChanged(entry(5, -2), entry(5)));
    EXPECT_TRUE(SyncPlanner::hasChanged(entry(5, 2, 1), entry(5)));
    EXPECT_TRUE(SyncPlanner::hasChanged(entry(5, -2, -1), entry(5)));
    EXPECT_TRUE(SyncPlanner::hasChanged(entry(6), entry(5)));
    EXPECT_TRUE(SyncPlanner::hasChanged(entry(5), std::nullopt));
}

// Defaults to bi-directional, no move and the remote root "/Documents".
SyncPlan planOf(const SyncFileMap& local, const SyncFileMap& device, const SyncFileMap& baseEntries,
    ScriptedCheck& check, SyncMode mode = bi, bool move = false, const QString& remoteRoot = "/Documents")
{
    return SyncPlanner::plan(SyncPlanInput { local, device, baseEntries, remoteRoot, mode, move }, check);
}

// Keyed by relPath in a std::map, so comparisons do not depend on the order of the plan.
std::map<QString, Kind> kindsOf(const SyncPlan& plan)
{
    std::map<QString, Kind> kinds;
    for (const SyncPlannedAction& action : plan.actions)
        kinds[action.relPath] = action.kind;
    return kinds;
}

// A base entry with no file on either side gives no action.
TEST(SyncPlannerTest, BothFoldersEmptyPlanNothing)
{
    ScriptedCheck check;
    EXPECT_EQ(planOf({}, {}, { { "gone.txt", entry(1) } }, check), SyncPlan {});
}

// Trace: a/device.txt downloads 20, b/local.txt uploads 10 and size.txt downloads the device's 5
// bytes, giving 3 files and 35 bytes. same.txt is in sync and counts nothing. The actions come in
// path order: "a/" before "b/" before "same" before "size".
TEST(SyncPlannerTest, EveryPathOfEitherSideGetsOneActionInPathOrderAndCopiesAreCounted)
{
    ScriptedCheck check;
    check.sampleMatches = { "same.txt" };
    const SyncPlan plan
        = planOf({ { "b/local.txt", entry(10) }, { "same.txt", entry(3) }, { "size.txt", entry(4) } },
            { { "a/device.txt", entry(20) }, { "same.txt", entry(3) }, { "size.txt", entry(5, 10) } },
            { { "only-in-base.txt", entry(1) } }, check);

    QStringList paths;
    for (const SyncPlannedAction& action : plan.actions)
        paths.append(action.relPath);
    EXPECT_EQ(paths, (QStringList { "a/device.txt", "b/local.txt", "same.txt", "size.txt" }));
    EXPECT_EQ(kindsOf(plan),
        (std::map<QString, Kind> { { "a/device.txt", Kind::download }, { "b/local.txt", Kind::upload },
            { "same.txt", Kind::alreadyInSync }, { "size.txt", Kind::download } }));
    EXPECT_EQ(plan.totalFiles, 3);
    EXPECT_EQ(plan.totalBytes, 20 + 10 + 5);
    // Only copies of equal size are sampled.
    EXPECT_EQ(check.sampleAsked, (QStringList { "same.txt ~ /Documents/same.txt" }));
}

// The size of an action is its source side's size: 10 for the upload and 20 for the download. With
// the root "/", the remote path gets a single slash.
TEST(SyncPlannerTest, ActionsCarryTheirLocationsAndTheSizeOfTheirSource)
{
    ScriptedCheck check;
    const SyncPlan plan
        = planOf({ { "Photos/a.jpg", entry(10) } }, { { "b.jpg", entry(20) } }, {}, check, bi, false, "/");
    ASSERT_EQ(plan.actions.size(), 2);
    const SyncPlannedAction& upload = plan.actions[0];
    EXPECT_EQ(upload.kind, Kind::upload);
    EXPECT_EQ(upload.localRelativePath, "Photos/a.jpg");
    EXPECT_EQ(upload.remotePath, "/Photos/a.jpg");
    EXPECT_EQ(upload.size, 10);
    EXPECT_EQ(upload.fileName(), "a.jpg");
    EXPECT_EQ(upload.localEntry, entry(10));
    EXPECT_EQ(upload.deviceEntry, std::nullopt);
    EXPECT_EQ(plan.actions[1].remotePath, "/b.jpg");
    EXPECT_EQ(plan.actions[1].size, 20);
    EXPECT_EQ(planOf({ { "Photos/a.jpg", entry(1) } }, {}, {}, check, bi, false, "/Documents")
                  .actions[0]
                  .remotePath,
        "/Documents/Photos/a.jpg");
}

// The device copy is gone but the base still lists kept.txt, so it is uploaded again rather than
// deleted. both-gone.txt has only a base entry and gets no action.
TEST(SyncPlannerTest, ARefusedDeletionIsCopiedBackAndABaseEntryAloneGetsNothing)
{
    ScriptedCheck check;
    const SyncPlan plan = planOf(
        { { "kept.txt", entry(5) } }, {}, { { "kept.txt", entry(5) }, { "both-gone.txt", entry(1) } }, check);
    EXPECT_EQ(kindsOf(plan), (std::map<QString, Kind> { { "kept.txt", Kind::upload } }));
}

// The sample is asked with each side's own spelling. The download writes over the local decomposed
// name, while relPath and remotePath keep the device's composed name.
TEST(SyncPlannerTest, ComposedAndDecomposedSpellingsAreOnePathAndEachSideKeepsItsOwn)
{
    const QString composed = QStringLiteral("Caf\u00e9/R\u00e9sum\u00e9.txt");
    const QString decomposed = QStringLiteral("Cafe\u0301/Re\u0301sume\u0301.txt");
    ScriptedCheck check;
    check.sampleMatches = { decomposed };

    const SyncPlan same = planOf({ { decomposed, entry(5) } }, { { composed, entry(5) } }, {}, check);
    ASSERT_EQ(same.actions.size(), 1);
    EXPECT_EQ(same.actions[0].kind, Kind::alreadyInSync);
    EXPECT_EQ(check.sampleAsked, (QStringList { decomposed + " ~ /Documents/" + composed }));

    // A newer device copy replaces the computer's file of its own spelling, and the other way round.
    const SyncPlan newer = planOf(
        { { decomposed, entry(5) } }, { { composed, entry(6, 60) } }, { { composed, entry(5) } }, check);
    ASSERT_EQ(newer.actions.size(), 1);
    EXPECT_EQ(newer.actions[0].kind, Kind::download);
    EXPECT_EQ(newer.actions[0].localRelativePath, decomposed);
    EXPECT_EQ(newer.actions[0].remotePath, "/Documents/" + composed);
    EXPECT_EQ(newer.actions[0].relPath, composed);

    // The base entry is found under either spelling: only the device copy changed.
    const SyncPlan edited = planOf({ { composed, entry(5, 60) } }, { { decomposed, entry(9) } },
        { { decomposed, entry(5, 60) } }, check);
    // The local copy matches its base entry under the other spelling, so it is unchanged. The
    // device copy grew to 9 bytes, so it downloads.
    EXPECT_EQ(edited.actions[0].kind, Kind::download);
}

// Both spellings name one file, so there is one action. The decomposed name sorts first because
// 'e' (U+0065) comes before 'é' (U+00E9).
TEST(SyncPlannerTest, TwoSpellingsOnOneSideCountOnce)
{
    ScriptedCheck check;
    const SyncPlan plan
        = planOf({ { QStringLiteral("\u00e9.txt"), entry(1) }, { QStringLiteral("e\u0301.txt"), entry(2) } },
            {}, {}, check);
    ASSERT_EQ(plan.actions.size(), 1);
    EXPECT_EQ(plan.actions[0].localRelativePath, QStringLiteral("e\u0301.txt")); // first in code point order
}

// Both files pass the sample, but only same.bin passes the full comparison. differs-late.bin is
// copied instead of removed, so the totals count only its 8192 bytes. Full checks are asked in
// path order.
TEST(SyncPlannerTest, AMoveRemovesASourceOnlyWhenEveryByteAgreesAndCopiesOtherwise)
{
    ScriptedCheck check;
    check.sampleMatches = { "same.bin", "differs-late.bin" };
    check.fullMatches = { "same.bin" };
    const SyncFileMap both { { "same.bin", entry(8192) }, { "differs-late.bin", entry(8192) } };

    const SyncPlan toDevicePlan = planOf(both, both, {}, check, toDevice, true);
    EXPECT_EQ(kindsOf(toDevicePlan),
        (std::map<QString, Kind> {
            { "differs-late.bin", Kind::upload }, { "same.bin", Kind::moveDeleteSourceOnly } }));
    EXPECT_EQ(toDevicePlan.totalFiles, 1);
    EXPECT_EQ(toDevicePlan.totalBytes, 8192);
    EXPECT_EQ(check.fullAsked, (QStringList { "differs-late.bin", "same.bin" }));

    const SyncPlan toComputerPlan = planOf(both, both, {}, check, toComputer, true);
    EXPECT_EQ(kindsOf(toComputerPlan),
        (std::map<QString, Kind> {
            { "differs-late.bin", Kind::download }, { "same.bin", Kind::moveDeleteRemoteSourceOnly } }));
}

// Trace: for unchanged.bin, the device copy is 1 s off base, so neither copy changed and the
// sample alone decides "in sync". short.txt is 100 bytes, so its sample already covers every byte.
// For edited-late.bin (device 60 s later) and differs.bin (local 60 s later), one copy changed, so
// a full check is needed. Both fail it: one downloads and one uploads. new.bin has no base entry,
// so it is checked in full and passes.
TEST(SyncPlannerTest, AnAgreeingSampleDecidesAloneOnlyForCopiesThatNeitherChangedSinceTheLastRun)
{
    ScriptedCheck check;
    check.sampleMatches = { "unchanged.bin", "edited-late.bin", "new.bin", "short.txt", "differs.bin" };
    check.fullMatches = { "new.bin" };
    const SyncFileMap local { { "unchanged.bin", entry(8192) }, { "edited-late.bin", entry(8192) },
        { "new.bin", entry(8192) }, { "short.txt", entry(100, 60) }, { "differs.bin", entry(8192, 60) } };
    const SyncFileMap device { { "unchanged.bin", entry(8192, 1) }, { "edited-late.bin", entry(8192, 60) },
        { "new.bin", entry(8192, 30) }, { "short.txt", entry(100) }, { "differs.bin", entry(8192) } };
    const SyncFileMap baseEntries { { "unchanged.bin", entry(8192) }, { "edited-late.bin", entry(8192) },
        { "short.txt", entry(100) }, { "differs.bin", entry(8192) } };

    const SyncPlan plan = planOf(local, device, baseEntries, check);

    // A sample of a short file is the whole file.
    EXPECT_EQ(kindsOf(plan),
        (std::map<QString, Kind> { { "differs.bin", Kind::upload }, { "edited-late.bin", Kind::download },
            { "new.bin", Kind::alreadyInSync }, { "short.txt", Kind::alreadyInSync },
            { "unchanged.bin", Kind::alreadyInSync } }));
    EXPECT_EQ(check.fullAsked, (QStringList { "differs.bin", "edited-late.bin", "new.bin" }));
}

// The local copy changed since the base, so the planner compares it in full once. That one result
// is enough for the move to remove the source.
TEST(SyncPlannerTest, ACopyConfirmedInFullIsNotComparedAgainBeforeAMove)
{
    ScriptedCheck check;
    check.sampleMatches = { "a.bin" };
    check.fullMatches = { "a.bin" };
    const SyncPlan plan = planOf({ { "a.bin", entry(8192, 60) } }, { { "a.bin", entry(8192) } },
        { { "a.bin", entry(8192) } }, check, toDevice, true);
    EXPECT_EQ(kindsOf(plan), (std::map<QString, Kind> { { "a.bin", Kind::moveDeleteSourceOnly } }));
    EXPECT_EQ(check.fullAsked, QStringList { "a.bin" });
}

// Trace: for same.txt, the local copy is 1 s off base and the device copy 2 s off, so it is in
// sync. edited.txt changed only locally and uploads. first.txt has no base and equal dates, so it
// uploads. resized.txt changed on both sides with equal dates, so it uploads. No sample is
// requested.
TEST(SyncPlannerTest, WithoutASampleCopiesThatNeitherChangedSinceTheLastRunAreInSync)
{
    ScriptedCheck check;
    check.samples = false;
    const SyncFileMap local { { "same.txt", entry(5, 1) }, { "edited.txt", entry(5, 60) },
        { "first.txt", entry(5) }, { "resized.txt", entry(6) } };
    const SyncFileMap device { { "same.txt", entry(5, -2) }, { "edited.txt", entry(5) },
        { "first.txt", entry(5) }, { "resized.txt", entry(6) } };
    const SyncFileMap baseEntries { { "same.txt", entry(5) }, { "edited.txt", entry(5) },
        { "resized.txt", entry(5) } };

    const SyncPlan plan = planOf(local, device, baseEntries, check);

    EXPECT_EQ(kindsOf(plan),
        (std::map<QString, Kind> { { "edited.txt", Kind::upload }, { "first.txt", Kind::upload },
            { "resized.txt", Kind::upload }, { "same.txt", Kind::alreadyInSync } }));
    EXPECT_TRUE(check.sampleAsked.isEmpty());
}

// A base entry may hold the device copy's own date beside the computer's: each copy is compared with
// the date recorded for it, so that a device that keeps dates of its own shows no change.
TEST(SyncPlannerTest, EachCopyIsComparedWithTheDateRecordedForIt)
{
    // The base holds the computer's date (base) and the device's own date (37 s earlier). Each
    // copy is compared with its own recorded date.
    const SyncFileEntry twoDates = entry(5).withDeviceDate(base.addSecs(-37));
    EXPECT_FALSE(SyncPlanner::hasChanged(entry(5), twoDates));
    EXPECT_FALSE(SyncPlanner::deviceCopyHasChanged(entry(5, -37), twoDates));
    EXPECT_TRUE(SyncPlanner::deviceCopyHasChanged(entry(5), twoDates));
    EXPECT_TRUE(SyncPlanner::hasChanged(entry(5, -37), twoDates));
    // Without a date of its own, the device copy is compared with the computer's.
    EXPECT_FALSE(SyncPlanner::deviceCopyHasChanged(entry(5, 2), entry(5)));
    EXPECT_TRUE(SyncPlanner::deviceCopyHasChanged(entry(6), twoDates));

    ScriptedCheck check;
    check.samples = false;
    // kept.jpg matches both recorded dates and is in sync. edited.jpg's device copy is 600 s past
    // its recorded date, so it downloads.
    const SyncFileMap baseEntries { { "kept.jpg", twoDates }, { "edited.jpg", twoDates } };
    const SyncPlan plan = planOf({ { "kept.jpg", entry(5) }, { "edited.jpg", entry(5) } },
        { { "kept.jpg", entry(5, -37) }, { "edited.jpg", entry(5, 600) } }, baseEntries, check);
    EXPECT_EQ(kindsOf(plan),
        (std::map<QString, Kind> { { "edited.jpg", Kind::download }, { "kept.jpg", Kind::alreadyInSync } }));
}

// Both files fully match in move-to-device mode, so their actions only remove the source. Neither
// action adds to the file or byte totals, and the empty file "b" is handled the same way as "a".
TEST(SyncPlannerTest, MoveOnlyRemovalsAndInSyncFilesCountNothing)
{
    ScriptedCheck check;
    check.sampleMatches = { "a", "b" };
    check.fullMatches = { "a", "b" };
    const SyncPlan plan = planOf({ { "a", entry(1) }, { "b", entry(0) } },
        { { "a", entry(1) }, { "b", entry(0) } }, {}, check, toDevice, true);
    EXPECT_EQ(plan.totalFiles, 0);
    EXPECT_EQ(plan.totalBytes, 0);
    EXPECT_EQ(plan.actions.size(), 2);
}

} // namespace
