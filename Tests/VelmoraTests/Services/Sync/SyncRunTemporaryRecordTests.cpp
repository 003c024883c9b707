/*
 * Tests that a sync run's record of the hidden temporaries it makes on the device costs few writes
 * and still finds leftovers, once over each of the three device peers. The fixture keeps the
 * manager's settings in a QSettings format whose write function raises a global counter, so a test
 * can compare how often two runs write the settings. Every run's backend is wrapped in a
 * RecordWatchingBackend, which keeps each SyncTemporaryRecord the run hands it in m_records.
 * sync() runs the one stored pair, declines every deletion it is asked to confirm and expects the
 * pair to end completed.
 */
#include "SyncRunFixture.h"

#include "Services/Sync/SyncTemporaryRecord.h"

#include <QDataStream>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>

using namespace SyncRunTesting;

namespace {

// A settings format that counts the times its file is written.
std::atomic<int> settingsWrites { 0 };

bool readCounted(QIODevice& device, QSettings::SettingsMap& map)
{
    // An empty device yields true with an empty map, so a settings file that does not exist yet or
    // holds nothing opens without error.
    if (device.atEnd())
        return true;
    QDataStream in(&device);
    in >> map;
    return in.status() == QDataStream::Ok;
}

bool writeCounted(QIODevice& device, const QSettings::SettingsMap& map)
{
    // Counted before serialising, so a write that then fails still counts; the tests set
    // settingsWrites to zero just before the run they measure.
    ++settingsWrites;
    QDataStream out(&device);
    out << map;
    return out.status() == QDataStream::Ok;
}

QSettings::Format countedFormat()
{
    // The function-local static makes the registration happen on the first call only, so the
    // fixture's QSettings and the fresh one read back in a test use the same format value.
    static const QSettings::Format format
        = QSettings::registerFormat(QStringLiteral("counted"), readCounted, writeCounted);
    return format;
}

// What the record of temporaries costs a run, and what it still finds: runs of one pair over each of
// the three device peers, with the settings in a store that counts its writes.
class SyncRunTemporaryRecordTest : public SyncRunFixture, public ::testing::WithParamInterface<Peer> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_local.isValid());
        ASSERT_TRUE(m_settingsFolder.isValid());
        makeSide(GetParam());
        m_settings
            = std::make_unique<QSettings>(m_settingsFolder.filePath("settings.counted"), countedFormat());
        m_manager = std::make_unique<SyncManager>(*m_settings);
        // The factory is called for each run, so each run gets a new real backend in a new
        // RecordWatchingBackend, and m_records gains one entry for each record a run hands over.
        m_manager->setRunDependencies(SyncManager::RunDependencies {
            [this](const DeviceInfo&, const SyncPair&) -> std::shared_ptr<SyncDeviceBackend> {
                return std::make_shared<RecordWatchingBackend>(m_side->openBackend(), m_records);
            },
            privateFolder(), "Studio", SyncDownloadTarget::systemSteps(), stateFolder() });
        const SyncPair pair = pairOver(*m_side, localFolder(), "Phone");
        m_pair = pair.id;
        m_manager->setSyncPairs({ pair });
        m_manager->saveSyncPairs();
        // Storing the pairs and the host id here keeps those settings writes out of the counted
        // runs, which reset settingsWrites only after SetUp.
        m_manager->macHostID(); // made and stored on first use
        QDir().mkpath(localFolder());
    }

    // Passes everything to the real backend and keeps the run's record for the test to look at.
    class RecordWatchingBackend : public ObservedBackend {
    public:
        RecordWatchingBackend(std::shared_ptr<SyncDeviceBackend> real,
            std::vector<std::shared_ptr<SyncTemporaryRecord>>& records)
            : ObservedBackend(std::move(real), {}, false, false)
            , m_records(records)
        {
        }
        void useTemporaryRecord(std::shared_ptr<SyncTemporaryRecord> record) override
        {
            // Kept before forwarding so the test can read the record's writes() after the run; the
            // shared_ptr keeps it alive past the run.
            m_records.push_back(record);
            ObservedBackend::useTemporaryRecord(std::move(record));
        }

    private:
        std::vector<std::shared_ptr<SyncTemporaryRecord>>& m_records;
    };

    void sync()
    {
        SyncPair pair;
        // The pair is fetched by id on each call, so a run starts from the state the previous run
        // stored; if no stored pair matches, a default SyncPair is run.
        for (const SyncPair& stored : m_manager->syncPairs()) {
            if (stored.id == m_pair)
                pair = stored;
        }
        const QFuture<void> run = m_manager->syncPair(
            pair, [this] { return QList<DeviceInfo> { m_side->device() }; },
            [](const QList<DeletionCandidate>&, DeletionConfirmation confirmation) {
                // Declining means no deletion the run proposes is carried out.
                confirmation.answer(false);
            });
        waitFor(run);
        // Index 0 is the one pair SetUp stores.
        const SyncPair after = m_manager->syncPairs().value(0);
        EXPECT_EQ(after.status, SyncStatus::completed()) << after.status.label().toStdString();
    }

    void writeLocalFiles(int count)
    {
        for (int index = 0; index < count; ++index) {
            // Files are spread over three subfolders by index modulo 3: index 4 goes to
            // Sub1/file4.txt with the content "4".
            const QString path = localPath(QStringLiteral("Sub%1/file%2.txt").arg(index % 3).arg(index));
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray::number(index));
        }
    }

    QStringList recordFiles() const
    {
        // An empty list means the run left no record file in the state folder's record folder,
        // hidden ones included.
        return QDir(SyncTemporaryRecord::folderIn(stateFolder())).entryList(QDir::Files | QDir::Hidden);
    }

    QTemporaryDir m_settingsFolder;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<SyncManager> m_manager;
    QUuid m_pair;
    std::vector<std::shared_ptr<SyncTemporaryRecord>> m_records;
};

// Enough files that a record or settings written once per file would show. Over the adb tool every file
// costs several runs of the tool, and a few files show it as well.
int manyFilesOver(Peer peer)
{
    return peer == Peer::adb ? 6 : 24;
}

TEST_P(SyncRunTemporaryRecordTest, AFirstRunOfManyFilesWritesTheSettingsNoMoreThanARunWithoutCopies)
{
    const int manyFiles = manyFilesOver(GetParam());
    // The first run has no local files, so its number of settings writes is the baseline the run
    // that copies many files must not exceed.
    settingsWrites = 0;
    sync();
    const int withoutCopies = settingsWrites;
    writeLocalFiles(manyFiles);
    settingsWrites = 0;
    sync();

    EXPECT_EQ(m_side->visibleFiles().size(), manyFiles);
    EXPECT_LE(settingsWrites, withoutCopies);
}

TEST_P(SyncRunTemporaryRecordTest, AFirstRunOfManyFilesWritesItsRecordAFewTimesAndLeavesNoneBehind)
{
    const int manyFiles = manyFilesOver(GetParam());
    writeLocalFiles(manyFiles);
    sync();

    EXPECT_EQ(m_side->visibleFiles().size(), manyFiles);
    ASSERT_EQ(m_records.size(), 1u);
    // However many files are copied, one run writes its record at most three times and leaves
    // neither a record file nor a device temporary.
    EXPECT_LE(m_records[0]->writes(), 3);
    EXPECT_TRUE(recordFiles().isEmpty());
    EXPECT_TRUE(m_side->temporaryFiles().isEmpty());
}

TEST_P(SyncRunTemporaryRecordTest, ATemporaryThatAnEarlierVersionRecordedIsRemovedAndItsRecordDropped)
{
    // Both names carry the temporaries' prefix, but only the first is listed in the earlier record
    // below, so only that one may be removed.
    m_side->write(".velmora-AbCd1234", "cut short", past());
    m_side->write(".velmora-Us3rF1le", "the user's own", past());
    QJsonObject earlier;
    // The earlier record is a JSON object keyed by the pair id without braces, listing full device
    // paths; the second path names a file that does not exist, which the run must get past.
    earlier.insert(m_pair.toString(QUuid::WithoutBraces),
        QJsonArray {
            m_side->remoteRoot() + "/.velmora-AbCd1234", m_side->remoteRoot() + "/.velmora-Gone0000" });
    m_settings->setValue(SyncTemporaryRecord::key, QJsonDocument(earlier).toJson(QJsonDocument::Compact));
    // Flushed so the value is in the file before the run, as an earlier version would have left
    // it.
    m_settings->sync();
    writeLocalFiles(2);
    sync();

    EXPECT_FALSE(m_side->read(".velmora-AbCd1234"));
    EXPECT_EQ(m_side->read(".velmora-Us3rF1le"), "the user's own");
    // A fresh QSettings reads the file as written on disk rather than m_settings's cached values.
    EXPECT_FALSE(QSettings(m_settings->fileName(), countedFormat()).contains(SyncTemporaryRecord::key));
    EXPECT_TRUE(recordFiles().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Peers, SyncRunTemporaryRecordTest, allPeers(), [](const ::testing::TestParamInfo<Peer>& info) {
        switch (info.param) {
        case Peer::iOS:
            return "iPhone";
        case Peer::adb:
            return "ADB";
        case Peer::mtp:
            return "MTP";
        }
        return "unknown";
    });

} // namespace
