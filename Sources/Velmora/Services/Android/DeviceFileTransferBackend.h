#pragma once

#include "Services/Android/AndroidTransferBackend.h"

class DeviceFileService;

// The Android transfers of the transfer queue, carried out by the Android file service for the phone
// each job names.
class DeviceFileTransferBackend : public AndroidTransferBackend {
public:
    // service must outlive every job that runs through this backend (the shared service does).
    explicit DeviceFileTransferBackend(DeviceFileService& service);

    void uploadFile(const QString& localPath, const QString& remoteParentPath, const DeviceInfo& device,
        const ByteProgress& progress, std::stop_token stopToken) override;
    void downloadFile(const FileItem& item, const QString& localPath, const DeviceInfo& device,
        const ByteProgress& progress, std::stop_token stopToken) override;
    void uploadDirectory(const QString& localPath, const QString& remoteParentPath, const DeviceInfo& device,
        const DirectoryProgress& progress, std::stop_token stopToken) override;
    void downloadDirectory(const FileItem& item, const QString& localPath, const DeviceInfo& device,
        const DirectoryProgress& progress, std::stop_token stopToken) override;

private:
    DeviceFileService& m_service;
};
