/*
 * Turns transfer types and statuses into the texts that stand for them, and back. The reverse
 * lookups try every case in turn against rawValue, so each text is written once and the two
 * directions cannot drift apart.
 */
#include "TransferJob.h"

#include <array>

namespace {

// Every case the reverse lookups try; a case left out here still has a text but can never be read
// back.
constexpr std::array allTypes { TransferJob::TransferType::upload, TransferJob::TransferType::download };
constexpr std::array allStatuses { TransferJob::TransferStatus::queued, TransferJob::TransferStatus::inProgress,
    TransferJob::TransferStatus::completed, TransferJob::TransferStatus::failed,
    TransferJob::TransferStatus::cancelled };

} // namespace

QString rawValue(TransferJob::TransferType type)
{
    return type == TransferJob::TransferType::upload ? QStringLiteral("Upload") : QStringLiteral("Download");
}

// Exact, case-sensitive match: "upload" or any unknown text gives nothing.
std::optional<TransferJob::TransferType> transferTypeFromRaw(const QString& raw)
{
    for (auto type : allTypes) {
        if (rawValue(type) == raw)
            return type;
    }
    return std::nullopt;
}

QString rawValue(TransferJob::TransferStatus status)
{
    switch (status) {
    case TransferJob::TransferStatus::queued:
        return QStringLiteral("Queued");
    case TransferJob::TransferStatus::inProgress:
        return QStringLiteral("In Progress");
    case TransferJob::TransferStatus::completed:
        return QStringLiteral("Completed");
    case TransferJob::TransferStatus::failed:
        return QStringLiteral("Failed");
    case TransferJob::TransferStatus::cancelled:
        return QStringLiteral("Cancelled");
    }
    Q_UNREACHABLE();
}

// Same exact match as for types: "In Progress" reads back, "in progress" gives nothing.
std::optional<TransferJob::TransferStatus> transferStatusFromRaw(const QString& raw)
{
    for (auto status : allStatuses) {
        if (rawValue(status) == raw)
            return status;
    }
    return std::nullopt;
}
