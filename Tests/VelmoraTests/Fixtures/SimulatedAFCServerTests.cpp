// Checks of the simulated app container's own logic, through the real libimobiledevice.

#include "Fixtures/OffMainThread.h"
#include "Fixtures/SimulatedAppDevice.h"
#include "Services/iOS/AFCClient.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Listing "/../.." shows only the container's root entries, so climbing above the root stops at
// the root, and uploading to "/../../escape.txt" writes the file inside the container while the
// directory holding the container stays untouched.
TEST(SimulatedAFCServerTest, PathsAboveTheRootStayInsideTheContainer)
{
    SimulatedAppDevice device;
    device.container->writeFile(QStringLiteral("/inside.txt"), "in");
    const QTemporaryDir local;
    ASSERT_TRUE(local.isValid());
    QFile upload(local.filePath(QStringLiteral("escape.txt")));
    ASSERT_TRUE(upload.open(QIODevice::WriteOnly));
    upload.write("x");
    upload.close();

    std::shared_ptr<AFCClient> client = device.connect();
    const QList<FileItem> items
        = offMainThread([&] { return client->listContents(QStringLiteral("/../..")); });
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].name, QStringLiteral("inside.txt"));

    offMainThread([&] { client->uploadFile(upload.fileName(), QStringLiteral("/../../escape.txt")); });
    EXPECT_TRUE(device.container->exists(QStringLiteral("/escape.txt")));
    // The escape would land beside the container's root directory, so nothing may exist there.
    EXPECT_FALSE(QFileInfo::exists(
        QFileInfo(device.container->rootPath()).dir().filePath(QStringLiteral("escape.txt"))));
}

TEST(SimulatedAFCServerTest, CleansContainerPathsLikeTheDevice)
{
    SimulatedAFCServer container;
    EXPECT_EQ(container.localPath(QStringLiteral("/")), container.rootPath());
    // An empty path and "." both map to the root itself, with no trailing slash added.
    EXPECT_EQ(container.localPath(QString()), container.rootPath());
    EXPECT_EQ(container.localPath(QStringLiteral(".")), container.rootPath());
    EXPECT_EQ(container.localPath(QStringLiteral("//a//b/")), container.rootPath() + QStringLiteral("/a/b"));
    EXPECT_EQ(container.localPath(QStringLiteral("./Documents")),
        container.rootPath() + QStringLiteral("/Documents"));
    EXPECT_EQ(container.localPath(QStringLiteral("/../../etc/passwd")),
        container.rootPath() + QStringLiteral("/etc/passwd"));
    // "a/../../b" traced: "a" is entered, the first ".." removes it, the second ".." is dropped at
    // the root, which leaves "/b".
    EXPECT_EQ(container.localPath(QStringLiteral("a/../../b")), container.rootPath() + QStringLiteral("/b"));
}

TEST(SimulatedAFCServerTest, RecordsEachRequestWithItsPath)
{
    SimulatedAppDevice device;
    device.container->writeFile(QStringLiteral("/a.txt"), "abc");
    std::shared_ptr<AFCClient> client = device.connect();
    offMainThread([&] { client->readSampleBytes(QStringLiteral("/a.txt"), 2); });
    using Request = SimulatedAFCServer::Request;
    // A two-byte sample read is logged in order as open, read and close, each with the path. The
    // read's number matches the 2 bytes asked for.
    EXPECT_EQ(device.container->requests(),
        (QList<Request> { { QStringLiteral("FileOpen"), QStringLiteral("/a.txt"), 1, QString() },
            { QStringLiteral("FileRead"), QStringLiteral("/a.txt"), 2, QString() },
            { QStringLiteral("FileClose"), QStringLiteral("/a.txt"), 0, QString() } }));
    // Clearing the log lets a later check see only the requests that came after it.
    device.container->clearRequests();
    EXPECT_TRUE(device.container->requests().isEmpty());
}

} // namespace
