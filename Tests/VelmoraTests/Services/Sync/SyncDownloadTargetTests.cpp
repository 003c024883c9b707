/*
 * Checks how SyncDownloadTarget moves a finished download from its temporary path onto the
 * destination name. It is driven through NoReplaceSteps, so any file-system step can be refused
 * with a chosen errno. The fixture's steps() wraps the system's rename and link. A Refusal can
 * also write the user's file at the destination just before the step, so the cases cover a name
 * taken between one step and the next. Every test writes the download to temporaryPath() and calls
 * place() inside its own scope, so the target is destroyed before the checks. It then reads the
 * destination and lists the hidden entries left in the folder.
 */
#include "Bridge/VelmoraError.h"
#include "Fixtures/FileModes.h"
#include "Services/Sync/SyncDownloadTarget.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>

namespace {

// A file system that answers a step with an error; before it answers, the user may save a file at the
// destination (as between the refusal and what the download does next).
struct Refusal {
    int error = 0; // 0: the system's own step
    // When set, the user's file is written to the destination before the step runs or fails, so
    // that step, or the one after it, meets a taken name.
    bool userSavesFirst = false;
};

class SyncDownloadTargetTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    QString destination() const { return m_folder.filePath("doc.txt"); }

    void saveAsTheUser() const { write(destination(), "saved by the user"); }

    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    static std::optional<QByteArray> read(const QString& path)
    {
        QFile file(path);
        // A missing or unreadable file gives nullopt, so a destination that was never placed
        // compares unequal to any content, even an empty one.
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.readAll();
    }

    // The system's steps, with the refusals given in their place.
    SyncDownloadTarget::NoReplaceSteps steps(Refusal rename, Refusal link) const
    {
        const SyncDownloadTarget::NoReplaceSteps system = SyncDownloadTarget::systemSteps();
        // standIn takes a Refusal and the real step and returns a step of the same signature; both
        // are captured by value, so the returned lambdas stay valid after steps() returns.
        const auto standIn = [this](Refusal refusal, std::function<int(const char*, const char*)> real) {
            return [this, refusal, real](const char* from, const char* to) {
                // The save happens whatever the error, so a step that then runs for real finds the
                // destination taken.
                if (refusal.userSavesFirst)
                    saveAsTheUser();
                if (refusal.error == 0)
                    return real(from, to);
                // errno is set before returning -1, the way the system calls report failure, so
                // the target sees exactly the chosen error.
                errno = refusal.error;
                return -1;
            };
        };
        return { standIn(rename, system.rename), standIn(link, system.link) };
    }

    // The hidden files left in the folder.
    QStringList hiddenFiles() const
    {
        return QDir(m_folder.path()).entryList({ ".*" }, QDir::Files | QDir::Hidden);
    }
    // The hidden files and folders left in the folder.
    QStringList hiddenEntries() const
    {
        // NoDotAndDotDot keeps . and .. out of the list, which the .* pattern would otherwise
        // match; AllEntries also catches a hidden folder left behind.
        return QDir(m_folder.path())
            .entryList({ ".*" }, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir m_folder;
};

// Each row refuses the rename with EINVAL or ENOSYS, and place() still ends without throwing; it
// returns true only where nothing is at the destination. In the first row the real link runs after
// the user saved, meets the taken name, and place(false) returns false with the user's text
// intact.
TEST_F(SyncDownloadTargetTest, WithoutTheNoReplaceRenameAFileSavedMeanwhileIsKept)
{
    const struct {
        const char* name;
        Refusal rename;
        Refusal link;
        bool placed;
    } cases[] = {
        { "the rename refused, the user saves before the link", { EINVAL }, { 0, true }, false },
        { "the rename refused once the user saved", { EINVAL, true }, {}, false },
        { "the rename refused, nothing there", { EINVAL }, {}, true },
        { "rename and link refused, the user saves before the copy", { EINVAL }, { EPERM, true }, false },
        { "rename and link refused, nothing there", { EINVAL }, { EOPNOTSUPP }, true },
        { "no such rename at all, nothing there", { ENOSYS }, {}, true },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        QFile::remove(destination());
        {
            SyncDownloadTarget target(destination(), steps(row.rename, row.link));
            write(target.temporaryPath(), "the download");
            EXPECT_EQ(target.place(false), row.placed);
        }
        EXPECT_EQ(read(destination()), row.placed ? "the download" : "saved by the user");
        EXPECT_EQ(hiddenFiles(), QStringList());
    }
}

// Uses the constructor without steps. The first download takes the free name. The second, with
// replace false, returns false and leaves the first one's bytes. The third, with replace true,
// overwrites them.
TEST_F(SyncDownloadTargetTest, TheSystemsStepsPlaceOnlyOnAFreeNameUnlessReplacing)
{
    {
        SyncDownloadTarget target(destination());
        write(target.temporaryPath(), "the download");
        EXPECT_TRUE(target.place(false));
    }
    EXPECT_EQ(read(destination()), "the download");
    {
        SyncDownloadTarget target(destination());
        write(target.temporaryPath(), "a second download");
        EXPECT_FALSE(target.place(false));
    }
    EXPECT_EQ(read(destination()), "the download");
    {
        SyncDownloadTarget target(destination());
        write(target.temporaryPath(), "a replacing download");
        EXPECT_TRUE(target.place(true));
    }
    EXPECT_EQ(read(destination()), "a replacing download");
    EXPECT_EQ(hiddenFiles(), QStringList());
}

// EACCES is not one of the refusals the target works around, so place() throws instead of
// returning false; in the second row the rename is refused with EINVAL first, so the EACCES comes
// from the link.
TEST_F(SyncDownloadTargetTest, AStepThatFailsOtherwiseThrowsAndKeepsTheDestinationFree)
{
    const struct {
        const char* name;
        Refusal rename;
        Refusal link;
    } cases[] = {
        { "the rename", { EACCES }, {} },
        { "the link", { EINVAL }, { EACCES } },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        {
            SyncDownloadTarget target(destination(), steps(row.rename, row.link));
            write(target.temporaryPath(), "the download");
            EXPECT_THROW(target.place(false), VelmoraError);
        }
        // A throw must leave neither a file under the destination name nor the temporary file
        // beside it.
        EXPECT_FALSE(QFile::exists(destination()));
        EXPECT_EQ(hiddenFiles(), QStringList());
    }
}

TEST_F(SyncDownloadTargetTest, WithoutRenameOrLinkTheNameHoldsNothingButTheWholeDownloadOrTheUsersSave)
{
    const struct {
        const char* name;
        // What the user does once the name holds the empty file made for the download.
        std::function<void(const QString& path)> meanwhile;
        QByteArray left;
        bool placed;
    } cases[] = {
        { "nothing", {}, "the download", true },
        { "saves into it", [](const QString& path) { write(path, "saved by the user"); }, "saved by the user",
            false },
        { "saves a file in its place",
            [](const QString& path) {
                QFile::remove(path);
                write(path, "saved by the user");
            },
            "saved by the user", false },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        QFile::remove(destination());
        // Refusing both rename and link leaves createNew as the way the download reaches the name.
        SyncDownloadTarget::NoReplaceSteps refusing = steps({ EINVAL }, { EPERM });
        std::optional<QByteArray> heldByTheName;
        // Wraps the real createNew: right after the name is claimed it records what the name holds
        // and lets the row's user act, then returns the real result so place() goes on as it
        // would.
        refusing.createNew = [&](const char* path) {
            const int made = SyncDownloadTarget::systemSteps().createNew(path);
            heldByTheName = read(destination());
            if (row.meanwhile)
                row.meanwhile(destination());
            return made;
        };
        {
            SyncDownloadTarget target(destination(), refusing);
            write(target.temporaryPath(), "the download");
            EXPECT_EQ(target.place(false), row.placed);
        }
        // An empty QByteArray rather than nullopt: at that moment the name held a file made by
        // createNew with nothing in it, not part of the download.
        EXPECT_EQ(heldByTheName, QByteArray());
        EXPECT_EQ(read(destination()), row.left);
        EXPECT_EQ(hiddenEntries(), QStringList());
    }
}

// A download that replaces a file takes that file's permission bits before it takes its name; where the
// file system refuses to give them, the download is not placed and the file stays as it was.
TEST_F(SyncDownloadTargetTest, ADownloadOverAFileTakesItsPermissionsOrIsNotPlaced)
{
    write(destination(), "the user's file");
    // Mode 0640 reads back from octalModeOf as "640", the value both halves of the test expect
    // afterwards.
    ASSERT_EQ(::chmod(QFile::encodeName(destination()).constData(), 0640), 0);
    {
        // Only changeMode is set; it fails with EPERM, and the expected message ends with that
        // error's system text in parentheses.
        SyncDownloadTarget::NoReplaceSteps refusing;
        refusing.changeMode = [](const char*, mode_t) {
            errno = EPERM;
            return -1;
        };
        SyncDownloadTarget target(destination(), refusing);
        write(target.temporaryPath(), "the download");
        try {
            target.place(true);
            ADD_FAILURE() << "placed without the replaced file's permissions";
        } catch (const VelmoraError& error) {
            EXPECT_EQ(error.description(),
                "File I/O error: Cannot move the download into place: " + destination()
                    + " (Operation not permitted)");
        }
    }
    EXPECT_EQ(read(destination()), "the user's file");
    EXPECT_EQ(octalModeOf(destination()), "640");
    EXPECT_EQ(hiddenEntries(), QStringList());

    {
        // With no step refused, replacing succeeds and the destination still shows 640, the mode
        // of the file it replaced.
        SyncDownloadTarget target(destination());
        write(target.temporaryPath(), "the download");
        EXPECT_TRUE(target.place(true));
    }
    EXPECT_EQ(read(destination()), "the download");
    EXPECT_EQ(octalModeOf(destination()), "640");
    EXPECT_EQ(hiddenEntries(), QStringList());
}

} // namespace
