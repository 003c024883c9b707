// iPhone folder uploads of a folder that holds links: the links are passed over, the rest is sent.

#include "VelmoraTests/ViewModels/Transfers/TransferViewModelIOSFixture.h"

#include <functional>
#include <ostream>
#include <string>

namespace {

// One link scenario: name labels the generated test, target is where the link points, and
// makeTarget creates whatever should exist there.
struct FolderLinkCase {
    const char* name;
    QString target; // what the link leads to, below the local folder
    // Writes what lies outside the folder, through write(name, bytes).
    std::function<void(const std::function<void(const QString&, const QByteArray&)>& write)> makeTarget;
    // Lets gtest print the case by its name in failure messages.
    friend void PrintTo(const FolderLinkCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class TransferViewModelIOSFolderLinkTest : public TransferViewModelIOSFixture,
                                           public ::testing::WithParamInterface<FolderLinkCase> { };

TEST_P(TransferViewModelIOSFolderLinkTest, TheLinkIsPassedOverAndTheFilesAroundItArrive)
{
    // The two regular files hold 5 bytes each, the 10 bytes the progress check below expects.
    writeLocal("Trip/a.txt", "alpha");
    writeLocal("Trip/z.txt", "zulu!");
    // makeTarget writes through writeLocal, so its files land in the same temporary folder but
    // outside Trip.
    GetParam().makeTarget([this](const QString& name, const QByteArray& bytes) { writeLocal(name, bytes); });
    // The link's name sorts between a.txt and z.txt, so it sits in the middle of the folder's
    // walk.
    ASSERT_TRUE(QFile::link(localPath(GetParam().target), localPath("Trip/m-link")));

    const QUuid id = upload("Trip");
    ASSERT_TRUE(waitUntilEnded(id));

    EXPECT_EQ(jobOf(id).status, Status::completed);
    EXPECT_EQ(jobOf(id).error, std::nullopt);
    EXPECT_EQ(jobOf(id).progress,
        (TransferProgress { .totalFiles = 2, .completedFiles = 2, .totalBytes = 10, .completedBytes = 10 }));
    // Only the two regular files arrive: no entry is made for m-link and nothing reached through
    // it is copied, whether its target is a folder, a file or absent.
    EXPECT_EQ(containerEntries("/Documents/Trip"), QStringList({ "a.txt", "z.txt" }));
    EXPECT_EQ(device.container->readFile("/Documents/Trip/a.txt"), QByteArray("alpha"));
    EXPECT_EQ(device.container->readFile("/Documents/Trip/z.txt"), QByteArray("zulu!"));
    // The link's target did not land beside Trip in /Documents either.
    EXPECT_EQ(containerEntries("/Documents"), QStringList({ "Trip" }));
}

const FolderLinkCase folderLinkCases[] = {
    { "ToAFolder", "Elsewhere",
        [](const auto& write) {
            write("Elsewhere/far.txt", "far away");
            write("Elsewhere/deeper/farther.txt", "farther");
        } },
    { "ToAFile", "outside.txt", [](const auto& write) { write("outside.txt", "out"); } },
    { "Dangling", "nothing-here", [](const auto&) {} },
};

// The name generator turns each case's name into the test's suffix, such as ToAFile or Dangling.
INSTANTIATE_TEST_SUITE_P(Links, TransferViewModelIOSFolderLinkTest, ::testing::ValuesIn(folderLinkCases),
    [](const ::testing::TestParamInfo<FolderLinkCase>& info) { return std::string(info.param.name); });

} // namespace
