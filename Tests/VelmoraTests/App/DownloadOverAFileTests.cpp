// A download from a phone onto a file of the user's, alone or inside a folder, over the simulated iPhone,
// the fake adb tool and the simulated MTP phone: the file the user kept to themselves (0640, 0600) stays
// so with the phone's contents, and a file under a new name has the mode the user's umask gives.

#include "Fixtures/FileModes.h"
#include "VelmoraTests/App/PeerDownloads.h"
#include "VelmoraTests/Services/Sync/SyncRunFixture.h"

#include <optional>

using namespace SyncRunTesting;

namespace {

class DownloadOverAFileTest : public SyncRunFixture, public ::testing::WithParamInterface<Peer> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_local.isValid());
        makeSide(GetParam());
        m_side->write("notes.txt", phoneNotes, past());
        m_side->write("Box/notes.txt", phoneNotes, past());
    }

    // The file's mode bits in octal ("640").
    QString modeOf(const QString& relativePath) const { return octalModeOf(localPath(relativePath)); }

    const QByteArray phoneNotes = "the phone's notes";
};

TEST_P(DownloadOverAFileTest, KeepsTheReplacedFilesPermissions)
{
    constexpr mode_t mask = 022;
    const ProcessUmask umask(mask);
    const struct {
        const char* name;
        QString item; // in the phone's folder, downloaded into the computer's folder
        QString file; // what the download replaces or makes
        std::optional<mode_t> replaced; // none: nothing has the file's name
    } cases[] = {
        { "a file over one of 0640", "notes.txt", "notes.txt", 0640 },
        { "a file over one of 0600", "notes.txt", "notes.txt", 0600 },
        { "a file under a new name", "notes.txt", "notes.txt", std::nullopt },
        { "a folder over a file of 0640", "Box", "Box/notes.txt", 0640 },
        { "a folder over a file of 0600", "Box", "Box/notes.txt", 0600 },
        { "a folder into a new name", "Box", "Box/notes.txt", std::nullopt },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(QDir(localFolder()).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(localFolder()));
        if (row.replaced) {
            writeLocal(row.file, "the computer's older and longer notes");
            ASSERT_EQ(::chmod(QFile::encodeName(localPath(row.file)).constData(), *row.replaced), 0);
        }
        const FileItem item = listedEntry(*m_side, row.item);
        offMainThread([&] { downloadEntry(*m_side, item, localPath(row.item)); });

        EXPECT_EQ(readLocal(row.file), phoneNotes);
        EXPECT_EQ(modeOf(row.file), QString::number(row.replaced.value_or(0666 & ~mask), 8));
    }
}

INSTANTIATE_TEST_SUITE_P(Peers, DownloadOverAFileTest, allPeers(), peerTestName);

} // namespace
