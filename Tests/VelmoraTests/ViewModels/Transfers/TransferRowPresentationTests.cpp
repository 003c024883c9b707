/*
 * Checks how TransferRowPresentation turns a TransferJob into what a queue row shows: the arrow
 * symbol for its direction, whether that symbol marks a failure, a progress fraction or a status
 * badge with its tone, whether the row can be cancelled, and the counts text. The job helper
 * builds each job with one long source path, which every case expects back unchanged as the title.
 * fractionDone is also tested on its own for how it clamps and what it gives when there is no
 * total.
 */
#include "ViewModels/Transfers/TransferRowPresentation.h"

#include <gtest/gtest.h>

namespace {

using Status = TransferJob::TransferStatus;
using Tone = TransferRowPresentation::BadgeTone;

// Builds a job of the given type and status; the progress stays empty unless a test passes one.
TransferJob job(TransferJob::TransferType type, Status status, TransferProgress progress = {})
{
    TransferJob result;
    result.type = type;
    result.status = status;
    result.sourcePath = QStringLiteral("a very long name of a file that was chosen.mov");
    result.progress = progress;
    return result;
}

TEST(TransferRowPresentationTest, EachStateShowsItsBarOrBadge)
{
    using Type = TransferJob::TransferType;
    struct Case {
        const char* name;
        TransferJob job;
        QString symbol;
        bool red;
        std::optional<double> progress;
        std::optional<QString> badge;
        Tone tone;
        bool cancellable;
    };
    // 100 of the current file's 200 bytes, with nothing completed yet, gives (0 + 100) / 200 =
    // 0.5, the bar the running case expects.
    const TransferProgress half {
        .totalFiles = 1, .totalBytes = 200, .currentFileBytes = 100, .currentFileTotal = 200
    };
    // Only the running row has a bar and no badge, while every other state has a badge and no bar.
    // Only running and queued rows can be cancelled, and only the failed row draws its symbol as a
    // failure.
    const Case cases[] = {
        { "running", job(Type::download, Status::inProgress, half), "arrow.down.circle.fill", false, 0.5,
            std::nullopt, Tone::secondary, true },
        { "queued", job(Type::upload, Status::queued), "arrow.up.circle.fill", false, std::nullopt, "Queued",
            Tone::secondary, true },
        { "completed", job(Type::download, Status::completed), "arrow.down.circle.fill", false, std::nullopt,
            "Completed", Tone::green, false },
        { "failed upload: red arrow", job(Type::upload, Status::failed), "arrow.up.circle.fill", true,
            std::nullopt, "Failed", Tone::red, false },
        { "cancelled download: accent arrow", job(Type::download, Status::cancelled),
            "arrow.down.circle.fill", false, std::nullopt, "Cancelled", Tone::orange, false },
    };
    for (const Case& test : cases) {
        const TransferRowPresentation row = TransferRowPresentation::of(test.job);
        EXPECT_EQ(row.symbolName, test.symbol) << test.name;
        EXPECT_EQ(row.symbolShowsFailure, test.red) << test.name;
        EXPECT_EQ(row.progress, test.progress) << test.name;
        EXPECT_EQ(row.badge, test.badge) << test.name;
        // The tone is compared only where a badge is expected, so the running case's tone is never
        // checked.
        if (test.badge)
            EXPECT_EQ(row.badgeTone, test.tone) << test.name;
        EXPECT_EQ(row.cancellable, test.cancellable) << test.name;
        EXPECT_EQ(row.title, test.job.sourcePath) << test.name;
    }
}

TEST(TransferRowPresentationTest, TheBarNeverGoesPastFullAndIsEmptyWithoutATotal)
{
    EXPECT_EQ(TransferRowPresentation::fractionDone({}), 0.0);
    // With a total of zero or below, the bar is empty rather than a fraction of it: a total of -4
    // with 3 completed gives 0.0.
    EXPECT_EQ(TransferRowPresentation::fractionDone({ .totalBytes = -4, .completedBytes = 3 }), 0.0);
    // 80 completed plus 50 of the current file is 130 of 100, and the fraction stops at 1.0.
    EXPECT_EQ(TransferRowPresentation::fractionDone(
                  { .totalBytes = 100, .completedBytes = 80, .currentFileBytes = 50 }),
        1.0);
    // (20 + 5) / 100 = 0.25, so the current file's bytes count along with the completed ones.
    EXPECT_EQ(TransferRowPresentation::fractionDone(
                  { .totalBytes = 100, .completedBytes = 20, .currentFileBytes = 5 }),
        0.25);
}

TEST(TransferRowPresentationTest, CountsJoinFilesAndBytes)
{
    const TransferJob running = job(TransferJob::TransferType::download, Status::inProgress,
        { .totalFiles = 10, .completedFiles = 3, .totalBytes = 4'000'000, .completedBytes = 1'200'000 });
    // Files read as completed/total and bytes as decimal megabytes with trailing zeros dropped:
    // 1,200,000 shows as 1.2 MB and 4,000,000 as 4 MB, joined by a bullet.
    EXPECT_EQ(TransferRowPresentation::of(running).detail, QStringLiteral("3/10 files \u2022 1.2 MB / 4 MB"));
}

} // namespace
