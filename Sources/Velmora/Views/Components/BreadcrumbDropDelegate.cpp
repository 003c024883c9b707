/*
 * Decides what a drag over one breadcrumb's folder may do, and carries it out. kindOf sorts each
 * drag into one of three kinds: a move of the browser's own items, a refused move, or files from
 * elsewhere. The drop methods each map that kind to their answer. Moves, move checks and the
 * highlight go through the Actions callbacks when they are set, otherwise through the view model.
 * Outside files become uploads on the transfer view model.
 */
#include "Views/Components/BreadcrumbDropDelegate.h"

#include "ViewModels/BrowserDragMimeData.h"
#include "ViewModels/FileBrowserViewModel.h"
#include "ViewModels/TransferViewModel.h"

#include <QMimeData>
#include <QUrl>

#include <utility>

BreadcrumbDropDelegate::BreadcrumbDropDelegate(QString targetPath, QPointer<FileBrowserViewModel> viewModel,
    QPointer<TransferViewModel> transfers, Actions actions)
    : m_targetPath(std::move(targetPath))
    , m_viewModel(std::move(viewModel))
    , m_transfers(std::move(transfers))
    , m_actions(std::move(actions))
{
}

bool BreadcrumbDropDelegate::validateDrop(const QMimeData& mimeData) const
{
    // kindOf reads the view model, so every entry point that reaches it checks the pointer first.
    if (!m_viewModel)
        return false;
    switch (kindOf(mimeData)) {
    case Kind::ownMove:
        return true;
    case Kind::refusedMove:
        return false;
    case Kind::fromOutside:
        // Outside drags are taken only when they carry URLs; which of them are local files is
        // sorted out at drop time.
        return mimeData.hasUrls();
    }
    return false;
}

void BreadcrumbDropDelegate::dropEntered(const QMimeData& mimeData) const
{
    // A refused move gets no highlight, so the crumb does not look like a target it will reject.
    if (!m_viewModel || kindOf(mimeData) == Kind::refusedMove)
        return;
    setTargeted(true);
}

BreadcrumbDropDelegate::Operation BreadcrumbDropDelegate::dropUpdated(const QMimeData& mimeData) const
{
    if (!m_viewModel)
        return Operation::forbidden;
    switch (kindOf(mimeData)) {
    case Kind::ownMove:
        return Operation::move;
    case Kind::refusedMove:
        return Operation::forbidden;
    case Kind::fromOutside:
        return Operation::copy;
    }
    return Operation::forbidden;
}

void BreadcrumbDropDelegate::dropExited() const
{
    setTargeted(false);
}

bool BreadcrumbDropDelegate::performDrop(const QMimeData& mimeData) const
{
    // The highlight is cleared before anything else, whatever the outcome.
    setTargeted(false);
    if (!m_viewModel)
        return false;
    switch (kindOf(mimeData)) {
    case Kind::ownMove:
        move(BrowserDragMimeData::from(&mimeData)->itemIds());
        return true;
    case Kind::refusedMove:
        return false;
    case Kind::fromOutside:
        uploadLocalFiles(mimeData);
        return true;
    }
    return false;
}

BreadcrumbDropDelegate::Kind BreadcrumbDropDelegate::kindOf(const QMimeData& mimeData) const
{
    const BrowserDragMimeData* drag = BrowserDragMimeData::from(&mimeData);
    const auto& device = m_viewModel->activeDevice();
    // A drag counts as the browser's own only when it comes from this view model and from the
    // active device's identifier; anything else is handled like files from outside.
    if (!drag || !drag->isFrom(*m_viewModel, device ? device->udid : QString()))
        return Kind::fromOutside;
    // Moving into the folder already shown, moving nothing, or a move that canMove rejects all
    // give refusedMove.
    if (isOnCurrentFolder() || drag->itemIds().isEmpty() || !canMove(drag->itemIds()))
        return Kind::refusedMove;
    return Kind::ownMove;
}

bool BreadcrumbDropDelegate::isOnCurrentFolder() const
{
    return m_targetPath == m_viewModel->currentPath();
}

bool BreadcrumbDropDelegate::canMove(const QStringList& itemIds) const
{
    if (m_actions.canMove)
        return m_actions.canMove(itemIds, m_targetPath);
    // The list becomes a set here, so a duplicated item id counts once.
    return m_viewModel->canMoveItemsToPath(QSet<QString>(itemIds.cbegin(), itemIds.cend()), m_targetPath);
}

void BreadcrumbDropDelegate::move(const QStringList& itemIds) const
{
    if (m_actions.moveItems)
        m_actions.moveItems(itemIds, m_targetPath);
    else
        m_viewModel->moveItemsToPath(QSet<QString>(itemIds.cbegin(), itemIds.cend()), m_targetPath);
}

void BreadcrumbDropDelegate::setTargeted(bool isTargeted) const
{
    if (m_actions.setTargeted)
        m_actions.setTargeted(isTargeted);
}

void BreadcrumbDropDelegate::uploadLocalFiles(const QMimeData& mimeData) const
{
    if (!m_transfers)
        return;
    const auto& device = m_viewModel->activeDevice();
    const bool isAndroid = device && device->platform == DevicePlatform::android;
    // In the order of the drag; anything that is not a local file is passed over.
    for (const QUrl& url : mimeData.urls()) {
        // Each local file is queued as its own upload into the crumb's folder; the Android flag is
        // false when no device is active.
        if (url.isLocalFile())
            m_transfers->enqueueUpload(
                url.toLocalFile(), m_targetPath, m_viewModel->afcClient(), isAndroid, device);
    }
}
