/*
 * Tests that merging the computer's and the device's copies of a sync manifest gives the expected
 * result, first on its own and then through SyncManager::loadManifest. The merge takes two
 * optional manifests. When both exist, the result keeps the higher version and the union of their
 * hosts, and on a shared host the computer's entry wins. The load test writes the computer's copy
 * with LocalManifestFile and puts the device's copy into a simulated app container. It then checks
 * that loading reads both copies through an iOSSyncBackend and merges them.
 */
#include "Fixtures/OffMainThread.h"
#include "Fixtures/SimulatedAppDevice.h"
#include "Fixtures/SyncPrinting.h"
#include "Services/iOS/AFCClient.h"
#include "Services/Sync/LocalManifestFile.h"
#include "Services/Sync/SyncManager.h"
#include "Services/Sync/SyncManifestMerge.h"
#include "Services/Sync/iOSSyncBackend.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Every field except macName is fixed, so two entries compare equal exactly when their macName
// does, and the macName shows which side an entry came from.
SyncHostEntry entryFrom(const QString& macName)
{
    SyncHostEntry entry;
    entry.macName = macName;
    entry.deviceUDID = SimulatedAppDevice::udid;
    entry.remoteFolderPath = QStringLiteral("/Documents");
    entry.localFolderPath = QStringLiteral("/home/anna/Docs");
    entry.lastSynced = QDateTime(QDate(2024, 6, 1), QTime(9, 15, 30), Qt::UTC);
    return entry;
}

// Builds a manifest of the given version, with one entry per (host, macName) pair, keyed by host.
SyncManifest manifest(int version, const QList<QPair<QString, QString>>& hosts)
{
    SyncManifest result;
    result.version = version;
    for (const auto& [host, macName] : hosts)
        result.hosts.insert(host, entryFrom(macName));
    return result;
}

// Trace of "both": the local copy is version 2 with A and B, and the device copy is version 3 with
// B and C. The result is version 3 with A, B and C, where B keeps "from computer". With neither
// copy the result is the empty version-1 manifest. In the last row the local version 5 wins even
// though all the hosts come from the device.
TEST(SyncManifestMergeTest, CopiesCombineByHostAndVersion)
{
    const SyncManifest local = manifest(2, { { "A", "from computer" }, { "B", "from computer" } });
    const SyncManifest device = manifest(3, { { "B", "from device" }, { "C", "from device" } });
    const struct {
        const char* name;
        std::optional<SyncManifest> local;
        std::optional<SyncManifest> device;
        SyncManifest merged;
    } cases[] = {
        { "neither", std::nullopt, std::nullopt, manifest(1, {}) },
        { "both", local, device,
            manifest(3, { { "A", "from computer" }, { "B", "from computer" }, { "C", "from device" } }) },
        { "only the computer's", local, std::nullopt, local },
        { "only the device's", std::nullopt, device, device },
        { "a higher local version", manifest(5, {}), device,
            manifest(5, { { "B", "from device" }, { "C", "from device" } }) },
    };
    for (const auto& row : cases) {
        // Tags any failure in this iteration with the row's name.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SyncManifestMerge::merge(row.local, row.device), row.merged);
    }
}

// The manifest load reads the computer's copy in the pair's folder and the device's through the real
// iOS backend over the simulated device.
TEST(SyncManagerLoadManifestTest, MergesTheComputersCopyWithTheDevicesCopy)
{
    SimulatedAppDevice device;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QTemporaryDir privateFolder;
    // The backend's private data goes into a temporary folder, so it is removed when the test
    // ends.
    auto backend = std::make_shared<iOSSyncBackend>(device.connect(), privateFolder.filePath("private"));

    // With no manifest on either side, loading gives the same empty version-1 manifest that the
    // merge gives for two missing copies.
    EXPECT_EQ(SyncManager::loadManifest(folder.path(), backend, "/Documents").result(), manifest(1, {}));

    ASSERT_TRUE(LocalManifestFile(folder.path())
                    .write(manifest(2, { { "A", "from computer" }, { "B", "from computer" } })));
    // The device copy sits at the pair's remote folder plus ".velmora.sync", the same location
    // SyncPath::manifestLocation gives for "/Documents".
    device.container->writeFile("/Documents/.velmora.sync",
        manifest(3, { { "B", "from device" }, { "C", "from device" } }).encode().value());
    EXPECT_EQ(SyncManager::loadManifest(folder.path(), backend, "/Documents").result(),
        manifest(3, { { "A", "from computer" }, { "B", "from computer" }, { "C", "from device" } }));
    // Drops the backend at this point, while the simulated device and the private folder it was
    // built on still exist.
    backend.reset();
}

} // namespace
