/*
 * Prints transfer progress, status and jobs as one line each for test failures. The job printer
 * reuses the status and progress printers, so their formats match inside a job.
 */
#pragma once

#include "Models/Transfers/TransferJob.h"

#include <ostream>

// Readable GoogleTest failure messages for transfer records.
inline void PrintTo(const TransferProgress& progress, std::ostream* out)
{
    *out << '{' << progress.completedFiles << '/' << progress.totalFiles << " files, "
         << progress.completedBytes << '/' << progress.totalBytes << " bytes, current "
         << progress.currentFileBytes << '/' << progress.currentFileTotal << '}';
}

// The status is quoted as its raw string value.
inline void PrintTo(TransferJob::TransferStatus status, std::ostream* out)
{
    *out << '"' << rawValue(status).toStdString() << '"';
}

inline void PrintTo(const TransferJob& job, std::ostream* out)
{
    *out << '{' << rawValue(job.type).toStdString() << " \"" << job.sourcePath.toStdString() << "\" -> \""
         << job.destinationPath.toStdString() << "\" ";
    PrintTo(job.status, out);
    *out << ' ';
    PrintTo(job.progress, out);
    // The error is appended only when the job has one.
    if (job.error)
        *out << " error \"" << job.error->toStdString() << '"';
    *out << '}';
}
