#pragma once

#include "Models/Devices/DeviceInfo.h"
#include "Models/Files/FileItem.h"
#include "Models/Transfers/TransferProgress.h"

#include <QString>

#include <functional>
#include <stop_token>

// The four Android transfers that the transfer queue runs, each addressed to the phone it is given.
// The application's implementation goes through the Android file service; tests put a fake in its
// place. Every operation blocks (call it off the GUI thread), reports progress synchronously before it
// returns, and throws what failed, OperationCancelled when it noticed the stop request.
class AndroidTransferBackend {
public:
    // (bytes moved so far, the total the transfer reports)
    using ByteProgress = std::function<void(qint64, qint64)>;
    using DirectoryProgress = std::function<void(const TransferProgress&)>;

    virtual ~AndroidTransferBackend() = default;

    // Sends a local file into the phone folder remoteParentPath, under its own name.
    virtual void uploadFile(const QString& localPath, const QString& remoteParentPath,
        const DeviceInfo& device, const ByteProgress& progress, std::stop_token stopToken)
        = 0;
    // Copies a listed phone file to localPath (the new file's own path).
    virtual void downloadFile(const FileItem& item, const QString& localPath, const DeviceInfo& device,
        const ByteProgress& progress, std::stop_token stopToken)
        = 0;
    // Recreates a local folder and everything below it inside the phone folder remoteParentPath.
    virtual void uploadDirectory(const QString& localPath, const QString& remoteParentPath,
        const DeviceInfo& device, const DirectoryProgress& progress, std::stop_token stopToken)
        = 0;
    // Copies a phone folder and everything below it into the local folder localPath.
    virtual void downloadDirectory(const FileItem& item, const QString& localPath, const DeviceInfo& device,
        const DirectoryProgress& progress, std::stop_token stopToken)
        = 0;
};
