/*
 * Checks that DiagnosticsLogger::shared() hands every thread the same instance. That instance has
 * one logging category per area, each named under a common prefix.
 */
#include "Platform/DiagnosticsLogger.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(DiagnosticsLoggerTest, OneInstanceWithACategoryPerArea)
{
    // Eight threads ask for the instance at once. Each writes only its own slot, and join() makes
    // every write visible before the checks.
    std::vector<const DiagnosticsLogger*> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t index = 0; index < seen.size(); ++index)
        threads.emplace_back([&seen, index] { seen[index] = &DiagnosticsLogger::shared(); });
    for (auto& thread : threads)
        thread.join();
    for (const DiagnosticsLogger* logger : seen)
        EXPECT_EQ(logger, &DiagnosticsLogger::shared());

    const DiagnosticsLogger& logger = DiagnosticsLogger::shared();
    EXPECT_STREQ(logger.usb.categoryName(), "com.brantholm.velmora.usb");
    EXPECT_STREQ(logger.mtp.categoryName(), "com.brantholm.velmora.mtp");
    EXPECT_STREQ(logger.adb.categoryName(), "com.brantholm.velmora.adb");
    EXPECT_STREQ(logger.afc.categoryName(), "com.brantholm.velmora.afc");
    EXPECT_STREQ(logger.transfer.categoryName(), "com.brantholm.velmora.transfer");
    EXPECT_STREQ(logger.ui.categoryName(), "com.brantholm.velmora.ui");
}

} // namespace
