#pragma once

#include "Models/Devices/DeviceInfo.h"
#include "Models/Files/FileItem.h"

#include <QString>

#include <memory>
#include <optional>
#include <stop_token>

class AFCClient;
class DeviceFileService;

// Changes items on one browser pane's device: through the Android file service on an Android pane,
// else through the pane's AFC client, else (a pane without device access) not at all. A copy is taken
// when an operation starts and its calls run on a background thread, where they block; the AFC client
// stays alive as long as the copy holds it.
//
// The Android file service refuses a name its folder already holds; AFC would replace the item of that
// name (a rename or a move onto an existing file loses that file), so on an iOS pane the target folder is
// listed first and a taken name is refused in the same words.
class DeviceItemEditor {
public:
    // No device access: every operation does nothing.
    DeviceItemEditor() = default;
    // A request of stop (the pane goes) ends an operation's wait for the phone with OperationCancelled.
    static DeviceItemEditor forAndroid(
        DeviceFileService& service, const DeviceInfo& device, const std::stop_token& stop);
    static DeviceItemEditor forContainer(std::shared_ptr<AFCClient> client);

    bool hasDeviceAccess() const { return m_android != nullptr || m_client != nullptr; }
    bool isAndroid() const { return m_android != nullptr; }

    // Container paths: "/" followed by the name in "/", else the folder, "/" and the name.
    static QString childPath(const QString& folder, const QString& name);

    // Each returns whether it reached the device, and throws what the device or the service threw. A
    // folder is made only inside a parent folder that exists (else MissingFolder), and only where
    // nothing of its name is (else ItemNameTaken).
    bool createFolder(const QString& parentPath, const QString& name) const;
    bool remove(const FileItem& item) const;
    bool rename(const FileItem& item, const QString& newName) const;
    bool move(const FileItem& item, const QString& destinationFolder) const;

private:
    // Throws the service's refusal when the container folder holds an entry of that name other than
    // the item at exceptPath.
    void requireFreeName(const QString& folder, const QString& name, const QString& exceptPath) const;

    DeviceFileService* m_android = nullptr;
    std::optional<DeviceInfo> m_device;
    std::stop_token m_stop;
    std::shared_ptr<AFCClient> m_client;
};
