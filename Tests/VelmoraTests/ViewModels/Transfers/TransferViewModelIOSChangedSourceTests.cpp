// iPhone uploads of a local file that is written while it is sent: the row fails and says so, and the
// phone keeps no copy of what was sent under the file's name.

#include "VelmoraTests/ViewModels/Transfers/TransferViewModelIOSFixture.h"

#include "Bridge/VelmoraError.h"
#include "Platform/LocalFileVersion.h"

#include <QDateTime>

#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace {

constexpr qint64 chunk = AFCClient::chunkSize;

QByteArray pattern(qint64 size, char first = 'a')
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 index = 0; index < size; ++index)
        bytes[index] = char(first + index % 23);
    return bytes;
}

void append(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// New bytes of the same length and a modification time a day later: the size alone tells nothing.
void rewriteWithANewDate(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QDateTime modified = file.fileTime(QFileDevice::FileModificationTime);
    ASSERT_EQ(file.write(pattern(file.size(), 'A')), file.size());
    ASSERT_TRUE(file.flush());
    ASSERT_TRUE(file.setFileTime(modified.addDays(1), QFileDevice::FileModificationTime));
}

// A file's content as a failure shows it: a copy of megabytes by its size alone.
QByteArray shown(const std::optional<QByteArray>& content)
{
    if (!content)
        return "<nothing>";
    return content->size() <= 64 ? *content : "<" + QByteArray::number(content->size()) + " bytes>";
}

struct ChangedSourceCase {
    const char* name;
    QString uploaded; // what the row sends, below the local folder
    QString source; // the file that changes, below the local folder
    qint64 startSize;
    std::function<void(const QString& path)> change; // made while the first chunk is being written
    QString heldFolder; // the container folder the source's temporary is written into
    std::optional<QByteArray> earlier; // what the phone holds under the source's name beforehand
    friend void PrintTo(const ChangedSourceCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class TransferViewModelIOSChangedSourceTest : public TransferViewModelIOSFixture,
                                              public ::testing::WithParamInterface<ChangedSourceCase> { };

TEST_P(TransferViewModelIOSChangedSourceTest, TheRowFailsAndThePhoneKeepsNoCopy)
{
    const ChangedSourceCase& row = GetParam();
    const QString source = writeLocal(row.source, pattern(row.startSize));
    const QString remoteSource = "/Documents/" + row.source;
    if (row.earlier)
        device.container->writeFile(remoteSource, *row.earlier);
    // The client has read the first chunk and sends it; the file changes before it reads on.
    device.container->holdNext("FileWrite", row.heldFolder);
    const QUuid id = upload(row.uploaded);
    ASSERT_TRUE(device.container->waitForHeldRead());
    row.change(source);
    device.container->releaseRead();
    ASSERT_TRUE(waitUntilEnded(id));

    EXPECT_EQ(jobOf(id).status, Status::failed);
    EXPECT_EQ(jobOf(id).error,
        VelmoraError::fileIOError(LocalFileVersion::changedWhileSentDetail(source)).description());
    EXPECT_EQ(shown(device.container->readFile(remoteSource)), shown(row.earlier));
    // Nor is the temporary file left behind.
    const QString folder = QFileInfo(remoteSource).path();
    EXPECT_EQ(containerEntries(folder),
        row.earlier ? QStringList { QFileInfo(remoteSource).fileName() } : QStringList());
}

const ChangedSourceCase changedSourceCases[] = {
    // Two whole chunks: what was read reaches the size of the start, and the loop reads no further.
    { "GrowsFromTwoWholeChunks", "grow.bin", "grow.bin", 2 * chunk,
        [](const QString& path) { append(path, pattern(chunk / 2)); }, "/Documents/", "the earlier version" },
    { "GrowsFromTwoChunksAndAHalf", "grow.bin", "grow.bin", 2 * chunk + chunk / 2,
        [](const QString& path) { append(path, pattern(chunk / 2)); }, "/Documents/", std::nullopt },
    { "RewrittenAtTheSameSize", "same.bin", "same.bin", 2 * chunk + chunk / 2, rewriteWithANewDate,
        "/Documents/", "the earlier version" },
    { "AFileOfAFolderUploadGrows", "Trip", "Trip/grow.bin", 2 * chunk,
        [](const QString& path) { append(path, pattern(chunk / 2)); }, "/Documents/Trip/", std::nullopt },
};

INSTANTIATE_TEST_SUITE_P(Changes, TransferViewModelIOSChangedSourceTest,
    ::testing::ValuesIn(changedSourceCases),
    [](const ::testing::TestParamInfo<ChangedSourceCase>& info) { return std::string(info.param.name); });

} // namespace
