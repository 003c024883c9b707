/*
 * Holds one folder entry's drop rules: kindOf classifies each drag through paneDropKind, and the
 * public calls turn that kind into acceptance, highlight and the proposed operation. On release
 * the kind picks either the move action or an upload into the folder's path. Every call that
 * classifies checks the pane pointer first, because kindOf dereferences it.
 */
#include "ViewModels/Browser/SubfolderDropDelegate.h"

#include "ViewModels/Browser/BrowserDragMimeData.h"
#include "ViewModels/Browser/DroppedFileUploads.h"
#include "ViewModels/Browser/FileBrowserViewModel.h"
#include "ViewModels/Transfers/TransferViewModel.h"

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

PaneDropKind SubfolderDropDelegate::kindOf(const QMimeData& mimeData) const
{
    return paneDropKind(mimeData, *m_viewModel, [this](const QStringList& itemIds) {
        // The folder takes own entries only when it is a directory, is not among them itself, and
        // a move action was given.
        return m_targetFolder.isDirectory && !itemIds.contains(m_targetFolder.id()) && m_moveItems;
    });
}

bool SubfolderDropDelegate::validateDrop(const QMimeData& mimeData) const
{
    return m_viewModel && acceptsDrop(kindOf(mimeData), mimeData);
}

void SubfolderDropDelegate::dropEntered(const QMimeData& mimeData) const
{
    if (m_viewModel && highlightsDrop(kindOf(mimeData)))
        setTargeted(true);
}

DropOperation SubfolderDropDelegate::dropUpdated(const QMimeData& mimeData) const
{
    return m_viewModel ? proposedOperation(kindOf(mimeData)) : DropOperation::forbidden;
}

void SubfolderDropDelegate::dropExited() const
{
    // Cleared even if dropEntered did not highlight.
    setTargeted(false);
}

bool SubfolderDropDelegate::performDrop(const QMimeData& mimeData) const
{
    // The highlight is cleared first, so it goes away even when the drop fails.
    setTargeted(false);
    if (!m_viewModel)
        return false;
    switch (kindOf(mimeData)) {
    case PaneDropKind::ownMove:
        // kindOf returned ownMove, so the mime data is a browser drag here.
        m_moveItems(BrowserDragMimeData::from(&mimeData)->itemIds(), m_targetFolder);
        return true;
    case PaneDropKind::refusedMove:
        return false;
    case PaneDropKind::fromOutside: {
        // The URLs of files another program promised arrive in a nested event loop, in which this
        // delegate and its pane may go: only these copies are used after it.
        const QString targetPath = m_targetFolder.path;
        const QPointer<FileBrowserViewModel> viewModel = m_viewModel;
        const QPointer<TransferViewModel> transfers = m_transfers;
        if (!transfers)
            return true;
        // localPaths may run that nested loop, so both pointers are tested again afterwards.
        const QStringList paths = DroppedFileUploads::localPaths(mimeData.urls());
        if (viewModel && transfers)
            DroppedFileUploads::upload(paths, targetPath, *viewModel, *transfers);
        return true;
    }
    }
    return false;
}

void SubfolderDropDelegate::setTargeted(bool isTargeted) const
{
    // Without a highlight callback this does nothing.
    if (m_setTargeted)
        m_setTargeted(isTargeted);
}
