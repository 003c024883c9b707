/*
 * Tests SyncUploadSource: open returns an empty optional, and require throws VelmoraError, for a
 * link, a folder, a FIFO or nothing at the path. Once open, a source reads through its own
 * descriptor, so a name swapped for a link afterwards changes nothing it reads. Its entry equals
 * what LocalFolderScanner::entryAt reports for the same path.
 */
#include "Bridge/VelmoraError.h"
#include "Services/Sync/LocalFolderScanner.h"
#include "Services/Sync/SyncUploadSource.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class SyncUploadSourceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    QString path(const QString& name) const { return m_folder.filePath(name); }

    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QTemporaryDir m_folder;
};

TEST_F(SyncUploadSourceTest, OpensOnlyARegularFileAndNeverThroughALink)
{
    write("outside", "outside the pair");
    const struct {
        const char* name;
        std::function<void(const QString&)> arrange;
    } cases[] = {
        { "a link to a file", [this](const QString& at) { ASSERT_TRUE(QFile::link(path("outside"), at)); } },
        { "a link to nothing", [this](const QString& at) { ASSERT_TRUE(QFile::link(path("none"), at)); } },
        { "a folder", [](const QString& at) { ASSERT_TRUE(QDir().mkpath(at)); } },
        { "a FIFO",
            [](const QString& at) { ASSERT_EQ(::mkfifo(QFile::encodeName(at).constData(), 0600), 0); } },
        { "nothing", [](const QString&) {} },
    };
    int index = 0;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Each case gets a fresh name, case1, case2 and so on, so one case's leftovers cannot
        // affect the next.
        const QString at = path(QStringLiteral("case%1").arg(++index));
        row.arrange(at);
        EXPECT_FALSE(SyncUploadSource::open(at));
        EXPECT_THROW(SyncUploadSource::require(at), VelmoraError);
    }
}

TEST_F(SyncUploadSourceTest, ReadsTheFileItOpenedWhateverItsNameLeadsToLater)
{
    write("outside", "outside the pair");
    write("a.txt", "the pair's own");
    const std::optional<SyncFileEntry> scanned = LocalFolderScanner::entryAt(path("a.txt"));
    std::optional<SyncUploadSource> source = SyncUploadSource::open(path("a.txt"));
    ASSERT_TRUE(source);
    EXPECT_EQ(source->entry(), scanned);
    EXPECT_EQ(source->path(), path("a.txt"));

    // The name now leads, through a link, to a file outside the pair.
    ASSERT_TRUE(QFile::remove(path("a.txt")));
    ASSERT_TRUE(QFile::link(path("outside"), path("a.txt")));
    QByteArray bytes(64, '\0');
    // pread at offset 0 uses the descriptor opened before the swap, so it reads the original
    // file's bytes.
    const ssize_t read = ::pread(source->descriptor(), bytes.data(), size_t(bytes.size()), 0);
    ASSERT_GE(read, 0);
    bytes.truncate(read);
    EXPECT_EQ(bytes, "the pair's own");
}

} // namespace
