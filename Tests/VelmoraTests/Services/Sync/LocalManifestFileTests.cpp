/*
 * Tests LocalManifestFile, which keeps a pair's manifest as .velmora.sync at the root of the
 * computer-side folder. write stores the bytes of manifest.encode() by replacing the file rather
 * than writing into it. It reports a failure with one warning in the transfer category. read gives
 * nullopt silently for a missing file, and with one warning for content it cannot read, which it
 * leaves in place.
 */
#include "Fixtures/LogCapture.h"
#include "Fixtures/QtPrinters.h"
#include "Fixtures/SyncPrinting.h"
#include "Services/Sync/LocalManifestFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The logging category whose warnings the tests count.
const char* const category = "com.brantholm.velmora.transfer";

// Builds a host entry with the given number of files. Sizes start at 1000 and the seconds cycle
// through 0 to 59, so the files differ from one another.
SyncManifest manifestOf(const QString& macName, int files)
{
    SyncHostEntry entry;
    entry.macName = macName;
    entry.deviceUDID = QStringLiteral("R58M-BBBB");
    entry.remoteFolderPath = QStringLiteral("/sdcard/DCIM");
    entry.localFolderPath = QStringLiteral("/home/anna/DCIM");
    entry.lastSynced = QDateTime(QDate(2024, 6, 1), QTime(9, 15, 30), Qt::UTC);
    for (int index = 0; index < files; ++index) {
        entry.files.insert(QStringLiteral("Camera/IMG_%1.jpg").arg(index),
            SyncFileEntry { 1000 + index, QDateTime(QDate(2024, 5, 1), QTime(8, 0, index % 60), Qt::UTC) });
    }
    SyncManifest manifest;
    manifest.hosts.insert(QStringLiteral("0A1B2C3D-0000-4000-8000-000000000001"), entry);
    return manifest;
}

class LocalManifestFileTests : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    QString manifestPath() const { return m_folder.filePath(QStringLiteral(".velmora.sync")); }

    QByteArray fileBytes(const QString& path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void writeBytes(const QByteArray& bytes) const
    {
        QFile file(manifestPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QStringList entries() const
    {
        return QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir m_folder;
};

} // namespace

TEST_F(LocalManifestFileTests, writesTheEncodedBytesInTheFolderRootAndReadsThemBack)
{
    const LocalManifestFile file(m_folder.path());
    EXPECT_EQ(file.path(), manifestPath());
    const SyncManifest manifest = manifestOf(QStringLiteral("desk"), 3);

    ASSERT_TRUE(file.write(manifest));

    EXPECT_EQ(fileBytes(manifestPath()), manifest.encode());
    EXPECT_EQ(file.read(), manifest);
    // Only the manifest is left in the folder, with no temporary name beside it.
    EXPECT_EQ(entries(), QStringList { ".velmora.sync" });
}

TEST_F(LocalManifestFileTests, replacingKeepsNoTemporaryFileAndNeverWritesIntoTheOldFile)
{
    const LocalManifestFile file(m_folder.path());
    ASSERT_TRUE(file.write(manifestOf(QStringLiteral("desk"), 200)));
    const QByteArray first = fileBytes(manifestPath());
    // A second name for the old file: a write in place would change what it shows.
    const QString oldLink = m_folder.filePath(QStringLiteral("old-manifest"));
    // Makes a hard link, a second name for the same file.
    ASSERT_EQ(::link(QFile::encodeName(manifestPath()).constData(), QFile::encodeName(oldLink).constData()), 0);

    const SyncManifest second = manifestOf(QStringLiteral("desk"), 2);
    ASSERT_TRUE(file.write(second));

    // The link still shows the 200-file bytes, so the new manifest went into a new file that then
    // took over the name.
    EXPECT_EQ(fileBytes(oldLink), first);
    EXPECT_EQ(file.read(), second);
    EXPECT_EQ(entries(), (QStringList { ".velmora.sync", "old-manifest" }));
}

TEST_F(LocalManifestFileTests, aManifestThatCannotBeEncodedLeavesThePreviousFile)
{
    const LocalManifestFile file(m_folder.path());
    const SyncManifest previous = manifestOf(QStringLiteral("desk"), 1);
    ASSERT_TRUE(file.write(previous));
    SyncManifest broken = previous;
    // A null lastSynced makes encoding fail, and the write is expected to leave the earlier file
    // unchanged.
    broken.hosts.begin()->lastSynced = QDateTime();

    const LogCapture log;
    EXPECT_FALSE(file.write(broken));
    EXPECT_EQ(file.read(), previous);
    EXPECT_EQ(log.texts(category, QtWarningMsg).size(), 1);
}

TEST_F(LocalManifestFileTests, aFolderThatIsGoneFailsTheWrite)
{
    const LocalManifestFile file(m_folder.filePath(QStringLiteral("missing")));
    const LogCapture log;
    EXPECT_FALSE(file.write(manifestOf(QStringLiteral("desk"), 1)));
    EXPECT_EQ(log.texts(category, QtWarningMsg).size(), 1);
    // Neither the missing folder nor any file beside it gets created.
    EXPECT_EQ(entries(), QStringList {});
}

TEST_F(LocalManifestFileTests, aMissingFileIsNoManifestWithoutAMessage)
{
    const LogCapture log;
    EXPECT_EQ(LocalManifestFile(m_folder.path()).read(), std::nullopt);
    EXPECT_TRUE(log.messages().isEmpty());
}

TEST_F(LocalManifestFileTests, unreadableContentIsNoManifestAndIsLogged)
{
    // Empty bytes, cut-off JSON, a manifest without a version, and a single-host manifest with a
    // version: each is expected to give no manifest.
    const QByteArray contents[] = {
        "",
        "{\"hosts\":{},",
        R"({"hosts":{}})",
        R"({"hosts":{"H":{"deviceUDID":"D","files":{},"lastSynced":"2024-03-05T12:30:15.5Z","localFolderPath":"/l","macName":"m","remoteFolderPath":"/r"}},"version":1})",
    };
    for (const QByteArray& content : contents) {
        SCOPED_TRACE(content.toStdString());
        writeBytes(content);
        const LogCapture log;
        EXPECT_EQ(LocalManifestFile(m_folder.path()).read(), std::nullopt);
        // Exactly one warning per unreadable file.
        EXPECT_EQ(log.texts(category, QtWarningMsg).size(), 1);
        // The file stays for whoever wrote it.
        EXPECT_EQ(fileBytes(manifestPath()), content);
    }
}

TEST_F(LocalManifestFileTests, aFolderInPlaceOfTheFileIsNoManifest)
{
    // A folder with the manifest's name makes read give nullopt.
    ASSERT_TRUE(QDir(m_folder.path()).mkdir(QStringLiteral(".velmora.sync")));
    const LogCapture log;
    EXPECT_EQ(LocalManifestFile(m_folder.path()).read(), std::nullopt);
}
