// The fake adb tool's storage ignores letter case and keeps it, as a phone's shared storage does: every
// command finds a name in any case, a push removes the file it finds under its target's name before it
// writes, and items take the names they are given. Tests of Android names rely on it to meet what a
// real phone does.

#include "Fixtures/FakeADB.h"
#include "Services/Android/ADBCommandRunner.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

class FakeADBLetterCaseTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fake.isValid());
        ASSERT_TRUE(fake.writeFile("DCIM/img_1.jpg", "earlier"));
    }

    ADBCommandRunner::Result shell(const QString& commandLine)
    {
        return runner.runShell(commandLine, ADBCommandRunner::Output::captured);
    }
    QString output(const QString& commandLine)
    {
        return QString::fromUtf8(shell(commandLine).standardOutput);
    }
    QStringList namesIn(const QString& relativePath) const
    {
        return QDir(fake.storageFilePath(relativePath))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    QByteArray read(const QString& relativePath) const
    {
        QFile file(fake.storageFilePath(relativePath));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    FakeADB fake;
    ADBCommandRunner runner { fake.adbPath() };
};

TEST_F(FakeADBLetterCaseTest, CommandsFindANameInAnyCase)
{
    EXPECT_EQ(output("stat -c %s /sdcard/dcim/IMG_1.JPG"), "7\n");
    EXPECT_TRUE(output("ls -la /sdcard/Dcim").contains(" img_1.jpg\n"));
    EXPECT_EQ(shell("[ -e /sdcard/DCIM/Img_1.Jpg ]").exitStatus, 0);
    EXPECT_EQ(shell("[ -d /sdcard/dcim ]").exitStatus, 0);
    EXPECT_EQ(shell("head -c 3 /sdcard/DCIM/IMG_1.JPG").standardOutput, "ear");
    // An existing folder of the name in another case: mkdir refuses it, mkdir -p takes it.
    EXPECT_NE(shell("mkdir /sdcard/dcim").exitStatus, 0);
    EXPECT_EQ(shell("mkdir -p /sdcard/dcim/Trip").exitStatus, 0);
    EXPECT_EQ(namesIn(""), QStringList { "DCIM" });
    EXPECT_EQ(namesIn("DCIM"), (QStringList { "Trip", "img_1.jpg" }));

    EXPECT_EQ(shell("rm /sdcard/DCIM/IMG_1.JPG").exitStatus, 0);
    EXPECT_EQ(namesIn("DCIM"), QStringList { "Trip" });
    EXPECT_NE(shell("[ -e /sdcard/DCIM/img_1.jpg ]").exitStatus, 0);
}

TEST_F(FakeADBLetterCaseTest, MoveGivesTheNameAsWrittenAndReplacesAFileOfItInAnotherCase)
{
    // A change of case alone: the item itself holds the new name.
    EXPECT_EQ(shell("[ /sdcard/DCIM/img_1.jpg -ef /sdcard/DCIM/IMG_1.jpg ]").exitStatus, 0);
    EXPECT_EQ(shell("mv /sdcard/DCIM/img_1.jpg /sdcard/DCIM/IMG_1.jpg").exitStatus, 0);
    EXPECT_EQ(namesIn("DCIM"), QStringList { "IMG_1.jpg" });
    EXPECT_EQ(read("DCIM/IMG_1.jpg"), "earlier");

    ASSERT_TRUE(fake.writeFile("DCIM/.new", "newer"));
    EXPECT_NE(shell("[ /sdcard/DCIM/.new -ef /sdcard/DCIM/img_1.JPG ]").exitStatus, 0);
    EXPECT_EQ(shell("mv /sdcard/DCIM/.new /sdcard/DCIM/img_1.JPG").exitStatus, 0);
    EXPECT_EQ(namesIn("DCIM"), QStringList { "img_1.JPG" });
    EXPECT_EQ(read("DCIM/img_1.JPG"), "newer");
}

TEST_F(FakeADBLetterCaseTest, APushRemovesTheFileOfItsNameInAnotherCaseAndWritesItsOwnName)
{
    const QString source = fake.writeScratchFile("IMG_1.JPG", "pushed");
    const struct {
        const char* name;
        QString target;
    } cases[] = {
        { "to the file's path", "/sdcard/dcim/IMG_1.JPG" },
        { "into its folder", "/sdcard/dcim" },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(QDir(fake.storageFilePath("DCIM")).removeRecursively());
        ASSERT_TRUE(fake.writeFile("DCIM/img_1.jpg", "earlier"));
        EXPECT_EQ(
            runner.run({ "push", source, row.target }, ADBCommandRunner::Output::discarded).exitStatus, 0);
        EXPECT_EQ(namesIn("DCIM"), QStringList { "IMG_1.JPG" });
        EXPECT_EQ(read("DCIM/IMG_1.JPG"), "pushed");
    }
}

TEST_F(FakeADBLetterCaseTest, AStorageThatTellsCaseApartFindsOnlyTheExactName)
{
    fake.setTellsCaseApart(true);
    EXPECT_NE(shell("[ -e /sdcard/DCIM/IMG_1.JPG ]").exitStatus, 0);
    EXPECT_NE(shell("stat -c %s /sdcard/DCIM/IMG_1.JPG").exitStatus, 0);
    const QString source = fake.writeScratchFile("IMG_1.JPG", "pushed");
    EXPECT_EQ(runner.run({ "push", source, "/sdcard/DCIM/IMG_1.JPG" }, ADBCommandRunner::Output::discarded)
                  .exitStatus,
        0);
    EXPECT_EQ(namesIn("DCIM"), (QStringList { "IMG_1.JPG", "img_1.jpg" }));

    fake.setTellsCaseApart(false);
    EXPECT_EQ(shell("[ -e /sdcard/DCIM/Img_1.jpg ]").exitStatus, 0);
}

// What each played storage takes for one name: an older storage folds ASCII letters only; a newer one
// folds case as Unicode does and does not tell a composed letter from its decomposed form; neither folds
// a dotless ı into i.
TEST_F(FakeADBLetterCaseTest, EachStorageFoldsWhatItsKindFolds)
{
    const struct {
        const char* held;
        const char* asked;
        bool asciiLetters;
        bool unicode;
    } cases[] = {
        { "IMG_2.JPG", "img_2.jpg", true, true }, { "Stra\u00DFe.pdf", "STRASSE.PDF", false, true },
        { "\u00C9t\u00E9", "e\u0301te\u0301", false, true }, // composed against decomposed
        { "\u0424\u043E\u0442\u043E", "\u0444\u043E\u0442\u043E", false, true }, // Cyrillic
        { "\uAC00.txt", "\u1100\u1161.txt", false, true }, // a Hangul syllable and its letters
        { "k\u0131sa.txt", "kisa.txt", false, false }, // a dotless i
        { "\u0130.txt", "i.txt", false, false }, // a capital I with a dot
    };
    for (const auto& row : cases) {
        ASSERT_TRUE(fake.writeFile(QString::fromUtf8(row.held), "held"));
        for (const NameFolding folding : { NameFolding::asciiLetters, NameFolding::unicode }) {
            SCOPED_TRACE(std::string(row.held) + (folding == NameFolding::unicode ? ", Unicode" : ", ASCII"));
            fake.setNameFolding(folding);
            const bool found = folding == NameFolding::unicode ? row.unicode : row.asciiLetters;
            const QString path = ADBCommandRunner::quotePhonePath("/sdcard/" + QString::fromUtf8(row.asked));
            EXPECT_EQ(shell("[ -e " + path + " ]").exitStatus, found ? 0 : 1);
            EXPECT_EQ(shell("head -c 4 " + path).standardOutput, found ? "held" : "");
        }
    }
}

} // namespace
