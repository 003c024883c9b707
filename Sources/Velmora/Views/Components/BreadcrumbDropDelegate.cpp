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

bool BreadcrumbDropDelegate::canMoveToFolderPath(const FileBrowserViewModel& viewModel)
{
    // Moving to a folder path is renaming across folders, which the Android routes do not offer.
    return !viewModel.isAndroidPane();
}

bool BreadcrumbDropDelegate::validateDrop(const QMimeData& mimeData) const
{
    if (!m_viewModel)
        return false;
    switch (kindOf(mimeData)) {
    case Kind::ownMove:
        return true;
    case Kind::refusedMove:
        return false;
    case Kind::fromOutside:
        return mimeData.hasUrls();
    }
    return false;
}

void BreadcrumbDropDelegate::dropEntered(const QMimeData& mimeData) const
{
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
    setTargeted(false);
    if (!m_viewModel)
        return false;
    switch (kindOf(mimeData)) {
    case Kind::ownMove:
        m_actions.moveItems(BrowserDragMimeData::from(&mimeData)->itemIds(), m_targetPath);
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
    if (!drag || !drag->isFrom(*m_viewModel, device ? device->udid : QString()))
        return Kind::fromOutside;
    const bool canMove = m_actions.canMove ? m_actions.canMove(drag->itemIds(), m_targetPath)
                                           : canMoveToFolderPath(*m_viewModel);
    if (isOnCurrentFolder() || !canMove || !m_actions.moveItems || drag->itemIds().isEmpty())
        return Kind::refusedMove;
    return Kind::ownMove;
}

bool BreadcrumbDropDelegate::isOnCurrentFolder() const
{
    return m_targetPath == m_viewModel->currentPath();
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
        if (url.isLocalFile())
            m_transfers->enqueueUpload(
                url.toLocalFile(), m_targetPath, m_viewModel->afcClient(), isAndroid, device);
    }
}
