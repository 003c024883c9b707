/*
 * Checks ADBToolLocator: where it looks for adb, how it reads "adb devices" output, and how it
 * probes through a tool. The default candidates start with the SDK under the home of a FakeADB,
 * are checked in order for an executable regular file, and follow a changed home on every call.
 * devicesOutputListsDevice is fed literal outputs. isAdbDeviceConnected runs the fake, whose
 * responses the tests set and whose recorded invocations they read back.
 */
#include "Fixtures/FakeADB.h"
#include "Services/Android/ADBToolLocator.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Creates the parent folders, writes a script that exits 0, then sets the permissions. It returns
// false if the file can't be opened or the permissions can't be set.
bool writeTool(const QString& path, QFileDevice::Permissions permissions)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write("#!/bin/sh\nexit 0\n");
    file.close();
    return file.setPermissions(permissions);
}

// Owner read, write and execute only; notExecutable drops the execute bit, so such a file must be
// passed over.
constexpr QFileDevice::Permissions executable
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions notExecutable = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The home SDK path comes first, then the fixed system paths in this order.
TEST(ADBToolLocator, DefaultCandidatesStartWithTheSDKUnderHome)
{
    FakeADB fake;
    ASSERT_TRUE(fake.isValid());
    EXPECT_EQ(ADBToolLocator::defaultCandidates(),
        QStringList({ fake.homePath() + "/Android/Sdk/platform-tools/adb", "/opt/homebrew/bin/adb",
            "/usr/local/bin/adb", "/usr/bin/adb" }));
}

// The fake's adb sits at the home SDK path, so it is found before any adb that is installed.
TEST(ADBToolLocator, ToolUnderHomeWinsOverInstalledOnes)
{
    FakeADB fake;
    ASSERT_TRUE(fake.isValid());
    EXPECT_EQ(ADBToolLocator().findAdbBinary(), fake.adbPath());
}

// The first fake is destroyed at the end of the block before a second one with a different home is
// made, so a changed result shows that nothing is cached between calls.
TEST(ADBToolLocator, HomeIsReadOnEveryCall)
{
    std::optional<QString> first;
    {
        FakeADB fake;
        ASSERT_TRUE(fake.isValid());
        first = ADBToolLocator().findAdbBinary();
        EXPECT_EQ(first, fake.adbPath());
    }
    FakeADB other;
    ASSERT_TRUE(other.isValid());
    EXPECT_EQ(ADBToolLocator().findAdbBinary(), other.adbPath());
    EXPECT_NE(ADBToolLocator().findAdbBinary(), first);
}

// With no files nothing is found. The third becomes executable and wins. A non-executable second
// and a folder at first are skipped. Once second is executable it wins, because it comes earlier
// in the list.
TEST(ADBToolLocator, FirstExecutableCandidateInOrder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString first = root.filePath("first/adb");
    const QString second = root.filePath("second/adb");
    const QString third = root.filePath("third/adb");
    const QStringList candidates { first, second, third };
    const ADBToolLocator locator(candidates);

    EXPECT_EQ(locator.findAdbBinary(), std::nullopt);

    ASSERT_TRUE(writeTool(third, executable));
    EXPECT_EQ(locator.findAdbBinary(), third);

    ASSERT_TRUE(writeTool(second, notExecutable));
    EXPECT_EQ(locator.findAdbBinary(), third);

    ASSERT_TRUE(QDir().mkpath(first));
    EXPECT_EQ(locator.findAdbBinary(), third) << "a folder is not a tool";

    ASSERT_TRUE(QFile(second).setPermissions(executable));
    EXPECT_EQ(locator.findAdbBinary(), second);
}

// A serial of nullopt or an empty string means any device will do.
struct DevicesCase {
    const char* name;
    const char16_t* output;
    std::optional<QString> serial;
    bool expected;
};

TEST(ADBToolLocator, ReadsTheDevicesList)
{
    // A serial must match exactly, case included, and the state must be exactly "device". Serial
    // and state are split at a tab, so spaces alone fail. Blanks around each piece are trimmed, a
    // doubled tab is allowed and extra columns are ignored. Header and daemon lines are skipped,
    // but a device written on the header line counts as nothing.
    const DevicesCase cases[] = {
        { "header and device", u"List of devices attached\nR58M123ABC\tdevice\n\n", "R58M123ABC", true },
        { "serial in another case", u"List of devices attached\nR58M123ABC\tdevice\n\n", "r58m123abc",
            false },
        { "another serial", u"List of devices attached\nR58M123ABC\tdevice\n\n", "OTHER", false },
        { "any device, absent serial", u"List of devices attached\nR58M123ABC\tdevice\n", std::nullopt,
            true },
        { "any device, empty serial", u"List of devices attached\nR58M123ABC\tdevice\n", QString(), true },
        { "unauthorized", u"List of devices attached\nR58M123ABC\tunauthorized\n", "R58M123ABC", false },
        { "unauthorized, any device", u"List of devices attached\nR58M123ABC\tunauthorized\n", std::nullopt,
            false },
        { "offline then ready", u"A1\toffline\nB2\tdevice\n", std::nullopt, true },
        { "offline one asked for", u"A1\toffline\nB2\tdevice\n", "A1", false },
        { "extra columns", u"R58M123ABC\tdevice\tusb:1-1 product:a52 model:SM_A525F\n", "R58M123ABC", true },
        { "spaces instead of a tab", u"R58M123ABC    device\n", "R58M123ABC", false },
        { "spaces instead of a tab, any", u"R58M123ABC device\n", std::nullopt, false },
        { "blanks around the pieces", u"  R58M123ABC \t device  \n", "R58M123ABC", true },
        { "doubled tab", u"R58M123ABC\t\tdevice\n", "R58M123ABC", true },
        { "state only", u"\tdevice\n", std::nullopt, false },
        { "state in another case", u"R58M123ABC\tDevice\n", "R58M123ABC", false },
        { "CRLF", u"List of devices attached\r\nR58M123ABC\tdevice\r\n\r\n", "R58M123ABC", true },
        { "daemon start notes",
            u"* daemon not running; starting now at tcp:5037\n* daemon started successfully\n"
            u"List of devices attached\nR58M123ABC\tdevice\n",
            "R58M123ABC", true },
        { "header only", u"List of devices attached\n\n", std::nullopt, false },
        { "empty", u"", std::nullopt, false },
        { "header names a device", u"List of devices attached R58M123ABC\tdevice\n", std::nullopt, false },
    };
    for (const DevicesCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(
            ADBToolLocator::devicesOutputListsDevice(QStringView(row.output), row.serial), row.expected);
    }
}

// SetUp stops each test if the fake could not be set up; locator uses the default candidates and
// is built after fake.
class ADBToolLocatorProbeTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fake.isValid()); }

    FakeADB fake;
    ADBToolLocator locator;
};

// Each probe runs "devices" once, so three probes leave three identical invocations.
TEST_F(ADBToolLocatorProbeTest, AsksTheToolForItsDevices)
{
    fake.setDevices({ { "R58M123ABC", "device" }, { "0123456789", "unauthorized" } });

    EXPECT_TRUE(locator.isAdbDeviceConnected(QString("R58M123ABC")));
    EXPECT_FALSE(locator.isAdbDeviceConnected(QString("0123456789")));
    EXPECT_TRUE(locator.isAdbDeviceConnected(std::nullopt));
    EXPECT_EQ(fake.invocations(), QList<QStringList>(3, { "devices" }));
}

TEST_F(ADBToolLocatorProbeTest, NoPhoneListed)
{
    fake.setDevices({});
    EXPECT_FALSE(locator.isAdbDeviceConnected(std::nullopt));
}

// A nonzero exit or output that is not UTF-8 gives false even though the text lists the device. A
// good CRLF response set afterwards gives true, so earlier failures leave nothing behind.
TEST_F(ADBToolLocatorProbeTest, FailuresGiveFalse)
{
    const struct {
        const char* name;
        QByteArray output;
        int exitStatus;
    } cases[] = {
        { "exit status 1", "List of devices attached\nR58M123ABC\tdevice\n", 1 },
        { "not UTF-8", "List of devices attached\nR58M123ABC\tdevice\n\xff\xfe\n", 0 },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        fake.setResponse({ "devices" }, row.output, row.exitStatus);
        EXPECT_FALSE(locator.isAdbDeviceConnected(QString("R58M123ABC")));
    }
    fake.setResponse({ "devices" }, "List of devices attached\r\nR58M123ABC\tdevice\r\n", 0);
    EXPECT_TRUE(locator.isAdbDeviceConnected(QString("R58M123ABC")));
}

// The only candidate does not exist, so the probe returns false without running any tool.
TEST_F(ADBToolLocatorProbeTest, WithoutToolNothingRuns)
{
    const ADBToolLocator nowhere(QStringList { fake.scratchPath() + "/adb" });
    EXPECT_FALSE(nowhere.isAdbDeviceConnected(std::nullopt));
    EXPECT_TRUE(fake.invocations().isEmpty());
}

} // namespace
