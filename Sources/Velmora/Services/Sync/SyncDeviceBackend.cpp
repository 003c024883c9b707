#include "SyncDeviceBackend.h"

#include "Services/Sync/SyncDestinationChanged.h"

void SyncDeviceBackend::uploadFileOver(const QString& localPath, const QString& remotePath,
    const std::optional<SyncFileEntry>& expected, const ByteProgress& progress)
{
    // A backend that cannot look within its copy looks just before it.
    if (fileEntry(remotePath) != expected)
        throw SyncDestinationChanged(remotePath);
    uploadFile(localPath, remotePath, progress);
}
