/*
 * Builds the pane scene: it picks the played phone's side from the peer, fills that side's folder
 * with a copy of the content folder, and puts one browser pane over the folder into a margin-free
 * window. A side with a device file service lists through that service, and its transfer queue
 * moves files through it too. Any other side gets an app to show and a transfer view model made
 * with its default constructor. The transport factory in androidDependencies hands out mock MTP
 * transports only once m_mtpReachable is set.
 */
#include "PaneScene.h"

#include "ContentCopy.h"

#include "Services/Android/DeviceFileTransferBackend.h"

#include <OstraMTP/MockMTPTransport.h>

#include <QVBoxLayout>

using namespace SyncRunTesting;

PaneScene::PaneScene(Peer peer, const QString& content)
{
    switch (peer) {
    case Peer::iOS:
        m_side = std::make_unique<iOSSide>(m_scratch.filePath("sync"));
        break;
    case Peer::adb:
        // The adb side is given a maker rather than ready dependencies, and calls it with a tool
        // locator of its own.
        m_side = std::make_unique<ADBSide>(
            [this](ADBToolLocator locator) { return androidDependencies(std::move(locator)); },
            m_scratch.filePath("sync"));
        break;
    case Peer::mtp:
        // Only this case sets the flag, so only the MTP side's transport factory attaches
        // transports to m_mtpPhone.
        m_mtpReachable = true;
        m_side = std::make_unique<MTPSide>(
            m_mtpPhone, androidDependencies(ADBToolLocator(QStringList())), m_scratch.filePath("sync"));
        break;
    }
    // copyContent names each folder before what it holds, so makeFolder always runs before any
    // write into that folder.
    copyContent(
        content, [this](const QString& relative) { m_side->makeFolder(relative); },
        [this](const QString& relative, const QByteArray& bytes) { m_side->write(relative, bytes, past()); });

    // The browser opens at the side's remote root, the folder that now holds the copy.
    FileBrowserController::Inputs inputs;
    inputs.device = m_side->device();
    inputs.initialPath = m_side->remoteRoot();
    FileBrowserViewModel::Dependencies browsing;
    // Lines the view model prints are dropped.
    browsing.printLine = [](const QString&) {};
    if (DeviceFileService* android = androidServiceOf(*m_side)) {
        browsing.androidFiles = android;
        m_transfers
            = std::make_unique<TransferViewModel>(std::make_shared<DeviceFileTransferBackend>(*android));
    } else {
        inputs.app = AppInfo { SimulatedAppDevice::bundleId, QStringLiteral("Journal"), true, false };
        m_transfers = std::make_unique<TransferViewModel>();
    }
    // m_browser is a QPointer, so once closeBrowser() has deleted the view the pointer reads null
    // rather than dangling.
    m_browser = new FileBrowserView(
        inputs, FileBrowserController::Environment {}, *m_transfers, m_panels, browsing);
    // The layout reparents the browser to m_window, which then deletes it, unless closeBrowser
    // already has.
    auto* layout = new QVBoxLayout(&m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    m_window.setWindowTitle(QStringLiteral("Drag source"));
}

PaneScene::~PaneScene() = default;

DeviceFileService::Dependencies PaneScene::androidDependencies(ADBToolLocator locator)
{
    // Over the adb tool MTP reaches no phone: every request goes through the tool.
    DeviceFileService::Dependencies made {
        [this](const DeviceInfo&) -> std::shared_ptr<MTPTransportProtocol> {
            if (!m_mtpReachable)
                return nullptr;
            // Each call makes a fresh transport and attaches it to the one simulated responder.
            auto transport = std::make_shared<MockMTPTransport>();
            m_mtpPhone.attach(transport);
            return transport;
        },
        std::move(locator),
        ConflictingAppChecker(QStringLiteral("/nonexistent/pgrep"), QStringLiteral("/nonexistent/pkill")),
        m_scratch.filePath("private"),
    };
    // Kept inside the scratch directory, which is removed when the scene goes.
    made.stateRoot = m_scratch.filePath("state");
    return made;
}
