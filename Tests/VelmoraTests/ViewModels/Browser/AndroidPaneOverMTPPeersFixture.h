#pragma once

// Browser panes of an Android phone over MTP, with the transfer queues of their windows, over one of two
// peers: the simulated phone answering the MTP client directly, or the same phone behind the USB seam
// (SimulatedUSBPhone), where the kernel's claims and the transport's packets are played as well. A test
// fills the phone, then calls makeService() and makes its panes with paneOn().

#include "VelmoraTests/Services/Android/DeviceFileServiceTransferTestSupport.h"

#include "Fixtures/EventWait.h"
#include "Fixtures/RecordingMTPProcessRunner.h"
#include "Fixtures/SimulatedUSBPhone.h"
#include "ViewModels/Browser/FileBrowserController.h"
#include "ViewModels/Transfers/TransferViewModel.h"

#include <OstraMTP/USBMTPTransport.h>

#include <QFuture>

#include <memory>
#include <ostream>

namespace DeviceFileServiceTesting {

enum class MTPPeer { simulatedPhone, usbSeam };

inline const char* nameOf(MTPPeer peer)
{
    return peer == MTPPeer::simulatedPhone ? "SimulatedPhone" : "USBSeam";
}

inline void PrintTo(MTPPeer peer, std::ostream* out)
{
    *out << nameOf(peer);
}

class AndroidPaneOverMTPPeersFixture : public TransferFixture {
protected:
    // The service the panes and queues share, talking to the phone over the peer.
    void makeService(MTPPeer peer)
    {
        DeviceFileService::Dependencies dependencies = transferDependencies();
        if (peer == MTPPeer::usbSeam) {
            usb = std::make_shared<SimulatedUSBPhone>(phone, mtp.vendorId, mtp.productId);
            dependencies.transportFactory = [bus = usb, processes = processes](const DeviceInfo& device) {
                return std::make_shared<USBMTPTransport>(
                    device.vendorId, device.productId, bus, processes, [](std::chrono::milliseconds) {});
            };
        }
        files = std::make_unique<DeviceFileService>(std::move(dependencies));
    }

    // A pane at DCIM whose transfers go to the queue of its window.
    std::unique_ptr<FileBrowserController> paneOn(TransferViewModel& queue) const
    {
        FileBrowserController::Inputs inputs;
        inputs.device = mtp;
        inputs.initialPath = QStringLiteral("/sdcard/DCIM");
        FileBrowserViewModel::Dependencies browsing;
        browsing.androidFiles = files.get();
        browsing.printLine = [](const QString&) {};
        browsing.privateRoot = privateRoot.filePath("private");
        return std::make_unique<FileBrowserController>(
            inputs, FileBrowserController::Environment {}, queue, browsing);
    }

    // Once the service is gone: over the USB seam, no transport kept the phone open, and the transport
    // broke none of the bus's rules.
    void expectThePhoneLetGo() const
    {
        if (!usb)
            return;
        EXPECT_EQ(usb->openHandleCount(), 0) << "a transport kept the phone";
        for (const std::string& violation : usb->violations())
            ADD_FAILURE() << violation;
    }

    static bool settle(const QFuture<void>& operation)
    {
        return waitUntil([&] { return operation.isFinished(); });
    }

    std::shared_ptr<RecordingMTPProcessRunner> processes = std::make_shared<RecordingMTPProcessRunner>();
    std::shared_ptr<SimulatedUSBPhone> usb;
    std::unique_ptr<DeviceFileService> files;
};

} // namespace DeviceFileServiceTesting
