#pragma once

// The transfer queue over the real Android file service, against the simulated phones and the fake adb
// tool of TransferFixture.

#include "VelmoraTests/Services/Android/DeviceFileServiceTransferTestSupport.h"

#include "Fixtures/EventWait.h"
#include "Services/Android/DeviceFileTransferBackend.h"
#include "ViewModels/Transfers/TransferViewModel.h"

#include <QCoreApplication>

#include <memory>

namespace DeviceFileServiceTesting {

class AndroidTransferQueueFixture : public TransferFixture {
protected:
    using Status = TransferJob::TransferStatus;

    void SetUp() override
    {
        TransferFixture::SetUp();
        viewModel
            = std::make_unique<TransferViewModel>(std::make_shared<DeviceFileTransferBackend>(service()));
    }

    void TearDown() override
    {
        // Every job has ended, and let go of what it used, before the service and the phones go.
        EXPECT_TRUE(waitUntil([&] { return !viewModel->isBusy(); }));
        QCoreApplication::processEvents();
        viewModel.reset();
        TransferFixture::TearDown();
    }

    TransferJob jobOf(const QUuid& id) const { return viewModel->job(id).value_or(TransferJob()); }
    bool waitUntilEnded(const QUuid& id) const
    {
        return waitUntil([&] {
            const Status status = jobOf(id).status;
            return status == Status::completed || status == Status::failed;
        });
    }

    std::unique_ptr<TransferViewModel> viewModel;
};

} // namespace DeviceFileServiceTesting
