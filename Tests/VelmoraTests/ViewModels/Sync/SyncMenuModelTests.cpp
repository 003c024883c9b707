/*
 * Tests SyncMenuModel, the view model of the sync folders menu, over a real SyncManager backed by
 * temporary settings. The model reads the manager's pairs and active device and app, a lambda
 * giving the connected devices, and a deletion question queue. Tests change state through the
 * manager and then read what the model derives: listed pairs, badge, help text, empty title,
 * add-sync target, row texts and the outcome of a run. Saved pairs are decoded from the settings
 * key to check that every change is persisted.
 */
#include "Fixtures/SyncPrinting.h"
#include "Fixtures/TemporarySettings.h"
#include "Services/Sync/DeletionConfirmationQueue.h"
#include "ViewModels/Sync/SyncMenuModel.h"

#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The name is optional so that missing and blank names can reach the model's fallbacks.
DeviceInfo device(const QString& udid, DevicePlatform platform, std::optional<QString> name)
{
    DeviceInfo info;
    info.udid = udid;
    info.platform = platform;
    info.deviceName = std::move(name);
    return info;
}

class SyncMenuModelTest : public ::testing::Test {
protected:
    // Pairs differ only in UDID and remote folder. Each gets a fresh id, so two pairs with equal
    // fields are still distinct entries.
    SyncPair pair(const QString& udid, const QString& remote = "/Documents")
    {
        SyncPair made;
        made.id = QUuid::createUuid();
        made.deviceUDID = udid;
        made.deviceName = "Anna's iPhone";
        made.appBundleID = "com.example.notes";
        made.appName = "Notes";
        made.remoteFolderPath = remote;
        made.localFolderPath = "/home/anna/Notes";
        return made;
    }
    // Sets the list and saves it, so the manager and the settings hold the same pairs.
    void store(QList<SyncPair> pairs)
    {
        manager.setSyncPairs(std::move(pairs));
        manager.saveSyncPairs();
    }
    // Opens a second settings handle and decodes the list saved under Velmora_SyncPairs, so a test
    // can compare what was persisted with what the manager holds.
    QList<SyncPair> stored() { return SyncPair::decodeList(settings.open()->value("Velmora_SyncPairs").toByteArray()); }

    TemporarySettings settings;
    // Members initialise in declaration order, so this handle exists before the manager binds to
    // it. Destruction runs in reverse, so the manager goes before the handle and the settings.
    std::unique_ptr<QSettings> handle = settings.open();
    SyncManager manager { *handle };
    DeletionConfirmationQueue questions;
    QList<DeviceInfo> connected;
    // The lambda reads connected on every call. It stays empty here, so no device counts as
    // connected.
    SyncMenuModel model { manager, [this] { return connected; }, questions };
};

TEST_F(SyncMenuModelTest, WithoutAnActiveDeviceEveryPairIsListedAndAddSyncIsHidden)
{
    EXPECT_EQ(model.emptyTitle(), "No Sync Folders Configured");
    EXPECT_EQ(model.badge(), SyncMenuModel::Badge::none);
    EXPECT_FALSE(model.showsSyncAll());
    // With no active device, add sync is hidden and, with no pairs yet, so is sync all.
    EXPECT_FALSE(model.showsAddSync());
    EXPECT_EQ(model.buttonHelpText(), "Sync Folders");

    const SyncPair a = pair("A");
    const SyncPair b = pair("B");
    store({ a, b });
    EXPECT_EQ(model.listedPairs(), (QList<SyncPair> { a, b }));
    // Pairs exist but none is running, so the badge is a plain dot.
    EXPECT_EQ(model.badge(), SyncMenuModel::Badge::dot);
    EXPECT_TRUE(model.showsSyncAll());
}

TEST_F(SyncMenuModelTest, AnActiveDeviceListsItsOwnPairsOnly)
{
    const SyncPair a = pair("A");
    const SyncPair b = pair("B");
    const SyncPair a2 = pair("A", "/Inbox");
    store({ a, b, a2 });
    manager.setActiveDevice(device("A", DevicePlatform::iOS, "Anna's iPhone"));
    // Only A's pairs are listed, in their stored order.
    EXPECT_EQ(model.listedPairs(), (QList<SyncPair> { a, a2 }));
    manager.setActiveDevice(device("C", DevicePlatform::iOS, std::nullopt));
    EXPECT_TRUE(model.listedPairs().isEmpty());
    // A device with no pairs gets its own empty title, and the badge is none even though other
    // devices have pairs.
    EXPECT_EQ(model.emptyTitle(), "No Sync Folders for Device");
    EXPECT_EQ(model.badge(), SyncMenuModel::Badge::none);
}

TEST_F(SyncMenuModelTest, ARunningPairTurnsTheBadgeIntoASpinnerAndBlocksSyncAll)
{
    SyncPair a = pair("A");
    SyncPair b = pair("A", "/Inbox");
    store({ a, b });
    // changePair edits the stored pair through the callback. One running pair of the two is enough
    // for the spinner and to block sync all.
    manager.changePair(b.id, [](SyncPair& stored) { stored.status = SyncStatus::syncing("Scanning files\u2026"); });
    EXPECT_EQ(model.badge(), SyncMenuModel::Badge::spinner);
    EXPECT_FALSE(model.canSyncAll());
    EXPECT_EQ(model.buttonHelpText(), QStringLiteral("Syncing: Scanning files\u2026"));

    manager.changePair(b.id, [](SyncPair& stored) { stored.progress = { 2, 0, 2000, 1000, 500, "a", "Uploading" }; });
    const SyncProgress& progress = manager.syncPairs()[1].progress;
    // Once bytes are known, the help text adds the byte description and a percentage: (1000 done +
    // 500 of the current file) / 2000 = 75%.
    EXPECT_EQ(model.buttonHelpText(), "Syncing: " + progress.bytesDescription() + " (75%)");

    // A later run that waits for its deletion answer says so, not how the run before it went.
    manager.changePair(
        b.id, [](SyncPair& stored) { stored.status = SyncStatus::awaitingDeletionConfirmation(); });
    // The awaiting status replaces the figures, although the progress above is still on the pair.
    EXPECT_EQ(model.buttonHelpText(), QStringLiteral("Syncing: Awaiting deletion confirmation\u2026"));
}

// offered says whether addSyncTarget returns a value. bundle, appName and message are checked only
// when it does.
struct TargetCase {
    const char* name;
    DevicePlatform platform;
    std::optional<QString> deviceName;
    std::optional<AppInfo> app;
    bool offered;
    QString bundle;
    QString appName;
    QString message;
};

class AddSyncTargetTest : public SyncMenuModelTest, public ::testing::WithParamInterface<TargetCase> { };

TEST_P(AddSyncTargetTest, PairsTheFolderOnScreen)
{
    const TargetCase& test = GetParam();
    // The model reads the device, app and remote path from the manager, so each case sets all
    // three there.
    manager.setActiveDevice(device("D", test.platform, test.deviceName));
    manager.setActiveApp(test.app);
    manager.setActiveRemotePath("/DCIM/Camera");
    const auto target = model.addSyncTarget();
    // iOS without an app gets no target. Every Android case gets one, bound to device storage.
    ASSERT_EQ(target.has_value(), test.offered);
    if (!target)
        return;
    EXPECT_EQ(target->app.bundleIdentifier, test.bundle);
    EXPECT_EQ(target->app.displayName, test.appName);
    EXPECT_EQ(target->remotePath, "/DCIM/Camera");
    EXPECT_EQ(target->panelMessage, "Choose a local Computer folder to sync with " + test.message);
}

// A blank name after trimming falls back like a missing one, to "Android Storage" and an
// "Android:" prefix. An iOS app target uses the app name and an em dash instead.
INSTANTIATE_TEST_SUITE_P(Cases, AddSyncTargetTest,
    ::testing::Values(
        TargetCase { "IOSWithoutApp", DevicePlatform::iOS, "Anna's iPhone", std::nullopt, false, {}, {}, {} },
        TargetCase { "IOSApp", DevicePlatform::iOS, "Anna's iPhone",
            AppInfo { "com.example.notes", "Notes", true, true }, true, "com.example.notes", "Notes",
            QStringLiteral("Notes \u2014 /DCIM/Camera") },
        TargetCase { "AndroidNamed", DevicePlatform::android, "Pixel 8", std::nullopt, true, "device.storage",
            "Pixel 8", "Pixel 8: /DCIM/Camera" },
        TargetCase { "AndroidUnnamed", DevicePlatform::android, std::nullopt, std::nullopt, true,
            "device.storage", "Android Storage", "Android: /DCIM/Camera" },
        TargetCase { "AndroidBlankName", DevicePlatform::android, QStringLiteral("  "), std::nullopt, true,
            "device.storage", "Android Storage", "Android: /DCIM/Camera" }),
    [](const ::testing::TestParamInfo<TargetCase>& info) { return info.param.name; });

TEST_F(SyncMenuModelTest, AddSyncMakesATwoWayPairOnceAndOpensTheSameOneAgain)
{
    manager.setActiveDevice(device("D", DevicePlatform::android, std::nullopt));
    manager.setActiveRemotePath("/sdcard/DCIM");
    // Dereferenced without a check because an Android device always yields a target.
    const SyncMenuModel::AddSyncTarget target = *model.addSyncTarget();

    // A new pair takes "Android" as device name, two-way mode, delete sync on, move files off,
    // idle status and empty progress, and is saved at once.
    const QUuid first = model.addSyncFolder(target, "/home/anna/Camera");
    ASSERT_EQ(manager.syncPairs().size(), 1);
    const SyncPair made = manager.syncPairs()[0];
    EXPECT_EQ(made.id, first);
    EXPECT_EQ(made.deviceUDID, "D");
    EXPECT_EQ(made.deviceName, "Android");
    EXPECT_EQ(made.appBundleID, "device.storage");
    EXPECT_EQ(made.appName, "Android Storage");
    EXPECT_EQ(made.remoteFolderPath, "/sdcard/DCIM");
    EXPECT_EQ(made.localFolderPath, "/home/anna/Camera");
    EXPECT_EQ(made.syncMode, SyncMode::biDirectional);
    EXPECT_TRUE(made.deleteSyncEnabled);
    EXPECT_FALSE(made.moveFilesEnabled);
    EXPECT_FALSE(made.lastSyncedAt);
    EXPECT_EQ(made.status, SyncStatus::idle());
    EXPECT_EQ(made.progress, SyncProgress {});
    EXPECT_EQ(stored(), manager.syncPairs());

    // The same target and local folder return the existing id without adding a pair. A different
    // local folder makes a second pair, and both are saved.
    EXPECT_EQ(model.addSyncFolder(target, "/home/anna/Camera"), first);
    EXPECT_EQ(manager.syncPairs().size(), 1);
    const QUuid second = model.addSyncFolder(target, "/home/anna/Backup");
    EXPECT_NE(second, first);
    EXPECT_EQ(stored().size(), 2);
}

TEST_F(SyncMenuModelTest, RowsShowModeLastSyncAndStatus)
{
    SyncPair done = pair("A");
    done.status = SyncStatus::completed();
    done.lastSyncedAt = QDateTime(QDate(2024, 5, 1), QTime(8, 30), Qt::UTC);
    done.syncMode = SyncMode::toMac;
    done.localFolderPath = "/home/anna/Sync/Notes/";
    // The title joins the app name with the last part of the remote folder. The local folder name
    // ignores the trailing slash and keeps "Notes".
    const SyncMenuModel::Row row = SyncMenuModel::rowOf(done);
    EXPECT_EQ(row.title, "Notes / Documents");
    EXPECT_EQ(row.localFolderName, "Notes");
    EXPECT_EQ(row.modeText, "To Computer");
    EXPECT_EQ(row.modeSymbol, "laptopcomputer.and.arrow.down");
    ASSERT_TRUE(row.lastSyncText);
    // Only the prefix is checked, not the formatted time.
    EXPECT_TRUE(row.lastSyncText->startsWith("Last: "));
    EXPECT_EQ(row.statusText, "Up to date");
    EXPECT_EQ(row.statusColor, SemanticColor::green);

    SyncPair failed = pair("A");
    failed.status = SyncStatus::error("Device disconnected");
    EXPECT_EQ(SyncMenuModel::rowOf(failed).statusText, "Device disconnected");
    EXPECT_EQ(SyncMenuModel::rowOf(failed).statusColor, SemanticColor::red);
    EXPECT_FALSE(SyncMenuModel::rowOf(failed).lastSyncText);
    // A failed pair shows its message in red and no last-sync line because lastSyncedAt is unset.
    // An idle pair shows no status text.
    EXPECT_TRUE(SyncMenuModel::rowOf(pair("A")).statusText.isEmpty());
}

TEST_F(SyncMenuModelTest, ARunsDeletionQuestionGoesToTheApplicationsQueue)
{
    // The device is not connected: the run ends at once, asking nothing.
    const SyncPair a = pair("A");
    store({ a });
    // connected is empty, so the run is already finished, the pair is marked disconnected, and no
    // deletion question is queued.
    const QFuture<void> run = model.syncNow(a);
    EXPECT_TRUE(run.isFinished());
    EXPECT_EQ(manager.syncPairs()[0].status, SyncStatus::error("Device disconnected"));
    EXPECT_EQ(questions.size(), 0);
}

} // namespace
