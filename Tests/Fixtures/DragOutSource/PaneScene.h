#pragma once

#include "SourceScene.h"

#include "Fixtures/SimulatedMTPResponder.h"
#include "VelmoraTests/App/PeerDownloads.h"
#include "VelmoraTests/Views/Browser/BrowserViewTestSupport.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

// A window with one browser pane over a played phone (the simulated iPhone's app container, the fake
// adb tool in Turbo Mode, or the simulated MTP phone), listing the phone's folder that holds a copy of
// a local folder, with the window's transfer queue reaching that phone.
class PaneScene : public SourceScene {
public:
    // content: the local folder whose files and folders the phone's folder holds.
    PaneScene(SyncRunTesting::Peer peer, const QString& content);
    ~PaneScene() override;

    QWidget& window() override { return m_window; }
    FileBrowserView& browser() override { return *m_browser; }
    TransferViewModel& transfers() override { return *m_transfers; }
    void holdDownloadOf(const QString& relativePath) override { m_side->holdDownloadOf(relativePath); }
    bool isHolding() const override { return m_side->isHolding(); }
    void release() override { m_side->release(); }
    void closeBrowser() override { m_browser->deleteLater(); }

private:
    DeviceFileService::Dependencies androidDependencies(ADBToolLocator locator);

    QTemporaryDir m_scratch;
    SimulatedMTPResponder m_mtpPhone;
    bool m_mtpReachable = false;
    std::unique_ptr<SyncRunTesting::DeviceSide> m_side;
    std::unique_ptr<TransferViewModel> m_transfers;
    ScriptedFilePanels m_panels;
    QWidget m_window;
    QPointer<FileBrowserView> m_browser;
};
