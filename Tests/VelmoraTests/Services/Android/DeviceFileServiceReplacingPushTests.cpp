// Uploads in Turbo Mode onto names the phone holds already. The tool's push removes a file at its target
// before it writes and removes its part when it ends early, as adbd does, and puts a file into a folder
// of the target's name: the phone's file must survive a push that stops, a folder must never take the
// file in, and a source written while it is pushed must leave nothing under its name.

#include "DeviceFileServiceTransferTestSupport.h"

#include "Fixtures/EventWait.h"
#include "Platform/HiddenTemporaryName.h"
#include "Platform/LocalFileVersion.h"
#include "Services/Android/ADBItemStat.h"

#include <QDateTime>

#include <future>

using namespace DeviceFileServiceTesting;
using namespace std::chrono_literals;

namespace {

class DeviceFileServiceReplacingPushTest : public TransferFixture {
protected:
    void SetUp() override
    {
        TransferFixture::SetUp();
        ASSERT_TRUE(fake.makeFolder("DCIM"));
    }

    // Everything in the phone folder (hidden files too) as "<name>" for folders and "<name>=<content>"
    // for files, below relativePath (a path below /sdcard).
    QStringList onPhone(const QString& relativePath) const
    {
        return treeOf(fake.storageFilePath(relativePath));
    }

    void emptyPhoneFolder(const QString& relativePath)
    {
        QDir(fake.storageFilePath(relativePath)).removeRecursively();
        ASSERT_TRUE(fake.makeFolder(relativePath));
    }

    // Runs the upload of localPath into /sdcard/DCIM on a thread of its own; a stop request cancels it.
    std::future<std::exception_ptr> startUpload(DeviceFileService& files, const QString& localPath)
    {
        return std::async(std::launch::async, [&files, localPath, this]() -> std::exception_ptr {
            try {
                files.uploadFile(localPath, "/sdcard/DCIM", turbo, {}, stop.get_token());
            } catch (...) {
                return std::current_exception();
            }
            return nullptr;
        });
    }

    // The phone paths that pushes wrote to, in order.
    QStringList pushTargets() const
    {
        QStringList targets;
        for (const QStringList& invocation : fake.invocations("push"))
            targets.append(invocation.value(2));
        return targets;
    }

    std::stop_source stop;
    const QByteArray content = pattern(200'000);
};

TEST_F(DeviceFileServiceReplacingPushTest, APushThatStopsKeepsThePhonesFileAndLeavesNoTemporary)
{
    enum class Ending { cancelled, brokenOff, stalled };
    const struct {
        const char* name;
        Ending ending;
        bool folder; // a folder upload that holds the file, else the file alone
    } cases[] = {
        { "cancelled", Ending::cancelled, false },
        { "cancelled, inside a folder upload", Ending::cancelled, true },
        { "broken off, MTP not reachable", Ending::brokenOff, false },
        { "broken off inside a folder upload, MTP not reachable", Ending::brokenOff, true },
        { "stopped moving, MTP not reachable", Ending::stalled, false },
    };
    phones.clear();
    const QString single = localFile("a.bin", content);
    localFile("Trip/a.bin", content);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        emptyPhoneFolder("DCIM");
        const QString phoneFile = row.folder ? "DCIM/Trip/a.bin" : "DCIM/a.bin";
        ASSERT_TRUE(fake.writeFile(phoneFile, "earlier"));
        stop = std::stop_source();
        clock = SteppingClock(row.ending == Ending::stalled ? 100s : 100ms);
        DeviceFileService files(transferDependencies());
        if (row.ending == Ending::cancelled)
            fake.holdNext("push", 70'000);
        else
            fake.setTransferInterruption(70'000, row.ending == Ending::stalled ? 30 : 0, 1);

        std::future<std::exception_ptr> upload
            = startUpload(files, row.folder ? local.filePath("Trip") : single);
        if (row.ending == Ending::cancelled) {
            ASSERT_TRUE(waitUntil([&] { return fake.isHolding(); }));
            // Part of the new file has gone, to a name of its own.
            EXPECT_TRUE(contentOf(fake.storageFilePath(phoneFile)) == "earlier");
            stop.request_stop();
        }
        const std::exception_ptr failure = upload.get();
        ASSERT_NE(failure, nullptr);
        if (row.ending == Ending::cancelled)
            EXPECT_TRUE(isCancellation(failure)) << descriptionOf(failure).toStdString();
        ASSERT_TRUE(fake.waitUntilPushesEnd());
        EXPECT_EQ(onPhone("DCIM"),
            row.folder ? QStringList({ "Trip/", "Trip/a.bin=earlier" }) : QStringList({ "a.bin=earlier" }));
        fake.release();
        fake.setTransferInterruption(std::nullopt);
    }
}

TEST_F(DeviceFileServiceReplacingPushTest, AWholePushTakesTheNameOfThePhonesFile)
{
    ASSERT_TRUE(fake.writeFile("DCIM/a.bin", "earlier"));
    const QString path = localFile("a.bin", content);
    EXPECT_EQ(failureOf([&] { service().uploadFile(path, "/sdcard/DCIM", turbo); }), nullptr);

    EXPECT_EQ(onPhone("DCIM"), QStringList({ "a.bin=" + QString::fromLatin1(content) }));
    const QStringList targets = pushTargets();
    ASSERT_EQ(targets.size(), 1);
    EXPECT_TRUE(targets[0].startsWith("/sdcard/DCIM/"));
    EXPECT_TRUE(HiddenTemporaryName::isOne(targets[0].section('/', -1))) << targets[0].toStdString();
    EXPECT_EQ(transportsMade, 0);
}

TEST_F(DeviceFileServiceReplacingPushTest, AFreeNameIsPushedToDirectly)
{
    const QString path = localFile("a.bin", content);
    EXPECT_EQ(failureOf([&] { service().uploadFile(path, "/sdcard/DCIM", turbo); }), nullptr);
    EXPECT_EQ(onPhone("DCIM"), QStringList({ "a.bin=" + QString::fromLatin1(content) }));
    EXPECT_EQ(pushTargets(), QStringList({ "/sdcard/DCIM/a.bin" }));
}

// A look that fails tells nothing: the name may be taken, so the push goes beside it.
TEST_F(DeviceFileServiceReplacingPushTest, ALookThatFailsGoesByWayOfATemporary)
{
    ASSERT_TRUE(fake.writeFile("DCIM/a.bin", "earlier"));
    fake.setResponse({ "shell", ADBItemStat::commandLine("/sdcard/DCIM/a.bin") },
        "stat: '/sdcard/DCIM/a.bin': I/O error\n", 1);
    fake.holdNext("push", 70'000);
    const QString path = localFile("a.bin", content);
    std::future<std::exception_ptr> upload = startUpload(service(), path);
    ASSERT_TRUE(waitUntil([&] { return fake.isHolding(); }));
    EXPECT_TRUE(contentOf(fake.storageFilePath("DCIM/a.bin")) == "earlier");
    fake.release();

    EXPECT_EQ(upload.get(), nullptr);
    EXPECT_EQ(onPhone("DCIM"), QStringList({ "a.bin=" + QString::fromLatin1(content) }));
}

TEST_F(DeviceFileServiceReplacingPushTest, AFileNeverGoesIntoAFolderOfItsName)
{
    localFile("Notes", "notes");
    localFile("Trip/a.jpg", "jpeg");
    const struct {
        const char* name;
        QString upload;
        QString phoneFolder; // the folder of the uploaded name, below /sdcard
        bool madeDuringThePush; // the folder takes the name of a file while the push runs
        bool link; // a link to a folder holds the name
    } cases[] = {
        { "a file onto a folder", "Notes", "DCIM/Notes", false, false },
        { "a file of a folder upload onto a folder", "Trip", "DCIM/Trip/a.jpg", false, false },
        { "a folder made while the push runs", "Notes", "DCIM/Notes", true, false },
        { "a link to a folder", "Notes", "DCIM/Notes", false, true },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        emptyPhoneFolder("DCIM");
        const QString inside = row.phoneFolder + "/kept.txt";
        if (row.link) {
            ASSERT_TRUE(fake.writeFile("Elsewhere/kept.txt", "kept"));
            ASSERT_TRUE(
                QFile::link(fake.storageFilePath("Elsewhere"), fake.storageFilePath(row.phoneFolder)));
        } else if (row.madeDuringThePush) {
            ASSERT_TRUE(fake.writeFile(row.phoneFolder, "earlier"));
            fake.holdNext("push", 2);
        } else {
            ASSERT_TRUE(fake.writeFile(inside, "kept"));
        }
        std::future<std::exception_ptr> upload = startUpload(service(), local.filePath(row.upload));
        if (row.madeDuringThePush) {
            ASSERT_TRUE(waitUntil([&] { return fake.isHolding(); }));
            ASSERT_TRUE(QFile::remove(fake.storageFilePath(row.phoneFolder)));
            ASSERT_TRUE(fake.writeFile(inside, "kept"));
            fake.release();
        }

        EXPECT_EQ(descriptionOf(upload.get()),
            "File I/O error: Cannot replace the folder /sdcard/" + row.phoneFolder + " with a file");
        ASSERT_TRUE(fake.waitUntilPushesEnd());
        const QString folder = row.link ? "Elsewhere" : row.phoneFolder;
        EXPECT_EQ(onPhone(folder), QStringList({ "kept.txt=kept" }));
        const QString parent = row.phoneFolder.section('/', 0, -2);
        QStringList names
            = QDir(fake.storageFilePath(parent))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        EXPECT_EQ(names, QStringList({ row.phoneFolder.section('/', -1) }));
        fake.release();
    }
    EXPECT_EQ(transportsMade, 0);
}

TEST_F(DeviceFileServiceReplacingPushTest, ASourceWrittenDuringThePushLeavesNothingUnderItsName)
{
    const struct {
        const char* name;
        bool earlierFile;
        bool grows; // else only its date changes
    } cases[] = {
        { "grows, onto a free name", false, true },
        { "grows, onto a file", true, true },
        { "saved again with the same size, onto a free name", false, false },
        { "saved again with the same size, onto a file", true, false },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        emptyPhoneFolder("DCIM");
        if (row.earlierFile) {
            ASSERT_TRUE(fake.writeFile("DCIM/a.bin", "earlier"));
        }
        const QString path = localFile("a.bin", content);
        fake.holdNext("push", 70'000);
        std::future<std::exception_ptr> upload = startUpload(service(), path);
        ASSERT_TRUE(waitUntil([&] { return fake.isHolding(); }));
        QFile source(path);
        if (row.grows) {
            ASSERT_TRUE(source.open(QIODevice::Append));
            ASSERT_EQ(source.write("more"), 4);
            source.close();
        } else {
            ASSERT_TRUE(source.open(QIODevice::ReadWrite));
            ASSERT_TRUE(source.setFileTime(
                QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC), QFileDevice::FileModificationTime));
            source.close();
        }
        fake.release();

        EXPECT_EQ(
            descriptionOf(upload.get()), "File I/O error: " + LocalFileVersion::changedWhileSentDetail(path));
        ASSERT_TRUE(fake.waitUntilPushesEnd());
        EXPECT_EQ(onPhone("DCIM"), row.earlierFile ? QStringList({ "a.bin=earlier" }) : QStringList());
    }
    EXPECT_EQ(transportsMade, 0);
}

// The sync sends a link to a file it holds open, under a fresh hidden name, and tells a save made
// meanwhile by itself: the upload leaves both to it, and no look costs a command per file.
TEST_F(DeviceFileServiceReplacingPushTest, AnUploadTheCallerChecksIsSentAsThePushReadItWithoutALook)
{
    const QString path = localFile("a.bin", content);
    fake.holdNext("push", 70'000);
    std::future<std::exception_ptr> upload = std::async(std::launch::async, [&]() -> std::exception_ptr {
        try {
            service().uploadFile(path, "/sdcard/DCIM", turbo, {}, {}, DeviceFileService::UploadChecks::none);
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    });
    ASSERT_TRUE(waitUntil([&] { return fake.isHolding(); }));
    QFile source(path);
    ASSERT_TRUE(source.open(QIODevice::Append));
    ASSERT_EQ(source.write("more"), 4);
    source.close();
    fake.release();

    EXPECT_EQ(upload.get(), nullptr);
    EXPECT_TRUE(contentOf(fake.storageFilePath("DCIM/a.bin")) == content + "more");
    for (const QStringList& invocation : fake.invocations("shell"))
        EXPECT_FALSE(invocation.value(1).startsWith("stat -c '%f")) << invocation.join(' ').toStdString();
    EXPECT_EQ(pushTargets(), QStringList({ "/sdcard/DCIM/a.bin" }));
}

// A folder of many new files costs one listing per folder, and no look per file.
TEST_F(DeviceFileServiceReplacingPushTest, AFolderUploadListsEachFolderOnceAndLooksAtNoFile)
{
    localFile("Trip/a.jpg", "a");
    localFile("Trip/b.jpg", "b");
    localFile("Trip/Day 2/c.jpg", "c");
    localFile("Trip/Day 2/d.jpg", "d");
    ASSERT_TRUE(fake.writeFile("DCIM/Trip/b.jpg", "earlier"));
    EXPECT_EQ(
        failureOf([&] { service().uploadFile(local.filePath("Trip"), "/sdcard/DCIM", turbo); }), nullptr);

    EXPECT_EQ(onPhone("DCIM/Trip"),
        QStringList({ "Day 2/", "Day 2/c.jpg=c", "Day 2/d.jpg=d", "a.jpg=a", "b.jpg=b" }));
    int listings = 0;
    for (const QStringList& invocation : fake.invocations("shell")) {
        EXPECT_FALSE(invocation.value(1).startsWith("stat -c '%f")) << invocation.join(' ').toStdString();
        listings += invocation.value(1).startsWith("TZ=UTC ls -la ") ? 1 : 0;
    }
    EXPECT_EQ(listings, 2);
    // Only the name that was taken went by way of a temporary.
    QStringList direct;
    for (const QString& target : pushTargets()) {
        if (!HiddenTemporaryName::isOne(target.section('/', -1)))
            direct.append(target);
    }
    direct.sort();
    EXPECT_EQ(direct,
        QStringList(
            { "/sdcard/DCIM/Trip/Day 2/c.jpg", "/sdcard/DCIM/Trip/Day 2/d.jpg", "/sdcard/DCIM/Trip/a.jpg" }));
    EXPECT_EQ(pushTargets().size(), 4);
}

} // namespace
