#include "PaneScene.h"

#include "Services/Android/DeviceFileTransferBackend.h"

#include <OstraMTP/MockMTPTransport.h>

#include <QDirIterator>
#include <QVBoxLayout>

using namespace SyncRunTesting;

PaneScene::PaneScene(Peer peer, const QString& content)
{
    switch (peer) {
    case Peer::iOS:
        m_side = std::make_unique<iOSSide>(m_scratch.filePath("sync"));
        break;
    case Peer::adb:
        m_side = std::make_unique<ADBSide>(
            [this](ADBToolLocator locator) { return androidDependencies(std::move(locator)); },
            m_scratch.filePath("sync"));
        break;
    case Peer::mtp: {
        m_mtpReachable = true;
        auto side = std::make_unique<MTPSide>(
            m_mtpPhone, androidDependencies(ADBToolLocator(QStringList())), m_scratch.filePath("sync"));
        m_side = std::move(side);
        break;
    }
    }
    copyOntoPhone(content);

    FileBrowserController::Inputs inputs;
    inputs.device = m_side->device();
    inputs.initialPath = m_side->remoteRoot();
    FileBrowserViewModel::Dependencies browsing;
    browsing.printLine = [](const QString&) {};
    DeviceFileService* android = nullptr;
    if (auto* adb = dynamic_cast<ADBSide*>(m_side.get()))
        android = &adb->service();
    else if (auto* mtp = dynamic_cast<MTPSide*>(m_side.get()))
        android = &mtp->service();
    if (android) {
        browsing.androidFiles = android;
        m_transfers
            = std::make_unique<TransferViewModel>(std::make_shared<DeviceFileTransferBackend>(*android));
    } else {
        inputs.app = AppInfo { SimulatedAppDevice::bundleId, QStringLiteral("Journal"), true, false };
        m_transfers = std::make_unique<TransferViewModel>();
    }
    m_browser = new FileBrowserView(
        inputs, FileBrowserController::Environment {}, *m_transfers, m_panels, browsing);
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
            auto transport = std::make_shared<MockMTPTransport>();
            m_mtpPhone.attach(transport);
            return transport;
        },
        std::move(locator),
        ConflictingAppChecker(QStringLiteral("/nonexistent/pgrep"), QStringLiteral("/nonexistent/pkill")),
        m_scratch.filePath("private"),
    };
    made.stateRoot = m_scratch.filePath("state");
    return made;
}

void PaneScene::copyOntoPhone(const QString& content)
{
    const QDir root(content);
    QDirIterator walk(content, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QFileInfo entry(walk.next());
        const QString relative = root.relativeFilePath(entry.filePath());
        if (entry.isDir()) {
            m_side->makeFolder(relative);
            continue;
        }
        QFile file(entry.filePath());
        if (file.open(QIODevice::ReadOnly))
            m_side->write(relative, file.readAll(), past());
    }
}
