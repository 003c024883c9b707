/*
 * Describes one queued transfer: its direction, paths, state, counts and failure text. It also
 * declares the free functions that turn the type and status into their texts and back. Two rows
 * compare equal only when every member does.
 */
#pragma once

#include "Models/Transfers/TransferProgress.h"

#include <QString>
#include <QUuid>

#include <optional>

// One row of a window's transfer queue.
struct TransferJob {
    enum class TransferType { upload, download };
    enum class TransferStatus { queued, inProgress, completed, failed, cancelled };

    QUuid id;
    // A new job is a queued download unless set otherwise.
    TransferType type = TransferType::download;
    QString sourcePath;
    QString destinationPath;
    TransferStatus status = TransferStatus::queued;
    TransferProgress progress;
    std::optional<QString> error; // description of the error that ended a failed job

    bool operator==(const TransferJob&) const = default;
};

QString rawValue(TransferJob::TransferType type);
std::optional<TransferJob::TransferType> transferTypeFromRaw(const QString& raw);
QString rawValue(TransferJob::TransferStatus status);
std::optional<TransferJob::TransferStatus> transferStatusFromRaw(const QString& raw);
