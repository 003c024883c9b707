#pragma once

#include "SourceScene.h"

#include "Fixtures/LocalHTTPServer.h"
#include "Fixtures/SimulatedAFCServer.h"
#include "Fixtures/SimulatedDevices.h"
#include "Fixtures/SimulatedHouseArrestService.h"
#include "Fixtures/SimulatedInstallationProxy.h"

#include <QPointer>

#include <memory>

class MainWindow;
class VelmoraApp;

// The application itself over the simulated iPhone, as its main() runs it: its settings, private and
// state folders where the environment puts them, quitting through QCoreApplication::exit(). Its one main
// window shows the app Notes at /Documents, which holds a copy of a local folder.
class ApplicationScene : public SourceScene {
public:
    ApplicationScene(const QString& content, const QString& settingsFile);
    ~ApplicationScene() override;

    // Launches the application and opens Notes at /Documents; false when that could not be done.
    bool open();

    QWidget& window() override;
    FileBrowserView& browser() override { return *m_browser; }
    TransferViewModel& transfers() override;
    void holdDownloadOf(const QString& relativePath) override;
    bool isHolding() const override { return m_container->isHolding(); }
    void release() override { m_container->releaseRead(); }
    void closeBrowser() override;

private:
    SimulatedDevices m_devices;
    SimulatedInstallationProxy m_apps { m_devices.ios() };
    SimulatedHouseArrestService m_houseArrest { m_devices.ios() };
    std::shared_ptr<SimulatedAFCServer> m_container = std::make_shared<SimulatedAFCServer>();
    LocalHTTPServer m_updateServer;
    std::unique_ptr<VelmoraApp> m_app;
    QPointer<MainWindow> m_window;
    QPointer<FileBrowserView> m_browser;
};
