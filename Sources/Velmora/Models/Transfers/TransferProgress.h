#pragma once

#include <QString>

// File and byte counts of a running transfer.
struct TransferProgress {
    qint64 totalFiles = 0;
    qint64 completedFiles = 0;
    qint64 totalBytes = 0;
    qint64 completedBytes = 0; // bytes of the finished files
    qint64 currentFileBytes = 0; // bytes moved so far of the file in progress
    qint64 currentFileTotal = 0;

    // "<done>/<total> files"
    QString fileCountDescription() const;
    // "<done> / <total>" as byte-count texts
    QString bytesDescription() const;

    bool operator==(const TransferProgress&) const = default;
};
