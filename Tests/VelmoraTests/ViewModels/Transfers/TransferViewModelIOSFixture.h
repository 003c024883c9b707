/*
 * Builds a harness that pairs a simulated device, whose container gets a /Documents folder, with
 * an AFC client connected to it and a transfer view model, plus a temporary local folder for
 * source files. Tests write local files with writeLocal, start uploads into the container with
 * upload, poll a job until it ends with waitUntilEnded, and inspect what landed in the container
 * through containerEntries. TearDown waits until the view model is idle, destroys it, and only
 * then expects the fixture to hold the last reference to the client before dropping it.
 */
#pragma once

// The transfer queue over the simulated iPhone: rows of real jobs run by a real AFC client.

#include "Fixtures/EventWait.h"
#include "Fixtures/FakeAndroidTransferBackend.h"
#include "Fixtures/SimulatedAppDevice.h"
#include "Fixtures/TransferPrinting.h"
#include "Services/iOS/AFCClient.h"
#include "ViewModels/Transfers/TransferViewModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

class TransferViewModelIOSFixture : public ::testing::Test {
protected:
    using Status = TransferJob::TransferStatus;

    void SetUp() override
    {
        // If the temporary folder could not be made, the test stops here before any device or view
        // model is set up.
        ASSERT_TRUE(m_local.isValid());
        device.container->makeFolder(QStringLiteral("/Documents"));
        client = device.connect();
        // The Android backend is a fake; jobs started through upload pass false with the AFC
        // client, so they take the iOS path.
        viewModel = std::make_unique<TransferViewModel>(std::make_shared<FakeAndroidTransferBackend>());
    }

    void TearDown() override
    {
        // Every job has ended and let the client go before the device goes.
        EXPECT_TRUE(waitUntil([&] { return !viewModel->isBusy(); }));
        // Delivers the notices that ended jobs already posted, so none arrives after the view
        // model is destroyed.
        QCoreApplication::processEvents();
        viewModel.reset();
        // A count of one means no job still holds a copy of the client.
        EXPECT_EQ(client.use_count(), 1);
        client.reset();
    }

    QString localPath(const QString& name) const { return m_local.filePath(name); }
    QString writeLocal(const QString& name, const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(localPath(name)).path());
        QFile file(localPath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return file.fileName();
    }

    // Sends a file or folder from the temporary directory into remoteFolder through the shared
    // client; no device info is passed.
    QUuid upload(const QString& name, const QString& remoteFolder = QStringLiteral("/Documents"))
    {
        return viewModel->enqueueUpload(localPath(name), remoteFolder, client, false, std::nullopt);
    }
    // An unknown id yields a default TransferJob, so assertions fail on its fields instead of
    // reading an empty optional.
    TransferJob jobOf(const QUuid& id) const { return viewModel->job(id).value_or(TransferJob()); }
    // True once the job has left queued and inProgress, however it ended; false if waitUntil gives
    // up first.
    bool waitUntilEnded(const QUuid& id) const
    {
        return waitUntil([&] {
            const Status status = jobOf(id).status;
            return status != Status::queued && status != Status::inProgress;
        });
    }

    // Everything a folder of the container holds, hidden names included.
    QStringList containerEntries(const QString& folder) const
    {
        // Sorting by name keeps the comparisons with expected lists stable.
        return QDir(device.container->localPath(folder))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    SimulatedAppDevice device;
    std::shared_ptr<AFCClient> client;
    std::unique_ptr<TransferViewModel> viewModel;

private:
    QTemporaryDir m_local;
};
