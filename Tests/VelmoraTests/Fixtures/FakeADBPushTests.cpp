// What the fake adb tool's push leaves on the phone, as adbd leaves it: a file at the target is removed
// before the new one is written, and the part of a push that ends early is removed, whether the tool
// breaks off or is killed. Tests of uploads rely on it to meet what a real phone does.

#include "Fixtures/EventWait.h"
#include "Fixtures/FakeADB.h"
#include "Services/Android/ADBCommandRunner.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <future>
#include <stop_token>

namespace {

class FakeADBPushTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fake.isValid());
        ASSERT_TRUE(fake.makeFolder("DCIM"));
        source = fake.writeScratchFile("a.bin", content);
        ASSERT_FALSE(source.isEmpty());
    }

    // The push of the source to /sdcard/DCIM/a.bin, run in the background; a stop request kills it.
    std::future<ADBCommandRunner::Result> startPush()
    {
        return std::async(std::launch::async, [this] {
            ProcessRunner::Options options;
            options.output = ADBCommandRunner::Output::discarded;
            options.stop = stop.get_token();
            return ADBCommandRunner(fake.adbPath())
                .run({ QStringLiteral("push"), source, QStringLiteral("/sdcard/DCIM/a.bin") }, options);
        });
    }

    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QByteArray onPhone() const { return read(fake.storageFilePath("DCIM/a.bin")); }

    FakeADB fake;
    const QByteArray content = QByteArray(200'000, 'n');
    QString source;
    std::stop_source stop;
};

TEST_F(FakeADBPushTest, AFileAtTheTargetIsRemovedBeforeTheNewOneIsWritten)
{
    ASSERT_TRUE(fake.writeFile("DCIM/a.bin", QByteArray(300'000, 'o')));
    fake.holdNext("push", 70'000);
    std::future<ADBCommandRunner::Result> push = startPush();
    ASSERT_TRUE(waitUntil([&] { return fake.isHolding(); }));

    EXPECT_EQ(onPhone(), content.left(70'000));
    fake.release();
    EXPECT_EQ(push.get().exitStatus, 0);
    EXPECT_EQ(onPhone(), content);
}

TEST_F(FakeADBPushTest, APushThatEndsEarlyLeavesNoPart)
{
    const struct {
        const char* name;
        bool earlierFile;
        bool killed; // else the tool breaks off by itself
    } cases[] = {
        { "broken off, onto a free name", false, false },
        { "broken off, onto a file", true, false },
        { "killed, onto a free name", false, true },
        { "killed, onto a file", true, true },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        stop = std::stop_source();
        QFile::remove(fake.storageFilePath("DCIM/a.bin"));
        if (row.earlierFile) {
            ASSERT_TRUE(fake.writeFile("DCIM/a.bin", "earlier"));
        }
        if (row.killed)
            fake.holdNext("push", 70'000);
        else
            fake.setTransferInterruption(70'000, 0, 3);

        std::future<ADBCommandRunner::Result> push = startPush();
        if (row.killed) {
            ASSERT_TRUE(waitUntil([&] { return fake.isHolding(); }));
            stop.request_stop();
        }
        const ADBCommandRunner::Result result = push.get();
        EXPECT_TRUE(row.killed ? result.stopped : result.exitStatus == 3);
        ASSERT_TRUE(fake.waitUntilPushesEnd());
        EXPECT_FALSE(QFileInfo::exists(fake.storageFilePath("DCIM/a.bin")));
        fake.release();
        fake.setTransferInterruption(std::nullopt);
    }
}

TEST_F(FakeADBPushTest, AHeldPushReadsTheRestOfItsSourceAfterTheHold)
{
    fake.holdNext("push", 70'000);
    std::future<ADBCommandRunner::Result> push = startPush();
    ASSERT_TRUE(waitUntil([&] { return fake.isHolding(); }));

    QFile grown(source);
    ASSERT_TRUE(grown.open(QIODevice::Append));
    ASSERT_EQ(grown.write(QByteArray(1000, 'g')), 1000);
    grown.close();
    fake.release();
    EXPECT_EQ(push.get().exitStatus, 0);
    EXPECT_EQ(onPhone(), content + QByteArray(1000, 'g'));
}

TEST_F(FakeADBPushTest, AHoldPastTheEndOfTheFileIsNotMet)
{
    fake.holdNext("push", 300'000);
    EXPECT_EQ(startPush().get().exitStatus, 0);
    EXPECT_FALSE(fake.isHolding());
    EXPECT_EQ(onPhone(), content);
}

} // namespace
