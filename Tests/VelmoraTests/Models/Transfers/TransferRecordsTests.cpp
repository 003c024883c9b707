/*
 * Checks the text forms of transfer progress, and the raw strings for transfer types and statuses.
 * Progress texts show counts past their totals as the totals. Raw-value parsing matches the exact
 * spelling and case, and returns std::nullopt for anything else.
 */
#include "Fixtures/TransferPrinting.h"
#include "Models/Transfers/TransferJob.h"

#include <gtest/gtest.h>

namespace {

TEST(TransferProgressTest, Descriptions)
{
    struct Case {
        TransferProgress progress;
        const char* files;
        const char* bytes;
    };
    // In the middle case the in-flight bytes join the done bytes (1,000,000 + 200,000 gives 1.2
    // MB), but the file count stays 3/10, unlike SyncProgress. currentFileTotal shows in neither
    // text. In the last case 900 + 500 is capped at 1000, giving 1 KB.
    const Case cases[] = {
        { {}, "0/0 files", "Zero KB / Zero KB" },
        { { .totalFiles = 10, .completedFiles = 3, .totalBytes = 5'000'000, .completedBytes = 1'000'000,
              .currentFileBytes = 200'000, .currentFileTotal = 900'000 },
            "3/10 files", "1.2 MB / 5 MB" },
        // Counts past the totals are shown as the totals.
        { { .totalFiles = 10, .completedFiles = 12, .totalBytes = 1'000, .completedBytes = 900,
              .currentFileBytes = 500 },
            "10/10 files", "1 KB / 1 KB" },
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(testCase.progress.fileCountDescription(), QString::fromLatin1(testCase.files));
        EXPECT_EQ(testCase.progress.bytesDescription(), QString::fromLatin1(testCase.bytes));
    }
}

TEST(TransferJobTest, RawValues)
{
    EXPECT_EQ(rawValue(TransferJob::TransferType::upload), QStringLiteral("Upload"));
    EXPECT_EQ(transferTypeFromRaw(QStringLiteral("Download")), TransferJob::TransferType::download);
    // Parsing is case-sensitive, so lower-case "download" is not accepted.
    EXPECT_EQ(transferTypeFromRaw(QStringLiteral("download")), std::nullopt);

    const std::pair<TransferJob::TransferStatus, const char*> statuses[] = {
        { TransferJob::TransferStatus::queued, "Queued" },
        { TransferJob::TransferStatus::inProgress, "In Progress" },
        { TransferJob::TransferStatus::completed, "Completed" },
        { TransferJob::TransferStatus::failed, "Failed" },
        { TransferJob::TransferStatus::cancelled, "Cancelled" },
    };
    // Each status must round-trip: its raw text parses back to the same status.
    for (const auto& [status, text] : statuses) {
        EXPECT_EQ(rawValue(status), QString::fromLatin1(text));
        EXPECT_EQ(transferStatusFromRaw(QString::fromLatin1(text)), status);
    }
    // Only the exact "In Progress" capitalisation parses.
    EXPECT_EQ(transferStatusFromRaw(QStringLiteral("In progress")), std::nullopt);
}

} // namespace
