/*
 * Tests how SyncPairStore and SyncManager load and save the list of sync pairs kept in QSettings.
 * If the stored list cannot be read in full, loading gives an empty list, logs one warning and
 * writes nothing. The first save then copies the original value to a backup key before writing the
 * new list. The backup goes under a "_2" key when the plain backup key holds other bytes, and it
 * is not repeated for bytes that are already backed up. A list that fails to encode leaves storage
 * untouched.
 */
#include "Fixtures/LogCapture.h"
#include "Fixtures/QtPrinters.h"
#include "Fixtures/SyncPrinting.h"
#include "Fixtures/TemporarySettings.h"
#include "Services/Sync/SyncManager.h"
#include "Services/Sync/SyncPairStore.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Settings key that holds the encoded pair list.
const QString pairsKey = QStringLiteral("Velmora_SyncPairs");
// Key under which an unreadable list is kept before it is overwritten; a numbered suffix is added
// when this key is taken.
const QString backupKey = QStringLiteral("Velmora_SyncPairs_Unreadable");
// Logging category whose warnings the tests count.
const char* const category = "com.brantholm.velmora.transfer";

// Readable but for one pair without its mode: the user's other pairs are in there.
const QByteArray oneMalformedPair = R"([{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","deviceUDID":"U",
"deviceName":"Phone","appBundleID":"device.storage","appName":"Internal Storage","remoteFolderPath":"/DCIM",
"localFolderPath":"/home/anna/DCIM","syncMode":"Bi-directional"},{"id":"7F9619FF-8B86-D011-B42D-00C04FC964FF",
"deviceUDID":"U","deviceName":"Phone","appBundleID":"device.storage","appName":"Internal Storage",
"remoteFolderPath":"/Music","localFolderPath":"/home/anna/Music"}])";

// Each call makes a new random id, so pairs from separate calls differ. lastSyncedAt keeps
// SyncPair's default, which the encode-failure test below has to change to break encoding.
SyncPair newPair()
{
    SyncPair pair;
    pair.id = QUuid::createUuid();
    pair.deviceUDID = QStringLiteral("U");
    pair.appBundleID = SyncPair::deviceStorageBundleID;
    pair.remoteFolderPath = QStringLiteral("/Download");
    pair.localFolderPath = QStringLiteral("/home/anna/Download");
    return pair;
}

// Each helper opens a new QSettings over the same TemporarySettings, so a check sees what was
// stored rather than what an open handle holds.
class SyncPairStoreTests : public ::testing::Test {
protected:
    std::unique_ptr<QSettings> settings() { return m_store.open(); }

    void storeValue(const QString& key, const QVariant& value)
    {
        auto writer = m_store.open();
        writer->setValue(key, value);
        // Flushes the write at once, so the handle opened next sees the value.
        writer->sync();
    }

    QVariant storedValue(const QString& key) const { return m_store.open()->value(key); }

    TemporarySettings m_store;
};

} // namespace

// The pair at index 1 has no syncMode, so the whole list is refused. The manager starts with no
// pairs and logs one warning that names the index and the missing key.
TEST_F(SyncPairStoreTests, anUnreadableListIsKeptUntilTheFirstSaveThenBackedUp)
{
    storeValue(pairsKey, oneMalformedPair);
    auto handle = settings();
    const LogCapture log;
    SyncManager manager(*handle);

    EXPECT_TRUE(manager.syncPairs().isEmpty());
    const QStringList warnings = log.texts(category, QtWarningMsg);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(u"1: No value associated with key \"syncMode\"")) << warnings[0].toStdString();
    // Loading alone writes nothing.
    EXPECT_EQ(storedValue(pairsKey), QVariant(oneMalformedPair));
    // Before any save, no backup exists.
    EXPECT_FALSE(m_store.open()->contains(backupKey));

    const SyncPair added = newPair();
    manager.setSyncPairs({ added });
    manager.saveSyncPairs();

    // Saving first copies the original bytes to the backup key, then writes the new list and logs
    // a second warning that names the backup key.
    EXPECT_EQ(storedValue(backupKey), QVariant(oneMalformedPair));
    EXPECT_EQ(SyncPair::decodeList(storedValue(pairsKey).toByteArray()), QList<SyncPair> { added });
    const QStringList afterSave = log.texts(category, QtWarningMsg);
    ASSERT_EQ(afterSave.size(), 2);
    EXPECT_TRUE(afterSave[1].contains(backupKey)) << afterSave[1].toStdString();
}

// The capture starts after the first save, so the warnings from loading and backing up are not
// counted. A second save must log nothing and leave the backup as it was.
TEST_F(SyncPairStoreTests, theBackupIsMadeOnceAndLaterSavesOnlyWriteTheList)
{
    storeValue(pairsKey, oneMalformedPair);
    auto handle = settings();
    SyncPairStore store(*handle);
    EXPECT_TRUE(store.load().isEmpty());
    store.save({});
    EXPECT_EQ(store.backupKey(), backupKey);

    const LogCapture log;
    const SyncPair added = newPair();
    store.save({ added });
    EXPECT_TRUE(log.texts(category, QtWarningMsg).isEmpty());
    EXPECT_EQ(storedValue(backupKey), QVariant(oneMalformedPair));
    EXPECT_EQ(SyncPair::decodeList(storedValue(pairsKey).toByteArray()), QList<SyncPair> { added });
}

// The plain backup key holds other bytes, so the unreadable list goes under "_2" and "[older]" is
// kept.
TEST_F(SyncPairStoreTests, anOlderBackupOfOtherBytesIsNotOverwritten)
{
    storeValue(backupKey, QByteArray("[older]"));
    storeValue(pairsKey, oneMalformedPair);
    auto handle = settings();
    SyncPairStore store(*handle);
    store.load();
    store.save({});

    EXPECT_EQ(storedValue(backupKey), QVariant(QByteArray("[older]")));
    EXPECT_EQ(storedValue(backupKey + QStringLiteral("_2")), QVariant(oneMalformedPair));
    EXPECT_EQ(store.backupKey(), backupKey + QStringLiteral("_2"));

    // The same bytes met again are already backed up.
    storeValue(pairsKey, oneMalformedPair);
    // A new store over the same bytes finds them already under "_2" and reports that key instead
    // of making "_3".
    auto again = settings();
    SyncPairStore restarted(*again);
    restarted.load();
    restarted.save({});
    EXPECT_EQ(restarted.backupKey(), backupKey + QStringLiteral("_2"));
    EXPECT_FALSE(m_store.open()->contains(backupKey + QStringLiteral("_3")));
}

// Covers bad JSON, a JSON object instead of an array, a list stored as text and an integer. Each
// is refused and backed up. The backup is compared through toString, since the settings file may
// return a different variant type.
TEST_F(SyncPairStoreTests, unreadableValuesOfEveryKindAreBackedUpAsTheyWere)
{
    const QVariant cases[] = {
        QVariant(QByteArray("not json")),
        QVariant(QByteArray("{}")),
        QVariant(QStringLiteral("[]")), // text, not data
        QVariant(42),
    };
    for (const QVariant& value : cases) {
        SCOPED_TRACE(value.toString().toStdString());
        TemporarySettings store;
        {
            auto writer = store.open();
            // The writer is destroyed when the block ends, which writes the value out before the
            // store is opened again.
            writer->setValue(pairsKey, value);
        }
        auto handle = store.open();
        SyncPairStore pairs(*handle);
        EXPECT_TRUE(pairs.load().isEmpty());
        pairs.save({});
        // Read back the way the settings file gives it, as the next start would.
        auto reader = store.open();
        EXPECT_EQ(reader->value(backupKey).toString(), value.toString());
        // An empty list is saved as the bytes "[]".
        EXPECT_EQ(reader->value(pairsKey), QVariant(QByteArray("[]")));
    }
}

// With no stored value there is nothing to back up. After the save, the pairs key is the only key.
TEST_F(SyncPairStoreTests, nothingStoredMeansNoBackup)
{
    auto handle = settings();
    SyncPairStore store(*handle);
    EXPECT_TRUE(store.load().isEmpty());
    store.save({ newPair() });
    EXPECT_EQ(store.backupKey(), std::nullopt);
    EXPECT_EQ(m_store.open()->allKeys(), QStringList { pairsKey });
}

// An invalid lastSyncedAt makes the list fail to encode. The save then writes neither the list nor
// the backup and logs one warning. The capture is created after loading, so the load warning is
// not counted.
TEST_F(SyncPairStoreTests, aListThatCannotBeEncodedWritesNothing)
{
    storeValue(pairsKey, oneMalformedPair);
    auto handle = settings();
    SyncPairStore store(*handle);
    store.load();
    SyncPair broken = newPair();
    broken.lastSyncedAt = QDateTime();

    const LogCapture log;
    store.save({ broken });

    EXPECT_EQ(storedValue(pairsKey), QVariant(oneMalformedPair));
    EXPECT_FALSE(m_store.open()->contains(backupKey));
    EXPECT_EQ(log.texts(category, QtWarningMsg).size(), 1);
}
