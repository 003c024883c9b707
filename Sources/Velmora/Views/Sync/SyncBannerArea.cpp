/*
 * Keeps one SyncProgressBannerView under a divider for the pair that ActiveSyncPair finds among
 * the sync manager's pairs for this device and optional app. Each syncPairsChanged reruns follow.
 * When no pair matches, follow deletes the banner and hides the area. When a banner already
 * exists, follow updates it in place; otherwise it creates one.
 */
#include "SyncBannerArea.h"

#include "Services/Sync/SyncManager.h"
#include "ViewModels/Sync/ActiveSyncPair.h"
#include "Views/Sync/SyncProgressBannerView.h"

#include <QFrame>
#include <QVBoxLayout>

SyncBannerArea::SyncBannerArea(
    SyncManager& syncManager, QString deviceUDID, std::optional<QString> appBundleID, QWidget* parent)
    : QWidget(parent)
    , m_syncManager(syncManager)
    , m_deviceUDID(std::move(deviceUDID))
    , m_appBundleID(std::move(appBundleID))
{
    setObjectName(QStringLiteral("syncBannerArea"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(divider);
    connect(&m_syncManager, &SyncManager::syncPairsChanged, this, &SyncBannerArea::follow);
    follow();
}

void SyncBannerArea::follow()
{
    const std::optional<SyncPair> active
        = ActiveSyncPair::find(m_syncManager.syncPairs(), m_deviceUDID, m_appBundleID);
    if (!active) {
        // Deleting a null m_banner does nothing, so this branch can run on every round that finds
        // no pair.
        delete m_banner;
        m_banner = nullptr;
        hide();
        return;
    }
    if (m_banner) {
        m_banner->setPair(*active);
    } else {
        m_banner = new SyncProgressBannerView(*active, this);
        layout()->addWidget(m_banner);
    }
    // Shown again only once hidden here: showing an area that has no parent yet would open a window.
    if (isHidden() && parentWidget())
        show();
}
