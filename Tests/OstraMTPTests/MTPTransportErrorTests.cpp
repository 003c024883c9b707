/*
 * These tests check the message each error factory produces through both what() and description(),
 * plus each error's kind, text and equality. They also check that an error bound as a
 * std::exception still reports its message.
 */
#include <OstraMTP/MTPTransportError.h>
#include <gtest/gtest.h>

TEST(MTPTransportErrorTests, descriptions)
{
    struct Row {
        MTPTransportError error;
        const char* description;
    };
    // An underlying error prefixes its text with "MTP Transport error: ", even when the text is
    // empty. Every other kind has a fixed message.
    const Row rows[] = {
        { MTPTransportError::underlying("USB Read failed: 0x-1ffffd13"),
            "MTP Transport error: USB Read failed: 0x-1ffffd13" },
        { MTPTransportError::underlying(""), "MTP Transport error: " },
        { MTPTransportError::notConnected(), "MTP USB Transport is not connected." },
        { MTPTransportError::timeout(), "MTP USB read/write operation timed out." },
        { MTPTransportError::pipeStalled(), "MTP USB bulk pipe stalled." },
        { MTPTransportError::exclusiveAccessDenied(), "Exclusive access denied by the gvfsd-mtp daemon." },
        { MTPTransportError::bufferOverflow(), "MTP USB buffer overflow." },
        { MTPTransportError::connectionClosed(), "MTP connection was closed." },
        { MTPTransportError::invalidPacketHeader(), "Received invalid MTP container packet header." },
    };
    for (const Row& row : rows) {
        // what() and description() must give the same text for every kind.
        EXPECT_STREQ(row.error.what(), row.description);
        EXPECT_EQ(row.error.description(), row.description);
    }
}

TEST(MTPTransportErrorTests, kindsAndEquality)
{
    EXPECT_EQ(MTPTransportError::underlying("x").kind(), MTPTransportError::Kind::underlying);
    EXPECT_EQ(MTPTransportError::underlying("x").text(), "x");
    // Kinds other than underlying carry an empty text.
    EXPECT_EQ(MTPTransportError::timeout().text(), "");
    // Equality compares the text as well as the kind.
    EXPECT_EQ(MTPTransportError::underlying("x"), MTPTransportError::underlying("x"));
    EXPECT_NE(MTPTransportError::underlying("x"), MTPTransportError::underlying("y"));
    EXPECT_NE(MTPTransportError::timeout(), MTPTransportError::notConnected());
    // Binding to a std::exception reference shows the error derives from it and that what() still
    // yields the specific message.
    const std::exception& asStd = MTPTransportError::timeout();
    EXPECT_STREQ(asStd.what(), "MTP USB read/write operation timed out.");
}
