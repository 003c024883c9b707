#pragma once

#include "Fixtures/FedUSBDeviceSource.h"
#include "Fixtures/LocalHTTPServer.h"
#include "Fixtures/RecordingURLOpener.h"
#include "Fixtures/TemporarySettings.h"
#include "Services/Devices/DeviceScanner.h"
#include "Services/Updates/UpdateCheckerService.h"
#include "VelmoraApp.h"

#include <QSettings>

#include <memory>
#include <vector>

// The application object as the tests of its start and its end make it: over no device, with a settings
// store of the test's own, an update server that names this version as the newest, and the exits it
// asks for recorded instead of ending the test.
class ApplicationStarts {
protected:
    ApplicationStarts()
    {
        updateServer.answer(200,
            QByteArray(R"({"version": ")" VELMORA_PROJECT_VERSION R"(", "release_notes": "This version."})"));
    }

    // The application starts and opens its window; its runs record their copies in stateRoot, where what
    // earlier runs left is removed before the window opens.
    void startApplication(const QString& stateRoot)
    {
        VelmoraApp::Setup setup;
        setup.settings = store.open();
        setup.settings->setValue(UpdateCheckerService::baseAddressKey, updateServer.baseAddress().toString());
        setup.deviceManagerDependencies.scanner = std::make_shared<DeviceScanner>(
            std::make_shared<FedUSBDeviceSource>(), [](const QString&) { return false; });
        setup.deviceManagerDependencies.listRefreshInterval = std::chrono::hours(1);
        setup.deviceManagerDependencies.storageRefreshInterval = std::chrono::hours(1);
        setup.exit = [this](int status) { exits.push_back(status); };
        setup.urlOpener = std::make_unique<RecordingURLOpener>();
        setup.stateRoot = stateRoot;
        app = std::make_unique<VelmoraApp>(std::move(setup));
        app->launch();
    }

    LocalHTTPServer updateServer;
    TemporarySettings store;
    std::vector<int> exits;
    std::unique_ptr<VelmoraApp> app;
};
