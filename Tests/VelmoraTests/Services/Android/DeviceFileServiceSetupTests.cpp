/*
 * Checks the service's setup without a phone: how normalizePath maps a phone path to one below the
 * shared storage, how a service built from the fixture's dependencies makes its staging folder
 * under the private root and when it refuses one, where the shared instance puts that folder, and
 * what the real transport factory returns. Each staging test builds its own service, so the folder
 * checks run in its constructor, and an empty stagingDirectory() means the folder was refused.
 */
#include "DeviceFileServiceTestSupport.h"

#include <OstraMTP/USBMTPTransport.h>

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

using namespace DeviceFileServiceTesting;

namespace {

// Uses lstat so a link reports its own mode, not its target's; 0 means the path could not be read,
// and the mask keeps only permission bits, so a folder with st_mode 040700 gives 0700.
mode_t modeOf(const QString& path)
{
    struct stat info { };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 0777;
}

TEST(DeviceFileServicePaths, NormalizePath)
{
    const struct {
        QString path;
        QString normalized;
    } cases[] = {
        { "", "/" },
        { "/", "/" },
        { "/sdcard", "/" },
        { "  /sdcard/  ", "/  " },
        { "\n/storage/emulated/0\t", "/storage/emulated/0\t" },
        { "\n /storage/emulated/0", "/" },
        { "/sdcard/notes.txt ", "/notes.txt " },
        { "/sdcard/ lead.txt", "/ lead.txt" },
        { "/storage/emulated/0", "/" },
        { "/sdcard/DCIM/Camera", "/DCIM/Camera" },
        { "/storage/emulated/0/Download", "/Download" },
        { "/sdcard/DCIM/", "/DCIM/" },
        { "/sdcard//DCIM", "//DCIM" },
        { "/storage/sdcard/DCIM", "/storage/sdcard/DCIM" },
        { "/storage/DCIM/Camera", "/storage/DCIM/Camera" },
        { "DCIM", "/DCIM" },
        { "Music", "/Music" },
        { "/SDCARD/DCIM", "/SDCARD/DCIM" },
        { "/sdCard/DCIM", "/sdCard/DCIM" },
        { "/sdcardX/DCIM", "/sdcardX/DCIM" },
    };
    // Only leading whitespace is trimmed, and only an exact, case-sensitive /sdcard or
    // /storage/emulated/0 prefix followed by a slash or the end is cut: "  /sdcard/  " becomes "/
    // ", while "/sdcardX/DCIM" and "/storage/emulated/0\t" stay whole; a path without a leading
    // slash gets one.
    for (const auto& row : cases)
        EXPECT_EQ(DeviceFileService::normalizePath(row.path), row.normalized) << row.path.toStdString();
}

class DeviceFileServiceStagingTest : public ServiceFixture { };

TEST_F(DeviceFileServiceStagingTest, StagingFolderIsMadePrivateUnderThePrivateRoot)
{
    const DeviceFileService service(dependencies());
    const QString privateFolder = privateRoot.filePath("private");
    ASSERT_TRUE(service.stagingDirectory());
    EXPECT_EQ(*service.stagingDirectory(), privateFolder + "/VelmoraAndroidStaging");
    EXPECT_TRUE(QFileInfo(*service.stagingDirectory()).isDir());
    // The parent folder is tightened too, not only the staging folder inside it.
    EXPECT_EQ(modeOf(privateFolder), 0700u);
    EXPECT_EQ(modeOf(*service.stagingDirectory()), 0700u);
}

TEST_F(DeviceFileServiceStagingTest, ExistingFoldersOfTheUserAreKeptAndMadePrivate)
{
    const QString privateFolder = privateRoot.filePath("private");
    ASSERT_EQ(::mkdir(QFile::encodeName(privateFolder).constData(), 0755), 0);
    // chmod follows mkdir because the umask may have masked the mode mkdir was given, and the test
    // needs exactly 0755 before the service runs.
    ASSERT_EQ(::chmod(QFile::encodeName(privateFolder).constData(), 0755), 0);
    ASSERT_TRUE(QFile(privateFolder + "/keep.txt").open(QIODevice::WriteOnly));
    const DeviceFileService service(dependencies());
    ASSERT_TRUE(service.stagingDirectory());
    EXPECT_EQ(modeOf(privateFolder), 0700u);
    EXPECT_TRUE(QFileInfo::exists(privateFolder + "/keep.txt"));
}

TEST_F(DeviceFileServiceStagingTest, UntrustedPrivateRootIsRefused)
{
    const QString privateFolder = privateRoot.filePath("private");
    const QString elsewhere = privateRoot.filePath("elsewhere");
    ASSERT_EQ(::mkdir(QFile::encodeName(elsewhere).constData(), 0700), 0);
    ASSERT_TRUE(QFile::link(elsewhere, privateFolder));
    {
        MessageCapture capture;
        const DeviceFileService service(dependencies());
        EXPECT_FALSE(service.stagingDirectory()) << "a link in the folder's place is not followed";
        // The refusal is logged once under the service's logging category.
        EXPECT_EQ(capture.texts("com.brantholm.velmora.mtp").size(), 1);
    }
    EXPECT_FALSE(QFileInfo::exists(elsewhere + "/VelmoraAndroidStaging"));

    ASSERT_TRUE(QFile::remove(privateFolder));
    ASSERT_TRUE(QFile(privateFolder).open(QIODevice::WriteOnly));
    EXPECT_FALSE(DeviceFileService(dependencies()).stagingDirectory()) << "a file in the folder's place";
}

TEST_F(DeviceFileServiceStagingTest, FolderOfAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser can give a folder to another user";
    const QString privateFolder = privateRoot.filePath("private");
    ASSERT_EQ(::mkdir(QFile::encodeName(privateFolder).constData(), 0777), 0);
    // The folder is world-writable and owned by another uid, so its owner is the only thing that
    // can make the service refuse it.
    ASSERT_EQ(::chown(QFile::encodeName(privateFolder).constData(), 65534, 65534), 0);
    const DeviceFileService service(dependencies());
    EXPECT_FALSE(service.stagingDirectory());
    EXPECT_FALSE(QFileInfo::exists(privateFolder + "/VelmoraAndroidStaging"));
}

TEST(DeviceFileServiceShared, IsOneInstanceWithItsStagingFolderInThePerUserTemporaryFolder)
{
    DeviceFileService& shared = DeviceFileService::shared();
    EXPECT_EQ(&shared, &DeviceFileService::shared());
    ASSERT_TRUE(shared.stagingDirectory());
    // The shared instance takes as its private root a folder under the system temporary path named
    // after the real uid.
    EXPECT_EQ(*shared.stagingDirectory(),
        QDir::tempPath() + "/velmora-" + QString::number(::getuid()) + "/VelmoraAndroidStaging");
    EXPECT_EQ(modeOf(QDir::tempPath() + "/velmora-" + QString::number(::getuid())), 0700u);
}

} // namespace

namespace {

TEST(MTPTransportFactory, RealFactoryMakesAUSBTransportForTheDevicesIdentifiers)
{
    // The factory is given the fixture's Android device and must return the USB kind of transport,
    // carrying that device's identifiers.
    const std::shared_ptr<MTPTransportProtocol> transport = usbMTPTransportFactory()(androidDevice());
    const auto usb = std::dynamic_pointer_cast<USBMTPTransport>(transport);
    ASSERT_TRUE(usb);
    EXPECT_EQ(usb->vendorID(), 0x18D1u);
    EXPECT_EQ(usb->productID(), 0x4EE1u);
    EXPECT_FALSE(usb->isOpen()) << "nothing is opened before the client opens its session";
}

} // namespace
