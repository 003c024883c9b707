#include "SyncDeviceBackend.h"

#include "Services/Sync/SyncDestinationChanged.h"
#include "Services/Sync/SyncUploadSource.h"

void SyncDeviceBackend::uploadFileOver(const SyncUploadSource& source, const QString& remotePath,
    const std::optional<SyncFileEntry>& expected, const ByteProgress& progress)
{
    // A backend that cannot look within its copy looks just before it; one that cannot copy from an
    // open file reads the name again, never through a link.
    if (fileEntry(remotePath) != expected)
        throw SyncDestinationChanged(remotePath);
    uploadFile(source.path(), remotePath, progress);
}
