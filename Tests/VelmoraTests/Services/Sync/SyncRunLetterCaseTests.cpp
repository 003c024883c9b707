// Runs of one pair where two paths differ in letter case only (Photo.jpg and photo.jpg): an Android
// phone's shared storage holds one item under both, so the run names them as a clash and leaves them
// as they are, over the fake adb tool and the simulated MTP phone (whose storage, like a phone's, finds
// a name in any case); an iPhone's app container tells them apart and holds both. Paths that only some
// phone storages take for one (Straße.pdf and Strasse.pdf) are a clash too; paths that none does
// (kısa.txt and kisa.txt) are two.

#include "SyncRunFixture.h"

#include <QDir>

using namespace SyncRunTesting;

namespace {

// Each test gets a new manager over one simulated side chosen by the Peer parameter; the side's
// backend is wrapped so every upload and download of a run is counted.
class SyncRunLetterCaseTest : public SyncRunFixture, public ::testing::WithParamInterface<Peer> {
protected:
    void SetUp() override
    {
        // Stops SetUp before a side is made if the local folder could not be created.
        ASSERT_TRUE(m_local.isValid());
        // Must come before the lines below, which all reach the side through m_side.
        makeSide(GetParam());
        m_handle = m_settings.open();
        m_manager = std::make_unique<SyncManager>(*m_handle);
        m_manager->setRunDependencies(SyncManager::RunDependencies {
            [this](const DeviceInfo&, const SyncPair&) -> std::shared_ptr<SyncDeviceBackend> {
                // A new wrapped backend is made for every run, so the counters see each transfer
                // of that run; sync() zeroes them first.
                auto backend = std::make_shared<ObservedBackend>(
                    m_side->openBackend(), [this](int) { ++m_uploads; }, false, false);
                backend->afterDownload = [this](int) { ++m_downloads; };
                return backend;
            },
            privateFolder(), "Studio" });
        // A single pair, so current() can always take the first entry.
        const SyncPair pair = pairOver(*m_side, localFolder(), "Phone");
        m_manager->setSyncPairs({ pair });
    }

    // QList::value(0) returns a default SyncPair rather than failing if the manager holds no
    // pairs.
    SyncPair current() const { return m_manager->syncPairs().value(0); }

    void sync()
    {
        // Zeroed so that each check of the counters covers only the run just made.
        m_uploads = m_downloads = 0;
        waitFor(m_manager->syncPair(
            current(), [this] { return QList<DeviceInfo> { m_side->device() }; },
            [this](const QList<DeletionCandidate>& candidates, DeletionConfirmation confirmation) {
                // Every candidate is kept and confirmed. A test that expects m_asked to be empty
                // therefore proves that no deletion was offered. m_asked is never cleared, so it
                // covers every run of the test.
                m_asked.append(candidates);
                confirmation.answer(true);
            }));
    }

    // The fake adb tool and the simulated MTP phone both count as Android.
    bool isAndroid() const { return GetParam() != Peer::iOS; }

    TemporarySettings m_settings;
    std::unique_ptr<QSettings> m_handle;
    // Declared after m_handle, so it is destroyed first and never outlives the settings it was
    // built on.
    std::unique_ptr<SyncManager> m_manager;
    int m_uploads = 0;
    int m_downloads = 0;
    QList<DeletionCandidate> m_asked;
};

TEST_P(SyncRunLetterCaseTest, NamesThatDifferInCaseOnlyAreAClashOnAnAndroidPhone)
{
    writeLocal("Photo.jpg", "from the computer");
    m_side->write("photo.jpg", "from the phone", past());
    writeLocal("Notes.txt", "one");
    writeLocal("notes.txt", "two");
    writeLocal("Docs/a.txt", "a on the computer");
    m_side->write("docs/b.txt", "b on the phone", past());
    writeLocal("up.txt", "up");
    m_side->write("down.txt", "down", past());

    // The second run must find nothing to copy, which shows the clash is named again rather than
    // half resolved.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        sync();
        if (!isAndroid()) {
            // Two names in the app container: every file goes both ways.
            EXPECT_EQ(current().status, SyncStatus::completed()) << current().status.label().toStdString();
            // Five uploads on the first run: Photo.jpg, Notes.txt, notes.txt, Docs/a.txt and
            // up.txt. Three downloads: photo.jpg, docs/b.txt and down.txt.
            EXPECT_EQ(m_uploads, run == 1 ? 5 : 0);
            EXPECT_EQ(m_downloads, run == 1 ? 3 : 0);
            continue;
        }
        // The folders Docs and docs clash as a whole, so a.txt and b.txt each stay only on the
        // side that held them.
        EXPECT_EQ(current().status,
            SyncStatus::error("Docs (Computer) and docs (Android) differ only in letter case; "
                              "Notes.txt (Computer) and notes.txt (Computer) differ only in letter case; "
                              "Photo.jpg (Computer) and photo.jpg (Android) differ only in letter case: "
                              "not synced"))
            << current().status.label().toStdString();
        EXPECT_EQ(m_uploads, run == 1 ? 1 : 0); // up.txt alone
        EXPECT_EQ(m_downloads, run == 1 ? 1 : 0); // down.txt alone
        // A run that stops at a clash must still leave no temporary upload behind on the phone.
        EXPECT_EQ(m_side->temporaryFiles(), QStringList());
        EXPECT_EQ(m_side->visibleFiles(), (QStringList { "docs/b.txt", "down.txt", "photo.jpg", "up.txt" }));
        EXPECT_EQ(m_side->read("photo.jpg"), "from the phone");
        EXPECT_EQ(localFiles(),
            (QStringList { "Docs/a.txt", "Notes.txt", "Photo.jpg", "down.txt", "notes.txt", "up.txt" }));
        EXPECT_EQ(readLocal("Photo.jpg"), "from the computer");
    }
}

TEST_P(SyncRunLetterCaseTest, AChangeOfCaseOnTheComputerIsNamedAndNothingIsDeleted)
{
    if (!isAndroid())
        GTEST_SKIP() << "an iPhone holds both names";
    writeLocal("photo.jpg", "the photo");
    sync();
    ASSERT_EQ(current().status, SyncStatus::completed()) << current().status.label().toStdString();
    ASSERT_EQ(m_side->read("photo.jpg"), "the photo");

    // Only the computer's name changes. The phone keeps photo.jpg, which the first run recorded as
    // synced.
    ASSERT_TRUE(QFile::rename(localPath("photo.jpg"), localPath("Photo.jpg")));
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        sync();
        EXPECT_EQ(current().status,
            SyncStatus::error(
                "Photo.jpg (Computer) and photo.jpg (Android) differ only in letter case: not synced"))
            << current().status.label().toStdString();
        // The rename must not be read as photo.jpg deleted plus Photo.jpg new. That reading would
        // offer the phone's copy for deletion.
        EXPECT_EQ(m_asked, QList<DeletionCandidate>());
        EXPECT_EQ(m_uploads + m_downloads, 0);
        EXPECT_EQ(m_side->visibleFiles(), QStringList { "photo.jpg" });
        EXPECT_EQ(m_side->read("photo.jpg"), "the photo");
        EXPECT_EQ(localFiles(), QStringList { "Photo.jpg" });
    }
}

TEST_P(SyncRunLetterCaseTest, NamesSomeStoragesFoldAreAClashAndNamesNoneFoldsAreTwo)
{
    writeLocal("k\u0131sa.txt", "from the computer");
    m_side->write("kisa.txt", "from the phone", past());
    writeLocal("Stra\u00DFe.pdf", "from the computer");
    m_side->write("Strasse.pdf", "from the phone", past());

    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        sync();
        // On Android only the dotless-i name goes up and only kisa.txt comes down, because both
        // Straße.pdf and Strasse.pdf are held back. An iPhone exchanges all four files.
        EXPECT_EQ(m_uploads, run == 1 ? (isAndroid() ? 1 : 2) : 0);
        EXPECT_EQ(m_downloads, run == 1 ? (isAndroid() ? 1 : 2) : 0);
        if (!isAndroid()) {
            EXPECT_EQ(current().status, SyncStatus::completed()) << current().status.label().toStdString();
            continue;
        }
        EXPECT_EQ(current().status,
            SyncStatus::error(
                "Strasse.pdf (Android) and Stra\u00DFe.pdf (Computer) may be one name on the phone: "
                "not synced"))
            << current().status.label().toStdString();
        // Dotless i and plain i are kept apart, so the phone holds both kisa files.
        EXPECT_EQ(m_side->visibleFiles(), (QStringList { "Strasse.pdf", "kisa.txt", "k\u0131sa.txt" }));
        EXPECT_EQ(m_side->read("k\u0131sa.txt"), "from the computer");
        EXPECT_EQ(m_side->read("kisa.txt"), "from the phone");
        EXPECT_EQ(m_side->read("Strasse.pdf"), "from the phone");
        EXPECT_EQ(localFiles(), (QStringList { "Stra\u00DFe.pdf", "kisa.txt", "k\u0131sa.txt" }));
        EXPECT_EQ(readLocal("kisa.txt"), "from the phone");
        EXPECT_EQ(readLocal("Stra\u00DFe.pdf"), "from the computer");
    }
}

TEST_P(SyncRunLetterCaseTest, AFolderRenamedInCaseOnlyCostsNothingOnceTheClashIsResolved)
{
    if (!isAndroid())
        GTEST_SKIP() << "an iPhone holds both names";
    // Larger than a content sample: an adb run without base entries would read each one in full. One
    // picture is edited on the way, one stays as it arrived.
    constexpr int pictures = 2;
    const auto picture = [](int index) { return QStringLiteral("pic%1.jpg").arg(index); };
    for (int index = 0; index < pictures; ++index)
        writeLocal("Camera/" + picture(index), pattern(6000, char('a' + index)));
    sync();
    ASSERT_EQ(current().status, SyncStatus::completed()) << current().status.label().toStdString();
    ASSERT_EQ(m_uploads, pictures);
    // The first picture's date on the phone after the upload. Later checks compare against it to
    // show the file was never written again.
    const QDateTime arrived = m_side->modified("Camera/" + picture(0));
    const auto expectUnchanged = [&] {
        EXPECT_EQ(current().status, SyncStatus::completed()) << current().status.label().toStdString();
        EXPECT_EQ(m_uploads, 0);
        EXPECT_EQ(m_downloads, 0) << "files read in full to compare them";
        EXPECT_EQ(m_asked, QList<DeletionCandidate>());
        // Taking the first visible file avoids naming the folder, whose letter case changes during
        // the test.
        EXPECT_EQ(m_side->modified(m_side->visibleFiles().value(0)), arrived);
    };
    const auto renameOnTheComputer
        = [&](const QString& from, const QString& to) { ASSERT_TRUE(QDir(localFolder()).rename(from, to)); };
    const auto expectAClash = [&] {
        SCOPED_TRACE("renamed on the computer");
        sync();
        EXPECT_EQ(current().status,
            SyncStatus::error(
                "Camera (Android) and camera (Computer) differ only in letter case: not synced"))
            << current().status.label().toStdString();
        EXPECT_EQ(m_uploads + m_downloads, 0);
        EXPECT_EQ(m_asked, QList<DeletionCandidate>());
    };

    // Renamed back on the computer.
    renameOnTheComputer("Camera", "camera");
    // The phone still has Camera while the computer now has camera.
    expectAClash();
    renameOnTheComputer("camera", "Camera");
    {
        SCOPED_TRACE("renamed back");
        sync();
        // After renaming back, the run must still compare without reading any file in full and
        // must copy nothing.
        expectUnchanged();
    }

    // The phone's folder renamed to match; a picture edited meanwhile on the computer is all that goes.
    renameOnTheComputer("Camera", "camera");
    // Dated ten minutes later so the run sees it as an edit newer than the phone's copy.
    writeLocal("camera/" + picture(1), "edited on the computer", later(10));
    expectAClash();
    // Once the phone's folder matches, the clash is gone, and only the edited picture has to go
    // up.
    m_side->rename("Camera", "camera");
    {
        SCOPED_TRACE("the phone's folder renamed to match");
        sync();
        EXPECT_EQ(current().status, SyncStatus::completed()) << current().status.label().toStdString();
        EXPECT_EQ(m_uploads, 1);
        EXPECT_EQ(m_downloads, 0) << "files read in full to compare them";
        EXPECT_EQ(m_side->read("camera/" + picture(1)), "edited on the computer");
        // The untouched picture keeps its first date, so it was neither uploaded again nor
        // rewritten.
        EXPECT_EQ(m_side->modified("camera/" + picture(0)), arrived);
    }
    {
        SCOPED_TRACE("the next run");
        sync();
        expectUnchanged();
    }
}

// One instance of each test for every peer that allPeers() yields, named by peerTestName.
INSTANTIATE_TEST_SUITE_P(Peers, SyncRunLetterCaseTest, allPeers(), peerTestName);

} // namespace
