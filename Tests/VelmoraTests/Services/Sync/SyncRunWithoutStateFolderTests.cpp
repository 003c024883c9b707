// A sync run where the user's state folder, in which a run records the hidden temporaries it leaves on
// both sides so that the next run removes them also after a restart, cannot be used: the run ends with
// an error naming the folder and why before it changes anything, over the three peers.

#include "SyncRunFixture.h"

#include "Fixtures/UnusableStateFolders.h"
#include "Services/Sync/LocalManifestFile.h"
#include "Services/Sync/SyncTemporaryRecord.h"

using namespace SyncRunTesting;

namespace {

using Case = std::tuple<Peer, UnusableStateFolder>;

class SyncRunWithoutStateFolderTest : public SyncRunFixture, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        // Both temporary folders must exist, since the peer side and the unusable state folder are
        // built under them.
        ASSERT_TRUE(m_local.isValid());
        ASSERT_TRUE(m_base.isValid());
        makeSide(std::get<Peer>(GetParam()));
        // Only the last name of the record folder's path is passed, so the unusable folder is made
        // under the base with the name the run will look for.
        const QString records = QFileInfo(SyncTemporaryRecord::folderIn(m_base.path())).fileName();
        m_made = std::get<UnusableStateFolder>(GetParam()).make(m_base.path(), records);
        // When the case cannot be built, for example for lack of permission, the test is skipped
        // and no manager is created.
        if (!m_made)
            GTEST_SKIP() << "this user cannot make the case here";
        m_handle = m_settings.open();
        m_manager = std::make_unique<SyncManager>(*m_handle);
        // The unusable folder, not a working one, is handed to the run as its state folder.
        m_manager->setRunDependencies(SyncManager::RunDependencies {
            [this](const DeviceInfo&, const SyncPair&) { return m_side->openBackend(); }, privateFolder(),
            "Studio", SyncDownloadTarget::systemSteps(), m_made->stateFolder });
        m_manager->setSyncPairs({ pairOver(*m_side, localFolder(), "Phone") });
    }

    void sync()
    {
        // Blocks until the run finishes; any deletion prompt is accepted, so a refusal cannot be
        // what ends the run.
        waitFor(m_manager->syncPair(
            m_manager->syncPairs().value(0), [this] { return QList<DeviceInfo> { m_side->device() }; },
            [](const QList<DeletionCandidate>&, DeletionConfirmation confirmation) {
                confirmation.answer(true);
            }));
    }

    // Declared first, so it is constructed before and destroyed after every other member.
    const StateHomeVariable m_stateHome;
    QTemporaryDir m_base;
    std::optional<UnusableStateFolder::Made> m_made;
    TemporarySettings m_settings;
    std::unique_ptr<QSettings> m_handle;
    std::unique_ptr<SyncManager> m_manager;
};

TEST_P(SyncRunWithoutStateFolderTest, TheRunEndsWithAnErrorNamingTheFolderBeforeItChangesAnything)
{
    writeLocal("up.txt", "from the computer");
    m_side->write("down.txt", "from the phone", past());

    sync();

    const SyncStatus status = m_manager->syncPairs().value(0).status;
    EXPECT_EQ(status.kind(), SyncStatus::Kind::error);
    // The status text must hold the folder's name and the reason joined by ": "; on failure the
    // label is printed.
    EXPECT_TRUE(status.text().contains(m_made->named + ": " + std::get<UnusableStateFolder>(GetParam()).why))
        << status.label().toStdString();
    // Neither file crossed over, no temporaries were left on the peer, and neither side got a
    // manifest.
    EXPECT_EQ(localFiles(), QStringList { "up.txt" });
    EXPECT_EQ(m_side->visibleFiles(), QStringList { "down.txt" });
    EXPECT_EQ(m_side->temporaryFiles(), QStringList());
    EXPECT_FALSE(m_side->manifest());
    EXPECT_FALSE(LocalManifestFile(localFolder()).read());
}

INSTANTIATE_TEST_SUITE_P(Peers, SyncRunWithoutStateFolderTest,
    ::testing::Combine(allPeers(), ::testing::ValuesIn(unusableStateFolders())),
    [](const ::testing::TestParamInfo<Case>& info) {
        // Peer and case names joined by an underscore give each instance a unique, valid test
        // name.
        return peerName(std::get<Peer>(info.param)) + "_" + std::get<UnusableStateFolder>(info.param).name;
    });

} // namespace
