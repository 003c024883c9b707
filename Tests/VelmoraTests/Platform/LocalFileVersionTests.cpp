/*
 * Checks that LocalFileVersion, read from a path or from an open descriptor, tells versions apart
 * by size and by modification time to the nanosecond. It describes a link itself rather than the
 * link's target, and gives nothing for a missing file or a bad descriptor.
 */
#include "Platform/LocalFileVersion.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

void setModificationTime(const QString& path, long seconds, long nanoseconds)
{
    // utimensat takes the access time, then the modification time. Both are set to the same
    // instant, so a test controls the exact nanoseconds.
    const struct timespec times[2] = { { seconds, nanoseconds }, { seconds, nanoseconds } };
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

} // namespace

TEST(LocalFileVersionTest, TellsAGrownFileAndASameSizeRewriteFromTheFileAsItWas)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("a.bin"));
    writeFile(path, QByteArray(100, 'a'));
    setModificationTime(path, 1'700'000'000, 500);
    const std::optional<LocalFileVersion> before = LocalFileVersion::ofPath(path);
    ASSERT_TRUE(before);
    EXPECT_EQ(before->size, 100);
    EXPECT_EQ(LocalFileVersion::ofPath(path), before);

    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    ASSERT_GE(descriptor, 0);
    // Read through a descriptor, the unchanged file gives the same version as when read by path.
    EXPECT_EQ(LocalFileVersion::ofDescriptor(descriptor), before);

    setModificationTime(path, 1'700'000'000, 501);
    // The descriptor stays open, so the change is seen on the same open file and not on a new
    // lookup.
    EXPECT_NE(LocalFileVersion::ofDescriptor(descriptor), before) << "a nanosecond apart is another version";
    writeFile(path, QByteArray(150, 'a'));
    // With the time put back to the first value, only the size (150 instead of 100) tells the
    // versions apart.
    setModificationTime(path, 1'700'000'000, 500);
    EXPECT_NE(LocalFileVersion::ofDescriptor(descriptor), before) << "a grown file is another version";
    ::close(descriptor);
}

TEST(LocalFileVersionTest, ALinkIsDescribedItselfAndAMissingFileNotAtAll)
{
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("target.bin"));
    const QString link = folder.filePath(QStringLiteral("link"));
    writeFile(target, QByteArray(4096, 'x'));
    ASSERT_TRUE(QFile::link(target, link));

    const std::optional<LocalFileVersion> ofLink = LocalFileVersion::ofPath(link);
    ASSERT_TRUE(ofLink);
    // The link's own size differs from its target's 4096 bytes, so ofPath does not follow the
    // link.
    EXPECT_NE(ofLink->size, 4096);
    EXPECT_FALSE(LocalFileVersion::ofPath(folder.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(LocalFileVersion::ofDescriptor(-1));
}
