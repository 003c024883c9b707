/*
 * Tests PrivateFolder. Two functions give the per-user temporary and state roots. ensure makes a
 * folder or tightens an existing one to mode 0700, and refuses links, files and a missing parent.
 * ensureWithParents also makes each folder above private. Failures surface as VelmoraError
 * carrying the path.
 */
#include "Bridge/VelmoraError.h"
#include "Platform/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t modeOf(const QString& path)
{
    struct stat info { };
    // A path that cannot be read reads as mode 0, which matches no expected mode.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    // Keeps only the owner, group and others rwx bits, so a private folder reads as 0700.
    return info.st_mode & 0777;
}

TEST(PrivateFolder, PerUserTemporaryRootIsNamedAfterTheUser)
{
    // For uid 1000 and temp path /tmp, this expects /tmp/velmora-1000.
    EXPECT_EQ(
        PrivateFolder::perUserTemporaryRoot(), QDir::tempPath() + "/velmora-" + QString::number(::getuid()));
}

TEST(PrivateFolder, MakesAndTightensFolders)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString made = root.filePath("made");
    PrivateFolder::ensure(made);
    EXPECT_EQ(modeOf(made), 0700u);
    PrivateFolder::ensure(made); // a second time is fine
    EXPECT_EQ(modeOf(made), 0700u);

    const QString open = root.filePath("open");
    ASSERT_EQ(::mkdir(QFile::encodeName(open).constData(), 0777), 0);
    // mkdir's mode is reduced by the umask, so chmod opens the folder fully before ensure must
    // tighten it.
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
    PrivateFolder::ensure(open);
    EXPECT_EQ(modeOf(open), 0700u);
}

TEST(PrivateFolder, RefusesWhatCannotBeTrusted)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString target = root.filePath("target");
    ASSERT_TRUE(QDir().mkpath(target));
    ASSERT_TRUE(QFile::link(target, root.filePath("link")));
    ASSERT_TRUE(QFile(root.filePath("file")).open(QIODevice::WriteOnly));
    // A link counts as not a folder even though its target is one. A missing parent is reported
    // with the system's error text, not created.
    const struct {
        QString path;
        QString description;
    } cases[] = {
        { root.filePath("link"),
            "File I/O error: Cannot use the private folder " + root.filePath("link")
                + ": it is not a folder" },
        { root.filePath("file"),
            "File I/O error: Cannot use the private folder " + root.filePath("file")
                + ": it is not a folder" },
        { root.filePath("missing/child"),
            "File I/O error: Cannot use the private folder " + root.filePath("missing/child")
                + ": No such file or directory" },
    };
    for (const auto& row : cases) {
        try {
            PrivateFolder::ensure(row.path);
            ADD_FAILURE() << "accepted " << row.path.toStdString();
        } catch (const VelmoraError& error) {
            EXPECT_EQ(error.description(), row.description);
        }
    }
}

// The user's state folder: where XDG_STATE_HOME points when it is an absolute path, else ~/.local/state.
TEST(PrivateFolder, PerUserStateRootIsInTheUsersStateFolder)
{
    // Both the value and whether it was set are saved, because the cases change it and it must be
    // restored exactly.
    const QByteArray previous = qgetenv("XDG_STATE_HOME");
    const bool wasSet = qEnvironmentVariableIsSet("XDG_STATE_HOME");
    const struct {
        const char* value; // nullptr: not set
        QString root;
    } cases[] = {
        { "/srv/state/", "/srv/state/velmora" },
        { "relative/state", QDir::homePath() + "/.local/state/velmora" },
        { "", QDir::homePath() + "/.local/state/velmora" },
        { nullptr, QDir::homePath() + "/.local/state/velmora" },
    };
    // A relative or empty value is treated like an unset one. An absolute value with a trailing
    // slash still yields a single slash before "velmora".
    for (const auto& row : cases) {
        SCOPED_TRACE(row.value ? row.value : "(not set)");
        if (row.value)
            qputenv("XDG_STATE_HOME", row.value);
        else
            qunsetenv("XDG_STATE_HOME");
        EXPECT_EQ(PrivateFolder::perUserStateRoot(), row.root);
    }
    if (wasSet)
        qputenv("XDG_STATE_HOME", previous);
    else
        qunsetenv("XDG_STATE_HOME");
}

TEST(PrivateFolder, MakesTheFoldersAboveAStateFolderPrivateToo)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString state = root.filePath("home/.local/state/velmora");
    // Every missing folder from "home" down is created with mode 0700, not only the last one.
    PrivateFolder::ensureWithParents(state);
    for (const QString& folder :
        { root.filePath("home"), root.filePath("home/.local"), root.filePath("home/.local/state"), state })
        EXPECT_EQ(modeOf(folder), 0700u) << folder.toStdString();

    // A link in the state folder's place is refused as ever.
    const QString planted = root.filePath("elsewhere/velmora");
    ASSERT_TRUE(QDir().mkpath(root.filePath("elsewhere")));
    // The link stands where the state folder would be and points at an existing folder, yet
    // ensureWithParents still throws.
    ASSERT_TRUE(QFile::link(root.path(), planted));
    EXPECT_THROW(PrivateFolder::ensureWithParents(planted), VelmoraError);
}

} // namespace
