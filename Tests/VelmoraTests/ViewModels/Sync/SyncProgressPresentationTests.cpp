/*
 * Checks SyncProgressPresentation::of, which turns a pair's status and progress into what a
 * progress view shows. That covers whether the bar is determinate, its fraction, the byte text,
 * the banner and row stage texts, and the file count. Also checks ActiveSyncPair::find, which
 * picks the running pair to follow for a device and app. The presentation depends on one pair
 * only, so each case builds a syncing pair with chosen figures.
 */
#include "ViewModels/Sync/ActiveSyncPair.h"
#include "ViewModels/Sync/SyncProgressPresentation.h"

#include <gtest/gtest.h>

namespace {

// An empty message is allowed; the presentation then falls back to "Syncing…".
SyncPair running(SyncProgress progress, const QString& message = QString())
{
    SyncPair pair;
    pair.id = QUuid::createUuid();
    pair.status = SyncStatus::syncing(message);
    pair.progress = std::move(progress);
    return pair;
}

TEST(SyncProgressPresentationTest, BeforeTheRunHasCountedItsBytesOnlyTheStatusShows)
{
    // With no byte total the bar is indeterminate and both labels fall back to the default text.
    const SyncProgressPresentation empty = SyncProgressPresentation::of(running({}));
    EXPECT_FALSE(empty.isDeterminate);
    EXPECT_EQ(empty.statusLabel, QStringLiteral("Syncing\u2026"));
    EXPECT_EQ(empty.rowStageText, QStringLiteral("Syncing\u2026"));
    const SyncProgressPresentation scanning
        = SyncProgressPresentation::of(running({}, QStringLiteral("Scanning files\u2026")));
    EXPECT_EQ(scanning.statusLabel, QStringLiteral("Scanning files\u2026"));
}

TEST(SyncProgressPresentationTest, ARunAwaitingItsDeletionAnswerShowsThatAndNotTheLastRunsFigures)
{
    // These figures belong to an earlier, completed run and stay on the pair while the next run
    // waits for its deletion answer.
    SyncPair pair = running({ 8, 8, 8000, 8000, 0, "h.txt", "Completed" });
    pair.status = SyncStatus::awaitingDeletionConfirmation();
    const SyncProgressPresentation shown = SyncProgressPresentation::of(pair);
    EXPECT_FALSE(shown.isDeterminate);
    EXPECT_EQ(shown.statusLabel, QStringLiteral("Awaiting deletion confirmation\u2026"));
    // The same figures under a syncing status are determinate again.
    EXPECT_TRUE(SyncProgressPresentation::of(running(pair.progress, "Analyzing files\u2026")).isDeterminate)
        << "only the wait for the answer hides them";
}

// bannerFile is the expected banner text and also tells whether a file is named. files is absent
// when no count is shown.
struct FiguresCase {
    const char* name;
    SyncProgress progress;
    double fraction;
    const char* bytesText;
    std::optional<QString> bannerFile;
    QString rowStage;
    std::optional<QString> files;
};

class SyncProgressFiguresTest : public ::testing::TestWithParam<FiguresCase> { };

TEST_P(SyncProgressFiguresTest, ShowsTheFiguresOfTheRun)
{
    const FiguresCase& test = GetParam();
    const SyncProgressPresentation shown = SyncProgressPresentation::of(running(test.progress));
    EXPECT_TRUE(shown.isDeterminate);
    // The fraction is (done bytes + current file bytes) / total bytes, capped at 1.
    EXPECT_DOUBLE_EQ(shown.fraction, test.fraction);
    EXPECT_EQ(shown.bytesText, QString::fromUtf8(test.bytesText));
    EXPECT_EQ(shown.bannerFileText, test.bannerFile);
    EXPECT_EQ(shown.rowStageText, test.rowStage);
    EXPECT_EQ(shown.fileNamed, test.bannerFile.has_value());
    EXPECT_EQ(shown.filesText, test.files);
}

// Worked cases: 500 / 1000 = 0.5; (1000 + 1) / 2000 = 0.5005, which still reads 50%; (900 + 500) /
// 1000 is capped to 1.0. A one-file run shows no file count, an empty file name gives no banner,
// and an empty stage falls back to "Syncing…".
INSTANTIATE_TEST_SUITE_P(Cases, SyncProgressFiguresTest,
    ::testing::Values(
        FiguresCase { "PlannedNoFileYet", { 2, 0, 4000, 0, 0, "", "Starting transfer\u2026" }, 0.0,
            "Zero KB / 4 KB (0%)", std::nullopt, QStringLiteral("Starting transfer\u2026"), "0/2" },
        FiguresCase { "OneFileRun", { 1, 0, 1000, 0, 500, "a.txt", "Uploading" }, 0.5,
            "500 bytes / 1 KB (50%)", QStringLiteral("\u2022  Uploading: a.txt"),
            QStringLiteral("Uploading: a.txt"), std::nullopt },
        FiguresCase { "SecondFileStarted", { 2, 1, 2000, 1000, 1, "b.txt", "Downloading" }, 0.5005,
            "1 KB / 2 KB (50%)", QStringLiteral("\u2022  Downloading: b.txt"),
            QStringLiteral("Downloading: b.txt"), "2/2" },
        FiguresCase { "MoreDoneThanTotal", { 2, 2, 1000, 900, 500, "b.txt", "Uploading" }, 1.0,
            "1 KB / 1 KB (100%)", QStringLiteral("\u2022  Uploading: b.txt"),
            QStringLiteral("Uploading: b.txt"), "2/2" },
        FiguresCase { "NoStage", { 3, 0, 10, 0, 0, "", "" }, 0.0, "Zero KB / 10 bytes (0%)", std::nullopt,
            QStringLiteral("Syncing\u2026"), "0/3" }),
    [](const ::testing::TestParamInfo<FiguresCase>& info) { return info.param.name; });

TEST(ActiveSyncPairTest, TakesTheFirstRunningPairOfTheDeviceAndApp)
{
    // Pairs built with syncing false keep the default status and are never picked.
    auto pair = [](const QString& udid, const QString& bundle, bool syncing, const QString& name) {
        SyncPair made;
        made.id = QUuid::createUuid();
        made.deviceUDID = udid;
        made.appBundleID = bundle;
        made.appName = name;
        if (syncing)
            made.status = SyncStatus::syncing({});
        return made;
    };
    const QList<SyncPair> pairs { pair("A", "app", false, "idle"), pair("B", "app", true, "other device"),
        pair("A", "other", true, "other app"), pair("A", "app", true, "first"), pair("A", "app", true, "second"),
        pair("A", "", true, "no bundle"), pair("A", "device.storage", true, "storage") };

    // List order decides. "first" wins over "second", and idle pairs, other devices and other apps
    // are skipped.
    EXPECT_EQ(ActiveSyncPair::find(pairs, "A", QStringLiteral("app"))->appName, "first");
    // With no bundle, a running pair with an empty bundle matches, and it comes before the storage
    // pair. Running pairs with another bundle do not match.
    EXPECT_EQ(ActiveSyncPair::find(pairs, "A", std::nullopt)->appName, "no bundle");
    // mid(6) leaves only the device storage pair, which also matches when no bundle is given.
    EXPECT_EQ(ActiveSyncPair::find(pairs.mid(6), "A", std::nullopt)->appName, "storage");
    // With no matching pair, find returns nothing instead of falling back to another app.
    EXPECT_FALSE(ActiveSyncPair::find(pairs, "A", QStringLiteral("missing")));
    EXPECT_FALSE(ActiveSyncPair::find(pairs, "C", std::nullopt));
}

} // namespace
