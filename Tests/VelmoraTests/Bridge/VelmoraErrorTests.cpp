/*
 * Checks the text of each VelmoraError factory and of the AFC error codes: a description is a
 * fixed prefix followed by its detail, and what() gives the same text as description().
 */
#include "Bridge/VelmoraError.h"

#include <gtest/gtest.h>

namespace {

TEST(VelmoraErrorTest, DescriptionsCarryTheirPrefixes)
{
    const std::pair<VelmoraError, const char*> cases[] = {
        { VelmoraError::deviceNotFound(QStringLiteral("abc")), "Device not found: abc" },
        { VelmoraError::lockdownFailed(QString()), "Lockdown error: " },
        { VelmoraError::serviceStartFailed(QStringLiteral("x failed: -3")), "Failed to start service: x failed: -3" },
        { VelmoraError::houseArrestFailed(QStringLiteral("InstallationLookupFailed")),
            "House Arrest error: InstallationLookupFailed" },
        { VelmoraError::afcError(AFCError::objectExists), "AFC Error: objectExists (code 16)" },
        { VelmoraError::instProxyFailed(QStringLiteral("browse")), "InstProxy error: browse" },
        { VelmoraError::fileIOError(QStringLiteral("Ünïcode")), "File I/O error: Ünïcode" },
        { VelmoraError::transferCancelled(), "Transfer was cancelled" },
    };
    for (const auto& [error, text] : cases) {
        // The Ünïcode row compares the QString with the literal decoded as UTF-8 and what() with
        // the literal's own bytes, so what() carries the description as UTF-8.
        EXPECT_EQ(error.description(), QString::fromUtf8(text));
        EXPECT_STREQ(error.what(), text);
    }
}

// Codes 0 to 23 map to the case of equal value, and 30 and 34 to muxError and sslError; the listed
// gaps and out-of-range values such as -1 or 1000 give std::nullopt.
TEST(AFCErrorTest, CodesWithoutACaseGiveNothing)
{
    for (std::int32_t code : { -1, 24, 25, 29, 35, 1000 })
        EXPECT_EQ(afcErrorFromRaw(code), std::nullopt) << code;
    for (std::int32_t code = 0; code <= 23; ++code)
        EXPECT_EQ(afcErrorFromRaw(code), static_cast<AFCError>(code));
    EXPECT_EQ(afcErrorFromRaw(30), AFCError::muxError);
    EXPECT_EQ(afcErrorFromRaw(34), AFCError::sslError);
}

// The text names the case together with its numeric code, for example dirNotEmpty with 33; success
// gets the same error prefix.
TEST(AFCErrorTest, DescriptionsNameTheCase)
{
    EXPECT_EQ(errorDescription(AFCError::objectNotFound), QStringLiteral("AFC Error: objectNotFound (code 8)"));
    EXPECT_EQ(errorDescription(AFCError::dirNotEmpty), QStringLiteral("AFC Error: dirNotEmpty (code 33)"));
    EXPECT_EQ(errorDescription(AFCError::success), QStringLiteral("AFC Error: success (code 0)"));
    EXPECT_EQ(errorDescription(AFCError::internalError), QStringLiteral("AFC Error: internalError (code 23)"));
}

} // namespace
