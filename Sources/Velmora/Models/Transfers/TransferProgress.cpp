/*
 * Formats a transfer's counts for display, capping what is done at the total, so 7 of 5 files
 * shows "5/5 files".
 */
#include "TransferProgress.h"

#include "Platform/ByteCountFormat.h"

#include <algorithm>

QString TransferProgress::fileCountDescription() const
{
    return QStringLiteral("%1/%2 files").arg(std::min(completedFiles, totalFiles)).arg(totalFiles);
}

QString TransferProgress::bytesDescription() const
{
    const qint64 done = std::min(totalBytes, completedBytes + currentFileBytes);
    return formatByteCount(done) + QStringLiteral(" / ") + formatByteCount(totalBytes);
}
