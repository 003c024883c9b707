/*
 * Tests the path helpers used for syncing. SyncPath splits and joins slash-separated device paths
 * and finds the manifest inside a pair's remote folder. SyncLocalPath::resolve joins a relative
 * path onto the pair's local folder. It throws a VelmoraError for forms that are not normalized or
 * that would leave the folder, and for paths whose intermediate component is a link or a file.
 */
#include "Bridge/VelmoraError.h"
#include "Services/Sync/SyncLocalPath.h"
#include "Services/Sync/SyncPath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A trailing slash is ignored, so "/A/B/" splits like "/A/B". A bare name has an empty parent, and
// a name under the root has "/" as its parent.
TEST(SyncPathTest, DevicePaths)
{
    const struct {
        QString path;
        QString parent;
        QString last;
    } cases[] = {
        { "/A/B/c.txt", "/A/B", "c.txt" },
        { "/c.txt", "/", "c.txt" },
        { "c.txt", "", "c.txt" },
        { "/A/B/", "/A", "B" },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.path.toStdString());
        EXPECT_EQ(SyncPath::parent(row.path), row.parent);
        EXPECT_EQ(SyncPath::lastComponent(row.path), row.last);
    }
    // The manifest name is joined with exactly one slash, whether or not the folder ends with one.
    EXPECT_EQ(SyncPath::manifestLocation("/"), "/.velmora.sync");
    EXPECT_EQ(SyncPath::manifestLocation("/sdcard/Pair"), "/sdcard/Pair/.velmora.sync");
    EXPECT_EQ(SyncPath::manifestLocation("/sdcard/Pair/"), "/sdcard/Pair/.velmora.sync");
    EXPECT_EQ(SyncPath::relativeChild("", "a"), "a");
    EXPECT_EQ(SyncPath::relativeChild("x/y", "a"), "x/y/a");
}

class SyncLocalPathTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_root.isValid()); }

    // Returns the description of the VelmoraError that resolve throws, or "(no error)", so that a
    // missing throw shows up as a mismatch in the expected text.
    QString errorOf(const QString& relativePath) const
    {
        try {
            SyncLocalPath::resolve(m_root.path(), relativePath);
        } catch (const VelmoraError& error) {
            return error.description();
        }
        return QStringLiteral("(no error)");
    }

    QTemporaryDir m_root;
};

TEST_F(SyncLocalPathTest, RelativePathsStayInsideThePairsFolder)
{
    EXPECT_EQ(SyncLocalPath::resolve(m_root.path(), "a/b/c.txt"), m_root.filePath("a/b/c.txt"));
    // A trailing slash on the folder gives no double slash in the result.
    EXPECT_EQ(SyncLocalPath::resolve(m_root.path() + "/", "c.txt"), m_root.filePath("c.txt"));
    // Refused forms are parent steps, an absolute path, an empty component, a "." component, a
    // trailing slash and the empty string. Each one gets the same message, which quotes the path.
    for (const QString relativePath :
        { "../x.txt", "a/../../x.txt", "/etc/passwd", "a//b", "./a", "a/", "" }) {
        SCOPED_TRACE(relativePath.toStdString());
        EXPECT_EQ(errorOf(relativePath), "File I/O error: Not a usable sync path: " + relativePath);
    }
}

// "out" is a link to a folder outside the root and "plain" is an ordinary file. Going through
// either one is refused, even though the link leads to a real folder.
TEST_F(SyncLocalPathTest, APathThroughALinkOrAFileIsRefused)
{
    QTemporaryDir outside;
    ASSERT_TRUE(QFile::link(outside.path(), m_root.filePath("out")));
    ASSERT_TRUE(QDir().mkpath(m_root.filePath("real")));
    QFile file(m_root.filePath("plain"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(errorOf("out/x.txt"),
        "File I/O error: The sync path out/x.txt goes through " + m_root.filePath("out")
            + ", which is not a folder");
    EXPECT_EQ(errorOf("plain/x.txt"),
        "File I/O error: The sync path plain/x.txt goes through " + m_root.filePath("plain")
            + ", which is not a folder");
    // The last name may be a link: a copy replaces it and never writes through it.
    EXPECT_EQ(SyncLocalPath::resolve(m_root.path(), "out"), m_root.filePath("out"));
    // Intermediate folders that do not exist yet ("new") are accepted.
    EXPECT_EQ(SyncLocalPath::resolve(m_root.path(), "real/new/x.txt"), m_root.filePath("real/new/x.txt"));
}

} // namespace
