#pragma once

#include "Bridge/VelmoraError.h"
#include "Models/Transfers/TransferJob.h"
#include "Platform/OperationCancelled.h"

#include <QString>

#include <exception>

// How a transfer ended, as tests compare it: "success", "cancelled", the error's description, or "other".
inline QString outcomeText(const std::exception_ptr& error)
{
    if (!error)
        return QStringLiteral("success");
    try {
        std::rethrow_exception(error);
    } catch (const OperationCancelled&) {
        return QStringLiteral("cancelled");
    } catch (const VelmoraError& failure) {
        return failure.description();
    } catch (...) {
        return QStringLiteral("other");
    }
}

// A queued job has ended once it is neither waiting nor running.
inline bool hasEnded(const TransferJob& job)
{
    return job.status != TransferJob::TransferStatus::queued
        && job.status != TransferJob::TransferStatus::inProgress;
}
