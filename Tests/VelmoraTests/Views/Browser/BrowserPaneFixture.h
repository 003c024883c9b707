#pragma once

#include "Fixtures/EventWait.h"
#include "Fixtures/SimulatedAppDevice.h"
#include "Fixtures/TemporarySettings.h"
#include "Models/Devices/AppInfo.h"
#include "Services/Devices/FavoritesManager.h"
#include "ViewModels/Browser/FileBrowserViewModel.h"
#include "ViewModels/Transfers/TransferViewModel.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

// A browser pane on the simulated iPhone's app container (folders /Documents/Trips and /Inbox, files
// beside them), with a favourites store of its own and a transfer queue, as the path bar finds them.
class BrowserPaneFixture : public ::testing::Test {
protected:
    BrowserPaneFixture()
    {
        device.container->writeFile("/readme.txt", "hello");
        device.container->writeFile("/Documents/b.txt", "bb");
        device.container->writeFile("/Documents/Trips/a.txt", "a");
        device.container->makeFolder("/Inbox");
    }

    void TearDown() override
    {
        // Nothing may still run against the device when it goes.
        EXPECT_TRUE(waitUntil([&] { return !transfers->isBusy(); }));
        transfers.reset();
        viewModel.reset();
        QCoreApplication::processEvents();
    }

    static bool settle(const QFuture<void>& operation)
    {
        return waitUntil([&] { return operation.isFinished(); });
    }
    bool connectToApp()
    {
        return settle(viewModel->connect(SimulatedAppDevice::udid, SimulatedAppDevice::bundleId,
            QStringLiteral("Journal"), std::nullopt, std::nullopt));
    }
    // Opens each folder in turn, recording history.
    bool open(const QStringList& paths)
    {
        for (const QString& path : paths) {
            if (!settle(viewModel->navigateTo(path, true)))
                return false;
        }
        return true;
    }
    DeviceInfo iPhone() const
    {
        DeviceInfo phone;
        phone.udid = SimulatedAppDevice::udid;
        phone.platform = DevicePlatform::iOS;
        return phone;
    }
    static AppInfo journal()
    {
        return { SimulatedAppDevice::bundleId, QStringLiteral("Journal"), true, true };
    }

    SimulatedAppDevice device;
    TemporarySettings settingsFile;
    std::unique_ptr<QSettings> settings = settingsFile.open();
    FavoritesManager favorites { *settings };
    std::unique_ptr<FileBrowserViewModel> viewModel = std::make_unique<FileBrowserViewModel>(
        FileBrowserViewModel::Dependencies { .printLine = [](const QString&) {} });
    std::unique_ptr<TransferViewModel> transfers = std::make_unique<TransferViewModel>();
};
