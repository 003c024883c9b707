// A sync run that downloads a phone file over a computer file, over the simulated iPhone, the fake adb
// tool and the simulated MTP phone, in a two-way run after a change on the phone, in a run that only
// downloads and in Move to Computer, under the umasks 022 and 077: the file the user kept to themselves
// (0600, 0640) stays so with the phone's contents, a script (0755) stays executable, and a file the run
// makes new has the mode the user's umask gives. Each row runs on a pair of its own, so that no run
// syncs again what another row made.

#include "SyncRunPairFixture.h"

#include "Fixtures/FileModes.h"

#include <ostream>
#include <tuple>
#include <vector>

using namespace SyncRunTesting;

namespace {

struct RunKind {
    const char* name;
    const char* testName;
    SyncMode mode;
    bool moveFiles;
};

const RunKind runKinds[] = {
    { "two-way", "TwoWay", SyncMode::biDirectional, false },
    { "download-only", "DownloadOnly", SyncMode::toMac, false },
    { "move-to-computer", "MoveToComputer", SyncMode::toMac, true },
};

void PrintTo(const RunKind& run, std::ostream* out)
{
    *out << run.name;
}

using Case = std::tuple<Peer, RunKind, mode_t>;

class SyncRunReplacedPermissionsTest : public SyncRunPairFixture, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override { makeSideOver(std::get<Peer>(GetParam())); }
};

TEST_P(SyncRunReplacedPermissionsTest, AFileTheRunReplacesKeepsItsPermissions)
{
    const RunKind& run = std::get<RunKind>(GetParam());
    const mode_t mask = std::get<mode_t>(GetParam());
    // The computer's copies of the phone's files, as the user set them after the first run.
    const std::vector<std::pair<QString, mode_t>> kept { { "private.txt", 0600 }, { "shared.txt", 0640 },
        { "tool.sh", 0755 } };
    const QString folder = QStringLiteral("%1 %2").arg(run.name).arg(mask, 3, 8, QLatin1Char('0'));
    const ProcessUmask umask(mask);
    configure([&](SyncPair& pair) {
        pair.syncMode = run.mode;
        pair.moveFilesEnabled = run.moveFiles;
    });
    for (const auto& [name, mode] : kept)
        side().write(folder + "/" + name, "the first version of " + name.toUtf8(), past());
    sync();
    expectCompleted();
    for (const auto& [name, mode] : kept) {
        ASSERT_EQ(readLocal(folder + "/" + name), "the first version of " + name.toUtf8());
        ASSERT_EQ(::chmod(QFile::encodeName(localPath(folder + "/" + name)).constData(), mode), 0);
    }

    // The phone changes each file (or, after a move, has it anew) and gets a new one.
    for (const auto& [name, mode] : kept)
        side().write(folder + "/" + name, "the phone's longer second version of " + name.toUtf8(), past(10));
    side().write(folder + "/new.txt", "new on the phone", past(10));
    sync();
    expectCompleted();

    for (const auto& [name, mode] : kept) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(readLocal(folder + "/" + name), "the phone's longer second version of " + name.toUtf8());
        EXPECT_EQ(octalModeOf(localPath(folder + "/" + name)), QString::number(mode, 8));
    }
    EXPECT_EQ(readLocal(folder + "/new.txt"), "new on the phone");
    EXPECT_EQ(octalModeOf(localPath(folder + "/new.txt")), QString::number(0666 & ~mask, 8));
    EXPECT_EQ(hiddenEntriesBelow(localPath(folder)), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Peers, SyncRunReplacedPermissionsTest,
    ::testing::Combine(
        allPeers(), ::testing::ValuesIn(runKinds), ::testing::Values(mode_t(022), mode_t(077))),
    [](const ::testing::TestParamInfo<Case>& info) {
        return peerName(std::get<Peer>(info.param)) + "_" + std::get<RunKind>(info.param).testName + "_Umask"
            + QString::number(std::get<mode_t>(info.param), 8).rightJustified(3, '0').toStdString();
    });

} // namespace
