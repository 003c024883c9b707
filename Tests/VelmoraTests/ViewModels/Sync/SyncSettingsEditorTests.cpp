/*
 * Tests SyncSettingsEditor, which edits a copy of one sync pair for a settings sheet and writes it
 * back through SyncManager. Labels and mode names depend on whether the pair uses device storage.
 * One option slot shows delete sync or move files depending on the mode. Saving merges only the
 * edited settings into the live pair, so fields that a run changed meanwhile survive. Each test
 * starts with one completed pair saved; stored() reads back the persisted list.
 */
#include "Fixtures/SyncPrinting.h"
#include "Fixtures/TemporarySettings.h"
#include "Services/Sync/SyncManager.h"
#include "ViewModels/Sync/SyncSettingsEditor.h"

#include <QSettings>

#include <gtest/gtest.h>

namespace {

class SyncSettingsEditorTest : public ::testing::Test {
protected:
    // The pair is saved before any editor exists, so every editor starts from a stored pair and
    // stored() has a baseline.
    SyncSettingsEditorTest()
    {
        pair.id = QUuid::createUuid();
        pair.deviceUDID = "A";
        pair.deviceName = "Anna's iPhone";
        pair.appBundleID = "com.example.notes";
        pair.appName = "Notes";
        pair.remoteFolderPath = "/Documents";
        pair.localFolderPath = "/home/anna/Notes";
        pair.status = SyncStatus::completed();
        pair.lastSyncedAt = QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC);
        manager.setSyncPairs({ pair });
        manager.saveSyncPairs();
    }
    QList<SyncPair> stored() { return SyncPair::decodeList(settings.open()->value("Velmora_SyncPairs").toByteArray()); }

    TemporarySettings settings;
    std::unique_ptr<QSettings> handle = settings.open();
    SyncManager manager { *handle };
    SyncPair pair;
};

TEST_F(SyncSettingsEditorTest, LabelsFollowTheDevice)
{
    SyncSettingsEditor iOS(manager, pair);
    EXPECT_EQ(iOS.appLabel(), "App");
    EXPECT_EQ(iOS.remotePathLabel(), "iPhone Path");
    EXPECT_EQ(iOS.modeEntries()[1].label, "To iPhone");
    EXPECT_EQ(iOS.modeEntries()[2].label, "To Computer");

    SyncPair storage = pair;
    // Only the device storage bundle id switches the wording to Android and Device Path.
    storage.appBundleID = SyncPair::deviceStorageBundleID;
    SyncSettingsEditor android(manager, storage);
    EXPECT_EQ(android.appLabel(), "Storage");
    EXPECT_EQ(android.remotePathLabel(), "Device Path");
    EXPECT_EQ(android.modeEntries()[1].label, "To Android");
    // The explanation names source and destination by mode: toMac removes files from Android, and
    // toiPhone removes them from Computer.
    android.setSyncMode(SyncMode::toMac);
    EXPECT_EQ(android.option().explanation,
        "When enabled, files are removed from Android after being successfully copied to Computer.");
    android.setSyncMode(SyncMode::toiPhone);
    EXPECT_EQ(android.option().explanation,
        "When enabled, files are removed from Computer after being successfully copied to Android.");
}

TEST_F(SyncSettingsEditorTest, TheHiddenOptionKeepsItsValue)
{
    SyncSettingsEditor editor(manager, pair);
    EXPECT_EQ(editor.option().label, "Delete sync");
    // The default two-way mode shows delete sync, and it starts enabled here.
    EXPECT_TRUE(editor.isOptionEnabled());
    editor.setOptionEnabled(false);
    // Switching mode changes which flag the option edits, and each flag keeps its own value.
    // Delete sync stays off while move files is turned on, and returning to two-way shows delete
    // sync off again.
    editor.setSyncMode(SyncMode::toiPhone);
    EXPECT_EQ(editor.option().label, "Move files instead of copy");
    EXPECT_FALSE(editor.isOptionEnabled());
    editor.setOptionEnabled(true);
    EXPECT_FALSE(editor.pair().deleteSyncEnabled);
    EXPECT_TRUE(editor.pair().moveFilesEnabled);
    editor.setSyncMode(SyncMode::biDirectional);
    EXPECT_FALSE(editor.isOptionEnabled());
}

TEST_F(SyncSettingsEditorTest, SaveWritesTheFourSettingsAndKeepsWhatARunChangedMeanwhile)
{
    SyncSettingsEditor editor(manager, pair);
    editor.setLocalFolderPath("/home/anna/Elsewhere");
    editor.setSyncMode(SyncMode::toMac);
    editor.setOptionEnabled(true);
    // A run ends while the sheet is open.
    const QDateTime later = QDateTime(QDate(2024, 6, 1), QTime(9, 0), Qt::UTC);
    // The editor copied the pair when it was built; this edit reaches only the manager's live
    // pair.
    manager.changePair(pair.id, [&](SyncPair& live) {
        live.status = SyncStatus::error("Device disconnected");
        live.lastSyncedAt = later;
    });

    // Save writes the local folder, the mode and the two option flags onto the live pair, so the
    // run's status and last-sync time remain.
    editor.save();

    SyncPair expected = pair;
    expected.localFolderPath = "/home/anna/Elsewhere";
    expected.syncMode = SyncMode::toMac;
    expected.moveFilesEnabled = true;
    expected.status = SyncStatus::error("Device disconnected");
    expected.lastSyncedAt = later;
    EXPECT_EQ(manager.syncPairs(), QList<SyncPair> { expected });
    EXPECT_EQ(stored(), QList<SyncPair> { expected });
}

TEST_F(SyncSettingsEditorTest, SavingAPairRemovedMeanwhileChangesNothing)
{
    SyncSettingsEditor editor(manager, pair);
    // With the pair gone, save finds nothing with its id and adds nothing back.
    manager.setSyncPairs({});
    editor.setSyncMode(SyncMode::toMac);
    editor.save();
    EXPECT_TRUE(manager.syncPairs().isEmpty());
}

TEST_F(SyncSettingsEditorTest, RemoveTakesThePairOutAndStoresTheList)
{
    SyncPair other = pair;
    other.id = QUuid::createUuid();
    manager.setSyncPairs({ pair, other });
    // Removal goes by id: other has the same fields but a new id and stays. The shortened list is
    // saved.
    SyncSettingsEditor(manager, pair).remove();
    EXPECT_EQ(manager.syncPairs(), QList<SyncPair> { other });
    EXPECT_EQ(stored(), QList<SyncPair> { other });
}

} // namespace
