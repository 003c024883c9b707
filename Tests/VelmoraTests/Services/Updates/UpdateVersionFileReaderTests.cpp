/*
 * Tests the reader that turns a version file body into UpdateInfo or throws UpdateCheckError. It
 * tries a strict decode first; when that fails, it repairs unterminated lines, decodes again, and
 * as a last resort picks members apart one by one. Failures surface as the thrown error's code,
 * which failureCode reads.
 */
#include "Bridge/UpdateCheckError.h"
#include "Services/Updates/UpdateVersionFileReader.h"

#include <gtest/gtest.h>

namespace {

// Returns the code of the UpdateCheckError that read throws, or 0 when read accepts the body; any
// other exception type propagates.
int failureCode(const QByteArray& body)
{
    try {
        UpdateVersionFileReader::read(body);
    } catch (const UpdateCheckError& error) {
        return error.code();
    }
    return 0;
}

} // namespace

TEST(UpdateVersionFileReaderTests, readsAWellFormedFileWithEveryMember)
{
    const UpdateInfo info = UpdateVersionFileReader::read(R"({
        "version": "1.3.0", "build": 130, "release_notes": "Faster transfers.\nFixes.",
        "download_url": "https://example.test/v.tar", "homepage_url": "https://example.test/",
        "pub_date": "2026-11-02", "mandatory": true, "channel": "stable" })");
    // The channel member has no field in UpdateInfo and is dropped.
    EXPECT_EQ(info,
        (UpdateInfo { .version = "1.3.0",
            .build = 130,
            .releaseNotes = "Faster transfers.\nFixes.",
            .downloadUrl = "https://example.test/v.tar",
            .homepageUrl = "https://example.test/",
            .pubDate = "2026-11-02",
            .mandatory = true }));
}

TEST(UpdateVersionFileReaderTests, optionalMembersMayBeAbsentOrNull)
{
    // A null homepage counts as absent, so every unnamed field keeps its default.
    const UpdateInfo info = UpdateVersionFileReader::read(
        R"({"version": "1.3.0", "release_notes": "n", "homepage_url": null})");
    EXPECT_EQ(info, (UpdateInfo { .version = "1.3.0", .releaseNotes = "n" }));
}

TEST(UpdateVersionFileReaderTests, aFileWithoutReleaseNotesIsReadByTheFallback)
{
    const UpdateInfo info = UpdateVersionFileReader::read(
        R"({"version": "1.3.0", "build": 130, "homepage_url": "https://example.test/", "mandatory": true})");
    // Without release notes the strict decode fails and the fallback supplies defaultReleaseNotes.
    // The fallback keeps the version and homepage but leaves build unset and mandatory false,
    // although the file gives 130 and true.
    EXPECT_EQ(info,
        (UpdateInfo { .version = "1.3.0",
            .releaseNotes = UpdateVersionFileReader::defaultReleaseNotes,
            .homepageUrl = "https://example.test/",
            .mandatory = false }));
}

TEST(UpdateVersionFileReaderTests, anUnterminatedNotesLineIsRepairedAndDecoded)
{
    // The notes string ends at a newline with no closing quote. The repair closes it before
    // download_url, and the second decode then reads every member, build included.
    const QByteArray body = "{\"version\": \"1.3.0\", \"release_notes\": \"Line one\n"
                            "\"download_url\": \"https://example.test/v.tar\", \"build\": 7}";
    const UpdateInfo info = UpdateVersionFileReader::read(body);
    EXPECT_EQ(info,
        (UpdateInfo { .version = "1.3.0",
            .build = 7,
            .releaseNotes = "Line one",
            .downloadUrl = "https://example.test/v.tar" }));
}

TEST(UpdateVersionFileReaderTests, aMalformedFileOneMemberPerLineIsPickedApartVerbatim)
{
    // The repair also puts a quote after the opening brace and each comma, so the decode fails again
    // and the values are taken as written, escapes and all.
    const QByteArray body = "{\n"
                            "  \"version\": \"1.4.0\",\n"
                            "  \"release_notes\": \"First.\\nSecond.\",\n"
                            "  \"homepage_url\": \"https://example.test/velmora\"\n"
                            "  \"build\": 12\n"
                            "}";
    const UpdateInfo info = UpdateVersionFileReader::read(body);
    EXPECT_EQ(info,
        (UpdateInfo { .version = "1.4.0",
            .releaseNotes = "First.\\nSecond.",
            .homepageUrl = "https://example.test/velmora",
            .mandatory = false }));
}

TEST(UpdateVersionFileReaderTests, bodiesWithoutAReadableVersionFail)
{
    // None of these bodies has a string version the reader can take: empty, not JSON, numeric,
    // missing, an array, an empty version with trailing text, odd leading bytes, and an HTML page.
    // Each one gives code -2.
    const QByteArray cases[] = {
        "",
        "not json at all",
        R"({"version": 130, "release_notes": "n"})",
        R"({"release_notes": "n"})",
        R"(["version", "1.3.0"])",
        R"({"version": "", "release_notes": "n"} trailing)",
        "\xff\xfe{\"version\": \"1.3.0\"",
        "<html><body>Bad gateway</body></html>",
    };
    for (const QByteArray& body : cases)
        EXPECT_EQ(failureCode(body), -2) << body.toStdString();
}

TEST(UpdateVersionFileReaderTests, aMemberOfTheWrongTypeFailsTheStrictDecode)
{
    // The strict decode rejects a fractional build, a string mandatory and a numeric pub_date, but
    // accepts an integer build.
    EXPECT_FALSE(UpdateVersionFileReader::decode(R"({"version": "1", "release_notes": "n", "build": 1.5})"));
    EXPECT_FALSE(
        UpdateVersionFileReader::decode(R"({"version": "1", "release_notes": "n", "mandatory": "yes"})"));
    EXPECT_FALSE(UpdateVersionFileReader::decode(R"({"version": "1", "release_notes": "n", "pub_date": 3})"));
    EXPECT_TRUE(UpdateVersionFileReader::decode(R"({"version": "1", "release_notes": "n", "build": 2})"));
}

TEST(UpdateVersionFileReaderTests, theRepairClosesLinesBeforeKnownKeysOnly)
{
    // Before a line holding pub_date, the repair inserts a closing quote and a comma, and it
    // leaves a line holding release_notes alone. Before build it inserts them even after an
    // existing comma and indents the key by two spaces.
    EXPECT_EQ(UpdateVersionFileReader::repair("\"a\": \"x\n  \"pub_date\": \"d\""),
        "\"a\": \"x\",\n  \"pub_date\": \"d\"");
    EXPECT_EQ(UpdateVersionFileReader::repair("\"a\": \"x\n  \"release_notes\": \"d\""),
        "\"a\": \"x\n  \"release_notes\": \"d\"");
    EXPECT_EQ(
        UpdateVersionFileReader::repair("\"a\": \"x\",\n\"build\": 1"), "\"a\": \"x\",\",\n  \"build\": 1");
}
