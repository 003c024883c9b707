#pragma once

#include "Fixtures/OffMainThread.h"
#include "VelmoraTests/Services/Sync/SyncRunTestSupport.h"

#include <gtest/gtest.h>

// Downloads from a test's phone (the simulated iPhone, the fake adb tool or the simulated MTP phone) as
// the application makes them: the browser's listing of the phone's folder, and the download operations
// that the transfer queue's jobs run.
namespace SyncRunTesting {

// The Android file service that reaches the side's phone; none for the iPhone.
inline DeviceFileService* androidServiceOf(DeviceSide& side)
{
    if (auto* adb = dynamic_cast<ADBSide*>(&side))
        return &adb->service();
    if (auto* mtp = dynamic_cast<MTPSide*>(&side))
        return &mtp->service();
    return nullptr;
}

// The entry as the browser lists it in the side's phone folder.
inline FileItem listedEntry(DeviceSide& side, const QString& name)
{
    const QList<FileItem> items = offMainThread([&] {
        if (DeviceFileService* service = androidServiceOf(side))
            return service->listDirectory(side.remoteRoot(), side.device());
        return static_cast<iOSSide&>(side).connect()->listContents(side.remoteRoot());
    });
    for (const FileItem& item : items) {
        if (item.name == name)
            return item;
    }
    ADD_FAILURE() << "the phone lists no " << name.toStdString();
    return {};
}

// What the queue's job runs for a download of item to destination, called directly (off the GUI thread).
inline void downloadEntry(DeviceSide& side, const FileItem& item, const QString& destination)
{
    if (DeviceFileService* service = androidServiceOf(side)) {
        if (item.isDirectory)
            service->downloadDirectory(item, destination, side.device(), {});
        else
            service->downloadFile(item, destination, side.device(), {});
        return;
    }
    const std::shared_ptr<AFCClient> afc = static_cast<iOSSide&>(side).connect();
    if (item.isDirectory)
        afc->downloadDirectory(item.path, destination, {});
    else
        afc->downloadFile(item.path, destination, item.size, {});
}

} // namespace SyncRunTesting
