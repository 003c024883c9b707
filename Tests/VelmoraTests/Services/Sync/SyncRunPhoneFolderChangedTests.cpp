// A sync pair over MTP whose folder on the phone, or a subfolder of it, the phone's own apps change
// between two runs: a gallery renames the album keeping its MTP handle and the camera makes a new folder
// of the old name, or the phone deletes the folder and makes it again (with a new handle). Each run works
// on the folder that the pair's path names now: the renamed album keeps every photo of the user's, the
// computer's new files go into the folder of their path, and no run ends in an error.

#include "SyncRunPairFixture.h"

using namespace SyncRunTesting;

namespace {

constexpr std::uint32_t storage = 0x00010001; // the phone's first storage

// What the phone does to the pair's folder /sdcard/Pair after the first run.
enum class Change {
    renamedKeepingItsHandle, // to "Pair 2026", an album to which the user then adds a photo
    deleted,
};

const char* nameOf(Change change)
{
    return change == Change::renamedKeepingItsHandle ? "RenamedKeepingItsHandle" : "Deleted";
}

void PrintTo(Change change, std::ostream* out)
{
    *out << nameOf(change);
}

class SyncRunOnAPhoneThatChangesFolders : public SyncRunPairFixture {
protected:
    void SetUp() override { makeSide<MTPSide>(phone, dependencies(), privateFolder()); }

    // The files below the phone's folder at `path` (from the storage's top), "<relative path>=<bytes>",
    // hidden ones left out, sorted.
    QStringList phoneFilesIn(const std::string& path) const
    {
        QStringList files;
        const std::function<void(std::uint32_t, const QString&)> walk
            = [&](std::uint32_t folder, const QString& prefix) {
                  for (const std::uint32_t child : phone.children(storage, folder)) {
                      const SimulatedMTPResponder::Object object = *phone.object(child);
                      const QString name = QString::fromStdString(object.name);
                      if (object.isFolder())
                          walk(child, prefix + name + "/");
                      else if (!name.startsWith('.'))
                          files.append(prefix + name + "="
                              + QByteArray(reinterpret_cast<const char*>(object.content.data()),
                                  qsizetype(object.content.size())));
                  }
              };
        if (const std::optional<std::uint32_t> folder = phone.find(storage, path))
            walk(*folder, QString());
        files.sort();
        return files;
    }

    void addPhoneFile(std::uint32_t folder, const std::string& name, const QByteArray& content)
    {
        phone.addFile(storage, folder, name, std::vector<std::uint8_t>(content.begin(), content.end()),
            std::chrono::system_clock::time_point(std::chrono::seconds(past().toSecsSinceEpoch())));
    }
};

class SyncRunPairFolderChangedTest : public SyncRunOnAPhoneThatChangesFolders,
                                     public ::testing::WithParamInterface<Change> { };

// A "Move to Computer" pair: the second run moves what the new Pair holds, and nothing of the album.
TEST_P(SyncRunPairFolderChangedTest, TheRunMovesWhatThePairsFolderHoldsNow)
{
    configure([](SyncPair& pair) {
        pair.syncMode = SyncMode::toMac;
        pair.moveFilesEnabled = true;
    });
    side().write("first.jpg", "moved by the first run", past());
    sync();
    expectCompleted();
    ASSERT_EQ(localFiles(), QStringList { "first.jpg" });

    const std::uint32_t pairFolder = *phone.find(storage, "Pair");
    if (GetParam() == Change::renamedKeepingItsHandle) {
        phone.renameObject(pairFolder, "Pair 2026");
        addPhoneFile(pairFolder, "album.jpg", "the user's album photo");
    } else {
        phone.removeObject(pairFolder);
    }
    addPhoneFile(phone.addFolder(storage, SimulatedMTPResponder::rootHandle, "Pair"), "new.jpg",
        "new in the pair's folder");
    sync();

    expectCompleted();
    EXPECT_EQ(localFiles(), QStringList({ "first.jpg", "new.jpg" }));
    EXPECT_EQ(readLocal("new.jpg"), "new in the pair's folder");
    EXPECT_EQ(phoneFilesIn("Pair"), QStringList());
    if (GetParam() == Change::renamedKeepingItsHandle)
        EXPECT_EQ(phoneFilesIn("Pair 2026"), QStringList { "album.jpg=the user's album photo" });
}

INSTANTIATE_TEST_SUITE_P(Changes, SyncRunPairFolderChangedTest,
    ::testing::Values(Change::renamedKeepingItsHandle, Change::deleted),
    [](const ::testing::TestParamInfo<Change>& info) { return std::string(nameOf(info.param)); });

using SyncRunSubfolderRenamedTest = SyncRunOnAPhoneThatChangesFolders;

// A two-way pair: the phone's gallery renames the subfolder Trip to "Trip 2026" keeping its handle, while
// the user puts a new photo in Trip on the computer. The run makes a new Trip for the photo, which goes
// into it; the renamed album comes to the computer under its new name, and the only deletion asked about
// is that of the album's photo under its old path, which the phone no longer holds.
TEST_F(SyncRunSubfolderRenamedTest, TheComputersNewFileGoesIntoTheFolderOfItsPath)
{
    side().write("Trip/t.jpg", "the phone's trip photo", past());
    sync();
    expectCompleted();
    ASSERT_EQ(localFiles(), QStringList { "Trip/t.jpg" });

    phone.renameObject(*phone.find(storage, "Pair/Trip"), "Trip 2026");
    writeLocal("Trip/new.jpg", "the computer's new photo");
    sync();
    expectCompleted();
    sync();

    expectCompleted();
    EXPECT_EQ(phoneFilesIn("Pair"),
        QStringList({ "Trip 2026/t.jpg=the phone's trip photo", "Trip/new.jpg=the computer's new photo" }));
    EXPECT_EQ(localFiles(), QStringList({ "Trip 2026/t.jpg", "Trip/new.jpg" }));
    EXPECT_EQ(readLocal("Trip/new.jpg"), "the computer's new photo");
    QStringList askedPaths;
    for (const DeletionCandidate& candidate : asked())
        askedPaths.append(rawValue(candidate.targetLocation) + ":" + candidate.relativePath);
    EXPECT_EQ(askedPaths, QStringList { "Mac:Trip/t.jpg" });
}

} // namespace
