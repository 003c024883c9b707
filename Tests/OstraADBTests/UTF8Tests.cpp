/*
 * Checks the UTF-8 validator and the decoder against one table. decodeUTF8 must return the same
 * bytes as a string exactly when isValidUTF8 accepts them, and nothing otherwise.
 */
#include "OstraADB/UTF8.h"

#include <gtest/gtest.h>

#include <string>

// Names and banners from a device are taken as text only when they are well-formed UTF-8.
TEST(UTF8Test, AcceptsWellFormedTextAndRejectsEverythingElse)
{
    // what names the row in failure output through SCOPED_TRACE. text is a std::string so that
    // embedded NUL bytes survive.
    const struct {
        const char* what;
        std::string text;
        bool valid;
    } rows[] = {
        { "empty", "", true },
        { "ASCII with NUL", std::string("a\0b", 3), true },
        { "two bytes", "\xC3\xB8", true },
        { "three bytes", "\xE2\x82\xAC", true },
        { "four bytes", "\xF0\x9F\x93\xB1", true },
        { "highest code point", "\xF4\x8F\xBF\xBF", true },
        { "lone continuation", "\x80", false },
        { "overlong two bytes", "\xC0\xAF", false },
        { "overlong three bytes", "\xE0\x80\xAF", false },
        { "overlong four bytes", "\xF0\x80\x80\xAF", false },
        { "surrogate", "\xED\xA0\x80", false },
        { "above U+10FFFF", "\xF4\x90\x80\x80", false },
        { "lead byte F5", "\xF5\x80\x80\x80", false },
        { "cut short", "ok\xE2\x82", false },
        { "bad continuation", "\xE2\x28\xA1", false },
        { "FF", "\xFF", false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(OstraADBInternal::isValidUTF8(row.text), row.valid);
        // The same bytes viewed as unsigned octets, because decodeUTF8 takes a byte span rather
        // than a string.
        const std::span<const uint8_t> bytes(
            reinterpret_cast<const uint8_t*>(row.text.data()), row.text.size());
        // A valid row must round-trip unchanged, so decoding never rewrites well-formed input. An
        // invalid row yields no string at all.
        EXPECT_EQ(OstraADBInternal::decodeUTF8(bytes), row.valid ? std::optional(row.text) : std::nullopt);
    }
}
