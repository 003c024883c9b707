#pragma once

#include "Models/Devices/DeviceInfo.h"
#include "Models/Files/FileItem.h"

#include <QPointer>

#include <memory>
#include <optional>
#include <utility>

class AFCClient;
class TransferViewModel;

// One device entry that a drag out of the browser promises as a file: what to fetch (the entry, on an
// Android phone or through an app container's AFC client) and the transfer queue of the window the drag
// began in, which fetches it when the receiver asks. The AFC client is held for as long as the promise
// lives, also when the pane that began the drag is gone by then; the transfer queue belongs to its
// window, and a promise asked for after that window closed fails.
class FilePromisePayload {
public:
    FilePromisePayload(FileItem item, bool isAndroid, std::shared_ptr<AFCClient> afcClient,
        QPointer<TransferViewModel> transferVM, std::optional<DeviceInfo> device)
        : m_item(std::move(item))
        , m_isAndroid(isAndroid)
        , m_afcClient(std::move(afcClient))
        , m_transferVM(std::move(transferVM))
        , m_device(std::move(device))
    {
    }

    const FileItem& item() const { return m_item; }
    bool isAndroid() const { return m_isAndroid; }
    // Absent on an Android phone.
    const std::shared_ptr<AFCClient>& afcClient() const { return m_afcClient; }
    // Null once the window is gone.
    TransferViewModel* transferVM() const;
    // The phone an Android entry is fetched from.
    const std::optional<DeviceInfo>& device() const { return m_device; }

private:
    FileItem m_item;
    bool m_isAndroid;
    std::shared_ptr<AFCClient> m_afcClient;
    QPointer<TransferViewModel> m_transferVM;
    std::optional<DeviceInfo> m_device;
};
