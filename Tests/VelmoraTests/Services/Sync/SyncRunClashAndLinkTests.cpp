#include "SyncRunFixture.h"

#include <QDir>

using namespace SyncRunTesting;

namespace {

// Runs of one pair over one of the three device peers (the simulated iPhone, the fake adb tool and the
// simulated MTP phone) where a name is a file on one side and a folder on the other, or where a file of
// the pair is replaced by a symbolic link while the run goes.
class ClashAndLinkRunFixture : public SyncRunFixture {
protected:
    virtual Peer peer() const = 0;

    void SetUp() override
    {
        ASSERT_TRUE(m_local.isValid());
        makeSide(peer());
        m_handle = m_settings.open();
        m_manager = std::make_unique<SyncManager>(*m_handle);
        m_manager->setRunDependencies(SyncManager::RunDependencies {
            [this](const DeviceInfo&, const SyncPair&) -> std::shared_ptr<SyncDeviceBackend> {
                auto backend = std::make_shared<ObservedBackend>(
                    m_side->openBackend(),
                    [this](int upload) {
                        ++m_uploads;
                        if (beforeUpload)
                            beforeUpload(upload);
                    },
                    false, false);
                backend->afterDownload = [this](int download) {
                    ++m_downloads;
                    if (afterDownload)
                        afterDownload(download);
                };
                return backend;
            },
            privateFolder(), "Studio" });

        const SyncPair pair = pairOver(*m_side, localFolder(), "Phone");
        m_pair = pair.id;
        m_manager->setSyncPairs({ pair });
    }

    SyncPair current() const { return m_manager->syncPairs().value(0); }

    // One run, answering a deletion question with yes; the candidates asked about are kept.
    void sync()
    {
        m_uploads = m_downloads = 0;
        const QFuture<void> run = m_manager->syncPair(
            current(), [this] { return QList<DeviceInfo> { m_side->device() }; },
            [this](const QList<DeletionCandidate>& candidates, DeletionConfirmation confirmation) {
                m_asked.append(candidates);
                confirmation.answer(true);
            });
        waitFor(run);
    }

    // A run that the peer holds at its next upload; change is made while it waits.
    void syncWithUploadHeld(const std::function<void()>& change)
    {
        m_side->holdNextUpload();
        m_uploads = m_downloads = 0;
        runWhileHeld(*m_side,
            m_manager->syncPair(current(), [this] { return QList<DeviceInfo> { m_side->device() }; }, {}),
            change, "the upload");
    }

    QString deviceWord() const { return peer() == Peer::iOS ? "iPhone" : "Android"; }

    TemporarySettings m_settings;
    std::unique_ptr<QSettings> m_handle;
    std::unique_ptr<SyncManager> m_manager;
    QUuid m_pair;
    std::function<void(int)> beforeUpload;
    std::function<void(int)> afterDownload;
    int m_uploads = 0;
    int m_downloads = 0;
    QList<DeletionCandidate> m_asked;
};

const auto peers = allPeers();

class SyncRunFolderClashTest : public ClashAndLinkRunFixture, public ::testing::WithParamInterface<Peer> {
protected:
    Peer peer() const override { return GetParam(); }
};

TEST_P(SyncRunFolderClashTest, AFileAgainstAFolderOfItsNameThatHoldsNoSyncedFileIsNamedAndNothingIsSent)
{
    writeLocal("Report", pattern(2 * 1024 * 1024, 'r')); // a file on the computer
    m_side->makeFolder("Report"); // an empty folder on the phone, as an app makes one
    m_side->write("Plan", "a file on the phone", past());
    writeLocal("Plan/.hidden", "the only thing in a folder on the computer");
    writeLocal("Notes", "a file on the computer");
    m_side->write("Notes/.keep", "the only thing in a folder on the phone", past());
    m_side->write("Empty", "a file on the phone", past());
    QDir().mkpath(localPath("Empty"));
    writeLocal("up.txt", "from the computer");
    m_side->write("down.txt", "from the phone", past());
    const QString device = deviceWord();
    const SyncStatus clash = SyncStatus::error("Empty is a folder on Computer and a file on " + device
        + "; Notes is a file on Computer and a folder on " + device + "; Plan is a folder on Computer and a "
        + "file on " + device + "; Report is a file on Computer and a folder on " + device + ": not synced");

    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        sync();
        EXPECT_EQ(current().status, clash) << current().status.label().toStdString();
        EXPECT_EQ(m_uploads, run == 1 ? 1 : 0); // up.txt alone
        EXPECT_EQ(m_downloads, run == 1 ? 1 : 0); // down.txt alone
        EXPECT_EQ(m_side->temporaryFiles(), QStringList());
        EXPECT_EQ(m_side->read("up.txt"), "from the computer");
        EXPECT_EQ(readLocal("down.txt"), "from the phone");
        EXPECT_EQ(readLocal("Report"), pattern(2 * 1024 * 1024, 'r'));
        EXPECT_EQ(m_side->read("Plan"), "a file on the phone");
        EXPECT_EQ(QDir(localPath("Plan")).entryList(QDir::Files | QDir::Hidden), QStringList { ".hidden" });
        EXPECT_EQ(m_side->read("Empty"), "a file on the phone");
        EXPECT_TRUE(QFileInfo(localPath("Empty")).isDir());
        EXPECT_EQ(m_side->visibleFiles(), (QStringList { "Empty", "Plan", "down.txt", "up.txt" }));
        EXPECT_EQ(
            visibleFilesBelow(localFolder()), (QStringList { "Notes", "Report", "down.txt", "up.txt" }));
    }
}

TEST_P(SyncRunFolderClashTest, AFolderThatWasAFileForAWhileCostsNothingOnceItIsBack)
{
    // Larger than a content sample: a run without base entries would read them in full, or over MTP
    // send them again.
    writeLocal("Docs/a.txt", pattern(6000, 'a'));
    writeLocal("Docs/b.txt", pattern(6000, 'b'));
    sync();
    ASSERT_EQ(current().status, SyncStatus::completed()) << current().status.label().toStdString();
    ASSERT_EQ(m_uploads, 2);

    // The folder set aside on the computer and a file put in its place: a clash, left as it is.
    ASSERT_TRUE(QDir().rename(localPath("Docs"), m_local.filePath("Kept")));
    writeLocal("Docs", "a file for a while");
    sync();
    EXPECT_EQ(current().status,
        SyncStatus::error("Docs is a file on Computer and a folder on " + deviceWord() + ": not synced"))
        << current().status.label().toStdString();
    EXPECT_EQ(m_uploads + m_downloads, 0);

    ASSERT_TRUE(QFile::remove(localPath("Docs")));
    ASSERT_TRUE(QDir().rename(m_local.filePath("Kept"), localPath("Docs")));
    sync();
    EXPECT_EQ(current().status, SyncStatus::completed()) << current().status.label().toStdString();
    EXPECT_EQ(m_uploads, 0);
    EXPECT_EQ(m_downloads, 0) << "files read in full to compare them";
    EXPECT_EQ(m_asked, QList<DeletionCandidate>());
}

INSTANTIATE_TEST_SUITE_P(Peers, SyncRunFolderClashTest, peers, peerTestName);

// What holds a name on the side where it has become a folder.
enum class FolderHolds { aFile, onlyAHiddenFile, nothing };

class SyncRunDeletionClashTest : public ClashAndLinkRunFixture,
                                 public ::testing::WithParamInterface<std::tuple<Peer, FolderHolds>> {
protected:
    Peer peer() const override { return std::get<0>(GetParam()); }
};

TEST_P(SyncRunDeletionClashTest, TheDeletionQuestionLeavesOutAFileThatBecameAFolderOfItsName)
{
    writeLocal("x.txt", "x, synced");
    writeLocal("Docs", "Docs, synced");
    writeLocal("gone.txt", "deleted on the computer");
    sync();
    ASSERT_EQ(current().status, SyncStatus::completed());

    // x.txt a folder on the computer now, Docs a folder on the phone; gone.txt deleted on the computer.
    ASSERT_TRUE(QFile::remove(localPath("x.txt")));
    ASSERT_TRUE(QFile::remove(localPath("gone.txt")));
    m_side->remove("Docs");
    switch (std::get<1>(GetParam())) {
    case FolderHolds::aFile:
        writeLocal("x.txt/a.txt", "in a folder on the computer");
        m_side->write("Docs/a.txt", "in a folder on the phone", past());
        break;
    case FolderHolds::onlyAHiddenFile:
        writeLocal("x.txt/.hidden", "hidden");
        m_side->write("Docs/.hidden", "hidden", past());
        break;
    case FolderHolds::nothing:
        QDir().mkpath(localPath("x.txt"));
        m_side->makeFolder("Docs");
        break;
    }
    sync();

    ASSERT_EQ(m_asked.size(), 1);
    EXPECT_EQ(m_asked[0].relativePath, "gone.txt");
    EXPECT_FALSE(m_side->read("gone.txt"));
    EXPECT_EQ(m_side->read("x.txt"), "x, synced");
    EXPECT_EQ(readLocal("Docs"), "Docs, synced");
    EXPECT_EQ(current().status,
        SyncStatus::error("Docs is a file on Computer and a folder on " + deviceWord()
            + "; x.txt is a folder on Computer and a file on " + deviceWord() + ": not synced"))
        << current().status.label().toStdString();
}

std::string deletionCaseName(const ::testing::TestParamInfo<std::tuple<Peer, FolderHolds>>& info)
{
    static const char* const holds[] = { "HoldingAFile", "HoldingOnlyAHiddenFile", "Empty" };
    return peerName(std::get<0>(info.param)) + "_" + holds[int(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Peers, SyncRunDeletionClashTest,
    ::testing::Combine(
        peers, ::testing::Values(FolderHolds::aFile, FolderHolds::onlyAHiddenFile, FolderHolds::nothing)),
    deletionCaseName);

// When a file of the pair becomes a link to a file outside it.
enum class LinkMoment {
    beforeTheUploadOpensIt, // after planning, while an earlier action of the plan runs
    onceTheUploadBegan, // the upload has begun, before the device is asked anything
    whileTheDeviceTakesTheBytes, // the device holds the upload
};

class SyncRunLinkTest : public ClashAndLinkRunFixture,
                        public ::testing::WithParamInterface<std::tuple<Peer, LinkMoment>> {
protected:
    Peer peer() const override { return std::get<0>(GetParam()); }
};

TEST_P(SyncRunLinkTest, AFileReplacedByALinkDuringTheRunIsNeverFollowed)
{
    const QByteArray secret = "outside the pair: never to reach the phone";
    const QString outside = m_local.filePath("dotfiles/secret");
    QDir().mkpath(QFileInfo(outside).absolutePath());
    QFile file(outside);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(secret);
    file.close();
    m_side->write("a.txt", "downloaded first", past()); // the plan walks a.txt before b.txt
    writeLocal("b.txt", "b, the pair's own");
    const auto replaceByLink = [&] {
        ASSERT_TRUE(QFile::remove(localPath("b.txt")));
        ASSERT_TRUE(QFile::link(outside, localPath("b.txt")));
    };

    const LinkMoment moment = std::get<1>(GetParam());
    switch (moment) {
    case LinkMoment::beforeTheUploadOpensIt:
        afterDownload = [&](int) { replaceByLink(); };
        sync();
        break;
    case LinkMoment::onceTheUploadBegan:
        beforeUpload = [&](int) { replaceByLink(); };
        sync();
        break;
    case LinkMoment::whileTheDeviceTakesTheBytes:
        syncWithUploadHeld(replaceByLink);
        break;
    }

    EXPECT_NE(current().status.kind(), SyncStatus::Kind::syncing);
    // Left to the next run when the link came first; else the file that the scan saw.
    EXPECT_EQ(m_side->read("b.txt"),
        moment == LinkMoment::beforeTheUploadOpensIt ? std::nullopt
                                                     : std::optional<QByteArray>("b, the pair's own"));
    for (const QString& name : m_side->visibleFiles())
        EXPECT_NE(m_side->read(name), secret) << name.toStdString();
    EXPECT_EQ(m_side->temporaryFiles(), QStringList());
    EXPECT_EQ(readLocal("a.txt"), "downloaded first");
    EXPECT_EQ(readFile(outside), secret);
    EXPECT_TRUE(QFileInfo(localPath("b.txt")).isSymLink());
}

std::string linkCaseName(const ::testing::TestParamInfo<std::tuple<Peer, LinkMoment>>& info)
{
    static const char* const moments[]
        = { "BeforeTheUploadOpensIt", "OnceTheUploadBegan", "WhileTheDeviceTakesTheBytes" };
    return peerName(std::get<0>(info.param)) + "_" + moments[int(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Peers, SyncRunLinkTest,
    ::testing::Combine(peers,
        ::testing::Values(LinkMoment::beforeTheUploadOpensIt, LinkMoment::onceTheUploadBegan,
            LinkMoment::whileTheDeviceTakesTheBytes)),
    linkCaseName);

} // namespace
