/*
 * Checks, through tables of cases, how SyncProgress turns file and byte counts into the texts it
 * shows. A local helper builds each progress value and leaves the last two fields at their
 * defaults. Every row runs under SCOPED_TRACE, so a failing row is named in the output.
 */
#include "Fixtures/QtPrinters.h"
#include "Models/Sync/SyncProgress.h"

#include <gtest/gtest.h>

namespace {

// Arguments come completed-first, as completed files, total files, completed bytes, bytes of the
// file in flight, total bytes. The aggregate starts with the totals instead, so the helper
// reorders them.
SyncProgress figures(qint64 completedFiles, qint64 totalFiles, qint64 completedBytes, qint64 currentFileBytes,
    qint64 totalBytes)
{
    return SyncProgress { totalFiles, completedFiles, totalBytes, completedBytes, currentFileBytes, {}, {} };
}

} // namespace

TEST(SyncProgressTests, filesDescriptionTable)
{
    const struct {
        const char* name;
        SyncProgress progress;
        const char* expected;
    } cases[] = {
        { "no files", figures(0, 0, 0, 0, 0), "" },
        { "a negative total", figures(0, -1, 0, 0, 0), "" },
        { "before the first byte", figures(0, 5, 0, 0, 100), "0/5" },
        { "the file in flight counts", figures(2, 5, 0, 10, 100), "3/5" },
        { "between two files", figures(2, 5, 40, 0, 100), "2/5" },
        { "never above the total", figures(5, 5, 100, 7, 100), "5/5" },
    };
    // A file with bytes in flight counts as one more, capped at the total. So figures(2, 5, 0, 10,
    // 100) gives 3/5 and figures(5, 5, 100, 7, 100) stays at 5/5. A zero or negative total gives
    // an empty text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.progress.filesDescription(), QString::fromUtf8(c.expected));
    }
}

TEST(SyncProgressTests, progressPercentDescriptionTable)
{
    const struct {
        const char* name;
        SyncProgress progress;
        const char* expected;
    } cases[] = {
        { "no bytes", figures(0, 0, 0, 0, 0), "0%" },
        { "truncated, not rounded", figures(0, 1, 199, 0, 200), "99%" },
        { "finished and file in flight add up", figures(1, 2, 100, 50, 200), "75%" },
        { "more than the total counts as the total", figures(1, 1, 150, 100, 200), "100%" },
        { "a negative count counts as none", figures(0, 1, -50, 0, 200), "0%" },
        { "large totals", figures(0, 1, 5'000'000'000, 0, 10'000'000'000), "50%" },
    };
    // The percentage is done plus in-flight bytes over the total, truncated and kept within 0 to
    // 100. So (100 + 50) / 200 gives 75%, 199 / 200 gives 99%, and (150 + 100) / 200 gives 100%.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.progress.progressPercentDescription(), QString::fromUtf8(c.expected));
    }
}

TEST(SyncProgressTests, bytesDescriptionShowsTheDoneBytesOfTheTotal)
{
    EXPECT_EQ(figures(0, 0, 0, 0, 0).bytesDescription(), QStringLiteral("Zero KB / Zero KB"));
    // The done side includes the in-flight bytes, so 1,000,000 + 200,000 shows as 1.2 MB. In the
    // next line, 900 + 900 is capped at the 1000 total.
    EXPECT_EQ(figures(1, 3, 1'000'000, 200'000, 3'000'000).bytesDescription(), QStringLiteral("1.2 MB / 3 MB"));
    EXPECT_EQ(figures(1, 1, 900, 900, 1000).bytesDescription(), QStringLiteral("1 KB / 1 KB"));
}
