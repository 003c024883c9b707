// Runs of a pair over the adb tool with names that hold line breaks. The phone's ls ends its lines with
// LF alone, so a CR in a name (the hidden "Icon\r" files some computers write) is part of it; stat names
// the path in its error, so the answer for a name holding a LF spans lines.

#include "SyncRunPairFixture.h"

using namespace SyncRunTesting;

namespace {

class SyncRunADBLineBreakNameTest : public SyncRunPairFixture {
protected:
    void SetUp() override { makeToolSide(); }
};

// Beside notes.txt, "notes.txt\rold" is a file of its own: each comes to the computer with its own bytes,
// and a second run finds nothing to do.
TEST_F(SyncRunADBLineBreakNameTest, ANameHoldingACarriageReturnIsAFileOfItsOwn)
{
    const QString old = QStringLiteral("notes.txt\rold");
    side().write("notes.txt", "the notes", past());
    side().write(old, "old notes", past());
    side().write("Icon\r", "", past());
    sync();
    expectCompleted();
    EXPECT_EQ(readLocal("notes.txt"), "the notes");
    EXPECT_EQ(readLocal(old), "old notes");
    EXPECT_EQ(readLocal("Icon\r"), "");
    EXPECT_EQ(trackedOnTheDevice(), QStringList({ "Icon\r", "notes.txt", old }));

    sync();
    expectCompleted();
    EXPECT_EQ(side().read("notes.txt"), "the notes");
    EXPECT_EQ(side().read(old), "old notes");
    EXPECT_TRUE(asked().isEmpty());
}

// A computer file whose name holds a LF is not sent: the phone's ls would print it over two lines, and the
// folder could never again be read whole. The run names it and syncs the rest, and so does every run
// after it, to which the user's other edits come through.
TEST_F(SyncRunADBLineBreakNameTest, AComputerFileWhoseNameHoldsALineFeedIsNamedAndTheRestSyncs)
{
    const QString broken = QStringLiteral("line\nbreak.txt");
    writeLocal("a.txt", "a");
    writeLocal(broken, "two lines");
    writeLocal("Sub\nFolder/b.txt", "in a folder whose name holds one");
    writeLocal("z.txt", "z");
    const SyncStatus named
        = SyncStatus::error("Sub\u240AFolder/b.txt, line\u240Abreak.txt cannot be synced over "
                            "this connection: adb cannot list a name that holds a line break");
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        if (run == 2) {
            writeLocal("z.txt", "z edited", later(10));
            side().write("a.txt", "a edited on the phone", later(10));
        }
        sync();
        EXPECT_EQ(pair().status, named) << pair().status.label().toStdString();
        EXPECT_EQ(side().visibleFiles(), (QStringList { "a.txt", "z.txt" }));
        EXPECT_EQ(side().read("z.txt"), run == 1 ? "z" : "z edited");
        EXPECT_EQ(readLocal("a.txt"), run == 1 ? "a" : "a edited on the phone");
        EXPECT_EQ(readLocal(broken), "two lines");
        EXPECT_TRUE(side().temporaryFiles().isEmpty());
        EXPECT_TRUE(asked().isEmpty());
    }
}

// A name holding a LF that the phone holds already (put there by another program) cannot be read from
// the listing: the run reads nothing of the folder, and says which folder and which line.
TEST_F(SyncRunADBLineBreakNameTest, APhonesNameHoldingALineFeedIsNamedWithItsFolder)
{
    side().write("a.txt", "a", past());
    side().write("line\nbreak.txt", "two lines", past());
    sync();
    EXPECT_EQ(pair().status,
        SyncStatus::error("File I/O error: Could not read the whole folder /sdcard/Pair: cannot read the "
                          "line \"break.txt\""))
        << pair().status.label().toStdString();
    EXPECT_EQ(localFiles(), QStringList());
    EXPECT_TRUE(asked().isEmpty());
}

} // namespace
