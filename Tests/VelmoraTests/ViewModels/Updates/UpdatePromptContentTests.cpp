/*
 * Checks the static helpers that build the update prompt's texts: the availability and up-to-date
 * lines that name both versions, release notes whose escaped line breaks become real ones, and the
 * homepage link, which falls back to the product page passed in when the offer has none.
 */
#include "ViewModels/Updates/UpdatePromptContent.h"

#include <gtest/gtest.h>

TEST(UpdatePromptContentTests, namesBothVersions)
{
    const UpdateInfo update { .version = "1.3.0", .releaseNotes = "n" };
    EXPECT_EQ(UpdatePromptContent::availability(update, "1.2.1"),
        "Velmora 1.3.0 is now available (you have 1.2.1).");
    EXPECT_EQ(
        UpdatePromptContent::upToDateMessage("1.2.1"), "Velmora v1.2.1 is currently the newest version.");
}

TEST(UpdatePromptContentTests, escapedLineBreaksInNotesBecomeRealOnes)
{
    struct Case {
        QString notes;
        QString shown;
    };
    // In the C++ source "\\n" is a backslash followed by n, so escaped \n and \r\n each collapse
    // to one real newline, while text with no escapes, real newlines, markup and other escapes
    // such as \t is shown unchanged.
    const Case cases[] = {
        { "First.\\nSecond.", "First.\nSecond." },
        { "First.\\r\\nSecond.", "First.\nSecond." },
        { "Plain.", "Plain." },
        { "Real\nbreak", "Real\nbreak" },
        { "<b>bold</b> & \\t", "<b>bold</b> & \\t" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpdatePromptContent::releaseNotes(UpdateInfo { .version = "1", .releaseNotes = c.notes }),
            c.shown);
}

TEST(UpdatePromptContentTests, theHomepageIsTheOffersOwnUnlessItNamesNone)
{
    const QUrl product("https://brantholm.com/velmora/");
    EXPECT_EQ(UpdatePromptContent::homepageTarget(
                  UpdateInfo { .version = "1", .homepageUrl = "https://example.test/" }, product),
        "https://example.test/");
    // An empty homepage URL counts as no homepage, the same as leaving the field unset in the case
    // below.
    EXPECT_EQ(UpdatePromptContent::homepageTarget(UpdateInfo { .version = "1", .homepageUrl = "" }, product),
        product.toString());
    EXPECT_EQ(
        UpdatePromptContent::homepageTarget(UpdateInfo { .version = "1" }, product), product.toString());
}
