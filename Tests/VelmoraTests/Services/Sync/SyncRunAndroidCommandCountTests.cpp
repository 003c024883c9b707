// What a first sync run of many files in one folder costs an Android phone, downloading them all,
// uploading them all, and moving them all to the computer out of a subfolder of the pair's ("Move to
// Computer", which removes each from the phone and the folder once it is empty): its scans and content
// samples read the folder, and each file adds a bounded number of commands, whatever the folder holds.
// Its last-moment looks (before an upload, a replace or a deletion) and the finding of each file to
// download look at that file alone: over MTP a file's handle and the folder's handles, never each entry
// of the folder again; through the adb tool a few runs of the tool and no listing of the folder. The
// folder the moves empty is looked at once, when they are done.

#include "SyncRunPairFixture.h"

using namespace SyncRunTesting;

namespace {

// moveDown: to the computer, in "Move to Computer" mode, out of the subfolder Camera of the pair's.
enum class Direction { down, up, moveDown };

struct CountCase {
    const char* name;
    Peer peer;
    Direction direction;
    int files;
    // The most listings of a folder by the tool: those of the two scans (a folder that the tool lists
    // empty is listed once more), and of a folder the moves emptied.
    int toolListings = 4;
};

void PrintTo(const CountCase& row, std::ostream* out)
{
    *out << row.name;
}

// Over MTP a reading of the folder costs a command per entry, so a look per file that read the folder
// again would cost `files` more per file; the tool is a process per run, so its runs are fewer.
const CountCase countCases[] = {
    { "DownOverMTP", Peer::mtp, Direction::down, 120 },
    { "UpOverMTP", Peer::mtp, Direction::up, 120 },
    { "DownOverADB", Peer::adb, Direction::down, 30 },
    { "UpOverADB", Peer::adb, Direction::up, 30 },
    { "MoveToComputerOutOfASubfolderOverMTP", Peer::mtp, Direction::moveDown, 1000 },
    // The two scans list the pair's folder and Camera; Camera, emptied, is listed twice once more.
    { "MoveToComputerOutOfASubfolderOverADB", Peer::adb, Direction::moveDown, 100, 6 },
};

// Commands of the phone for each file besides the run's readings of the folder (its two scans, before
// and after the deletions it asks about, and the look for the manifest in a folder not read before),
// and tool runs for each file besides the listings of the two scans (a folder that the tool lists empty
// is listed once more).
constexpr int mtpCommandsPerFile = 40;
constexpr int readingsOfTheFolder = 3;
constexpr int toolRunsPerFile = 10;

class SyncRunAndroidCommandCountTest : public SyncRunPairFixture,
                                       public ::testing::WithParamInterface<CountCase> {
protected:
    void SetUp() override
    {
        if (GetParam().peer == Peer::mtp)
            m_mtp = &makeSide<MTPSide>(phone, dependencies(), privateFolder());
        else
            m_adb = &makeToolSide();
        const Direction direction = GetParam().direction;
        if (direction == Direction::moveDown) {
            configure([](SyncPair& pair) {
                pair.syncMode = SyncMode::toMac;
                pair.moveFilesEnabled = true;
            });
        }
        for (int index = 0; index < GetParam().files; ++index) {
            const QString name = QStringLiteral("IMG_%1.jpg").arg(index);
            const QByteArray content = "photo " + QByteArray::number(index);
            if (direction == Direction::down)
                side().write(name, content, past());
            else if (direction == Direction::moveDown)
                side().write("Camera/" + name, content, past());
            else
                writeLocal(name, content, past());
        }
    }

    static qsizetype listingsAmong(const QList<QStringList>& runs)
    {
        return std::count_if(runs.begin(), runs.end(), [](const QStringList& arguments) {
            return arguments.size() >= 2 && arguments[0] == "shell" && arguments[1].contains("ls -la ");
        });
    }

    MTPSide* m_mtp = nullptr;
    ADBSide* m_adb = nullptr;
};

TEST_P(SyncRunAndroidCommandCountTest, EachFileCostsABoundedNumberOfCommandsWhateverTheFolderHolds)
{
    const CountCase& row = GetParam();
    const std::size_t commandsBefore = phone.commands().size();
    if (m_adb)
        m_adb->fake().clearInvocations();
    sync();

    expectCompleted();
    EXPECT_EQ(localFiles().size(), row.files);
    if (row.direction == Direction::moveDown) {
        EXPECT_EQ(side().visibleFiles(), QStringList());
        EXPECT_FALSE(side().holdsFolder("Camera"));
        EXPECT_TRUE(QFileInfo(localPath("Camera/IMG_0.jpg")).isFile());
    } else {
        EXPECT_EQ(side().visibleFiles().size(), row.files);
    }
    if (m_mtp) {
        // A reading of the folder: a session, its storage and handles, and each entry.
        const std::size_t reading = std::size_t(row.files) + 8;
        const std::size_t commands = phone.commands().size() - commandsBefore;
        EXPECT_LE(commands, readingsOfTheFolder * reading + std::size_t(mtpCommandsPerFile * row.files))
            << commands << " commands for " << row.files << " files";
    } else {
        const QList<QStringList> runs = m_adb->fake().invocations();
        EXPECT_LE(listingsAmong(runs), row.toolListings);
        EXPECT_LE(runs.size(), toolRunsPerFile * row.files + 10) << runs.size() << " runs";
    }
}

INSTANTIATE_TEST_SUITE_P(Peers, SyncRunAndroidCommandCountTest, ::testing::ValuesIn(countCases),
    [](const ::testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

} // namespace
