// The fake phone's ls prints local times of the phone's own zone, as toybox does, and a variable
// assigned before a command reaches that command's environment only, as in the phone's sh.

#include "Fixtures/ComputerTimeZone.h"
#include "Fixtures/FakeADB.h"
#include "Services/Android/ADBCommandRunner.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

class FakeADBTimeZoneTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fake.isValid());
        ASSERT_TRUE(fake.writeFile("a.txt", "12345"));
        QFile file(fake.storageFilePath("a.txt"));
        ASSERT_TRUE(file.open(QIODevice::Append));
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }

    // The date and time that the listing of /sdcard prints for a.txt.
    QString listedDate(const QString& commandLine)
    {
        const ADBCommandRunner::Result result
            = ADBCommandRunner(fake.adbPath()).runShell(commandLine, ADBCommandRunner::Output::captured);
        EXPECT_EQ(result.exitStatus, 0);
        static const QRegularExpression row(
            " (\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d) a\\.txt$", QRegularExpression::MultilineOption);
        return row.match(QString::fromUtf8(result.standardOutput)).captured(1);
    }

    const QDateTime modified = QDateTime(QDate(2024, 7, 1), QTime(8, 30), Qt::UTC);
    FakeADB fake;
};

TEST_F(FakeADBTimeZoneTest, LsPrintsTheLocalTimeOfThePhonesZoneWhateverThisComputersZone)
{
    const ComputerTimeZone computer("<-05>5");
    const struct {
        const char* phoneZone;
        const char* shown;
    } cases[] = {
        { "UTC0", "2024-07-01 08:30" }, { "<+09>-9", "2024-07-01 17:30" }, { "<-03>3", "2024-07-01 05:30" },
        { "CET-1CEST,M3.5.0,M10.5.0/3", "2024-07-01 10:30" }, // summer time
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.phoneZone);
        fake.setPhoneTimeZone(row.phoneZone);
        EXPECT_EQ(listedDate("ls -la '/sdcard/'"), row.shown);
    }
}

TEST_F(FakeADBTimeZoneTest, WithoutAZoneOfItsOwnThePhoneKeepsThisComputersZone)
{
    const ComputerTimeZone computer("<+02>-2");
    EXPECT_EQ(listedDate("ls -la '/sdcard/'"), "2024-07-01 10:30");
}

TEST_F(FakeADBTimeZoneTest, AZoneAssignedBeforeTheCommandIsThatCommandsAlone)
{
    const ComputerTimeZone computer("<-05>5");
    fake.setPhoneTimeZone("<+09>-9");
    const struct {
        const char* line;
        const char* shown;
    } cases[] = {
        { "TZ=UTC ls -la '/sdcard/'", "2024-07-01 08:30" },
        { "TZ=UTC0 LANG=C ls -la '/sdcard/'", "2024-07-01 08:30" },
        { "TZ='<-03>3' ls -la '/sdcard/'", "2024-07-01 05:30" },
        // A shell variable that no command sees, since the phone's environment has no TZ to export.
        { "TZ=UTC; ls -la '/sdcard/'", "2024-07-01 17:30" },
        { "TZ=UTC ls -la '/sdcard/none/'; ls -la '/sdcard/'", "2024-07-01 17:30" },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(listedDate(row.line), row.shown);
    }
}

} // namespace
