// Runs of a pair over the adb tool with names that hold line breaks. The phone's ls ends its lines with
// LF alone, so a CR in a name (the hidden "Icon\r" files some computers write) is part of it; stat names
// the path in its error, so the answer for a name holding a LF spans lines.

#include "SyncRunPairFixture.h"

using namespace SyncRunTesting;

namespace {

class SyncRunADBLineBreakNameTest : public SyncRunPairFixture {
protected:
    void SetUp() override
    {
        phones.clear(); // MTP reaches no phone: every request goes through the tool
        makeSide<ADBSide>(
            [this](ADBToolLocator locator) { return dependencies(std::move(locator)); }, privateFolder());
    }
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

// The look before the upload of a computer's file whose name holds a LF finds nothing there, though
// stat's answer spans two lines: the run copies it and goes on to the files after it.
TEST_F(SyncRunADBLineBreakNameTest, ALookAtANameHoldingALineFeedGoesOnToTheFilesAfterIt)
{
    const QString broken = QStringLiteral("line\nbreak.txt");
    writeLocal("a.txt", "a");
    writeLocal(broken, "two lines");
    writeLocal("z.txt", "z");
    sync();
    expectCompleted();
    EXPECT_EQ(side().read("a.txt"), "a");
    EXPECT_EQ(side().read(broken), "two lines");
    EXPECT_EQ(side().read("z.txt"), "z");
    EXPECT_TRUE(side().temporaryFiles().isEmpty());

    // The phone's listing cannot show that name whole: the next run says that it could not read the
    // folder, and deletes or fetches nothing on the strength of it.
    sync();
    EXPECT_EQ(pair().status.kind(), SyncStatus::Kind::error) << pair().status.label().toStdString();
    EXPECT_EQ(readLocal(broken), "two lines");
    EXPECT_EQ(side().read(broken), "two lines");
    EXPECT_TRUE(asked().isEmpty());
}

} // namespace
