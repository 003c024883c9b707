#include <OstraMTP/MTPSpawnProcessRunner.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

// Only harmless programs are run here; the transport's own command lines are checked with a recording
// runner, never run.

TEST(MTPSpawnProcessRunnerTests, exitStatusesComeBack)
{
    MTPSpawnProcessRunner runner;
    EXPECT_EQ(runner.run("/bin/true", {}), 0);
    EXPECT_EQ(runner.run("/bin/false", {}), 1);
    // Arguments go to the program one by one, untouched by any shell: a space or a ; stays in its argument.
    EXPECT_EQ(runner.run("/usr/bin/test", { "a b;c", "=", "a b;c" }), 0);
    EXPECT_EQ(runner.run("/usr/bin/test", { "a b", "=", "a" }), 1);
}

TEST(MTPSpawnProcessRunnerTests, aProgramThatCannotStartGivesNothing)
{
    MTPSpawnProcessRunner runner;
    EXPECT_EQ(runner.run("/nonexistent/program", {}), std::nullopt);
    EXPECT_EQ(runner.run("relative-name-is-not-searched", {}), std::nullopt);
}

TEST(MTPSpawnProcessRunnerTests, standardErrorIsDiscarded)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path()
        / ("MTPSpawnProcessRunnerTests-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // ls of a missing path writes to standard error and exits 2; nothing of it must reach ours.
    MTPSpawnProcessRunner runner;
    testing::internal::CaptureStderr();
    EXPECT_EQ(runner.run("/bin/ls", { (folder / "missing").string() }), 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    std::filesystem::remove_all(folder);
}

TEST(MTPSpawnProcessRunnerTests, aProgramStillRunningAtTheLimitIsStopped)
{
    MTPSpawnProcessRunner runner(std::chrono::milliseconds(50));
    EXPECT_EQ(runner.run("/bin/sleep", { "30" }), std::nullopt);
}
