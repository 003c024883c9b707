/*
 * Handles drops onto one subfolder row of the file browser. kindOf sorts a drag into a move of
 * this browser's own entries, a refused move, or a drop from outside. validateDrop, dropUpdated
 * and performDrop each ask it again and answer from that. dropEntered, dropExited and performDrop
 * drive the row's highlight through the optional setTargeted callback. Own moves go to the
 * moveItems action; files from outside become uploads through DroppedFileUploads when a transfer
 * queue is present.
 */
#include "ViewModels/SubfolderDropDelegate.h"

#include "ViewModels/BrowserDragMimeData.h"
#include "ViewModels/DroppedFileUploads.h"
#include "ViewModels/FileBrowserViewModel.h"
#include "ViewModels/TransferViewModel.h"

#include <QMimeData>

#include <utility>

SubfolderDropDelegate::SubfolderDropDelegate(FileItem targetFolder, QPointer<FileBrowserViewModel> viewModel,
    QPointer<TransferViewModel> transfers, MoveItemsAction moveItems, std::function<void(bool)> setTargeted)
    : m_targetFolder(std::move(targetFolder))
    , m_viewModel(std::move(viewModel))
    , m_transfers(std::move(transfers))
    , m_moveItems(std::move(moveItems))
    , m_setTargeted(std::move(setTargeted))
{
}

SubfolderDropDelegate::Kind SubfolderDropDelegate::kindOf(const QMimeData& mimeData) const
{
    const BrowserDragMimeData* drag = BrowserDragMimeData::from(&mimeData);
    const std::optional<DeviceInfo>& device = m_viewModel->activeDevice();
    // A drag without browser data, or one that isFrom rejects for this view model and the active
    // device's udid, counts as coming from outside.
    if (!drag || !drag->isFrom(*m_viewModel, device ? device->udid : QString()))
        return Kind::fromOutside;
    // A move is refused onto a non-folder, onto one of the dragged entries itself, without a move
    // action, or with no entries.
    if (!m_targetFolder.isDirectory || drag->itemIds().contains(m_targetFolder.id()) || !m_moveItems
        || drag->itemIds().isEmpty())
        return Kind::refusedMove;
    return Kind::ownMove;
}

bool SubfolderDropDelegate::validateDrop(const QMimeData& mimeData) const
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

void SubfolderDropDelegate::dropEntered(const QMimeData& mimeData) const
{
    if (!m_viewModel || kindOf(mimeData) == Kind::refusedMove)
        return;
    setTargeted(true);
}

DropOperation SubfolderDropDelegate::dropUpdated(const QMimeData& mimeData) const
{
    if (!m_viewModel)
        return DropOperation::forbidden;
    switch (kindOf(mimeData)) {
    case Kind::ownMove:
        return DropOperation::move;
    case Kind::refusedMove:
        return DropOperation::forbidden;
    case Kind::fromOutside:
        return DropOperation::copy;
    }
    return DropOperation::forbidden;
}

void SubfolderDropDelegate::dropExited() const
{
    setTargeted(false);
}

bool SubfolderDropDelegate::performDrop(const QMimeData& mimeData) const
{
    // The highlight is cleared first, so it goes away even when the view model is gone or the drop
    // is refused.
    setTargeted(false);
    if (!m_viewModel)
        return false;
    switch (kindOf(mimeData)) {
    case Kind::ownMove:
        m_moveItems(BrowserDragMimeData::from(&mimeData)->itemIds(), m_targetFolder);
        return true;
    case Kind::refusedMove:
        return false;
    case Kind::fromOutside:
        // Without a transfer queue the outside drop is still reported as taken.
        if (m_transfers) {
            DroppedFileUploads::upload(DroppedFileUploads::localPaths(mimeData.urls()), m_targetFolder.path,
                *m_viewModel, *m_transfers);
        }
        return true;
    }
    return false;
}

void SubfolderDropDelegate::setTargeted(bool isTargeted) const
{
    if (m_setTargeted)
        m_setTargeted(isTargeted);
}
