/*
 * Forwards each of the four transfers of the AndroidTransferBackend interface unchanged to the
 * DeviceFileService it holds by reference. The backend keeps no state of its own, so progress
 * reporting, cancellation through the stop token and the choice of device are all handled inside
 * that service.
 */
#include "DeviceFileTransferBackend.h"

#include "Services/Android/DeviceFileService.h"

DeviceFileTransferBackend::DeviceFileTransferBackend(DeviceFileService& service)
    : m_service(service)
{
}

void DeviceFileTransferBackend::uploadFile(const QString& localPath, const QString& remoteParentPath,
    const DeviceInfo& device, const ByteProgress& progress, std::stop_token stopToken)
{
    // The stop token is moved into the service call rather than copied; either way it keeps
    // sharing the stop state of the job's source.
    m_service.uploadFile(localPath, remoteParentPath, device, progress, std::move(stopToken));
}

void DeviceFileTransferBackend::downloadFile(const FileItem& item, const QString& localPath,
    const DeviceInfo& device, const ByteProgress& progress, std::stop_token stopToken)
{
    m_service.downloadFile(item, localPath, device, progress, std::move(stopToken));
}

void DeviceFileTransferBackend::uploadDirectory(const QString& localPath, const QString& remoteParentPath,
    const DeviceInfo& device, const DirectoryProgress& progress, std::stop_token stopToken)
{
    m_service.uploadDirectory(localPath, remoteParentPath, device, progress, std::move(stopToken));
}

void DeviceFileTransferBackend::downloadDirectory(const FileItem& item, const QString& localPath,
    const DeviceInfo& device, const DirectoryProgress& progress, std::stop_token stopToken)
{
    m_service.downloadDirectory(item, localPath, device, progress, std::move(stopToken));
}
