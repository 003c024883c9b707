#pragma once

// A browser pane without a window over the real Android file service, on both of the service fixture's
// phones: the simulated MTP phone and the phone the fake adb tool plays. A test fills them in its SetUp,
// then makes the pane with makePane().

#include "FileBrowserTestSupport.h"
#include "VelmoraTests/Services/Android/DeviceFileServiceTestSupport.h"

#include "Fixtures/EventWait.h"
#include "Fixtures/FakeADB.h"
#include "ViewModels/Browser/FileBrowserViewModel.h"

#include <QByteArray>
#include <QFile>
#include <QFuture>

#include <memory>

namespace DeviceFileServiceTesting {

class AndroidPaneFixture : public ServiceFixture {
protected:
    // The service, with the fake tool as its adb, and the pane on it.
    void makePane()
    {
        service = std::make_unique<DeviceFileService>(
            dependencies(ADBToolLocator(QStringList { fake.adbPath() })));
        FileBrowserViewModel::Dependencies browsing;
        browsing.androidFiles = service.get();
        viewModel = std::make_unique<FileBrowserViewModel>(browsing);
    }

    void TearDown() override
    {
        viewModel.reset();
        EXPECT_TRUE(allTransportsReleased());
        EXPECT_TRUE(phone.violations().empty());
    }

    template <typename T> static bool settle(const QFuture<T>& operation)
    {
        return waitUntil([&] { return operation.isFinished(); });
    }
    FileItem shown(const QString& name) const { return FileBrowserTesting::shownItem(*viewModel, name); }
    // The file at the path on the phone the fake tool plays; "(missing)" when there is none.
    QByteArray fakePhoneFile(const QString& relativePath) const
    {
        QFile file(fake.storageFilePath(relativePath));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }

    FakeADB fake;
    std::unique_ptr<DeviceFileService> service;
    std::unique_ptr<FileBrowserViewModel> viewModel;
};

} // namespace DeviceFileServiceTesting
