/*
 * Routes each stage of a drag over one breadcrumb to the browser view model. Every entry point
 * first checks that the view model still exists, because kindOf dereferences it. kindOf sorts the
 * drag into one of three kinds and passes a predicate that refuses a move onto the folder on
 * screen before it asks canMove. performDrop then either moves the dragged entries or uploads the
 * dropped local files. The move, move-permission and highlight steps go to the caller's Actions
 * when those are set, and the move steps otherwise fall back to the view model.
 */
#include "Views/Browser/BreadcrumbDropDelegate.h"

#include "ViewModels/Browser/BrowserDragMimeData.h"
#include "ViewModels/Browser/DroppedFileUploads.h"
#include "ViewModels/Browser/FileBrowserViewModel.h"
#include "ViewModels/Transfers/TransferViewModel.h"

#include <QMimeData>

#include <utility>

BreadcrumbDropDelegate::BreadcrumbDropDelegate(QString targetPath, QPointer<FileBrowserViewModel> viewModel,
    QPointer<TransferViewModel> transfers, Actions actions)
    : m_targetPath(std::move(targetPath))
    , m_viewModel(std::move(viewModel))
    , m_transfers(std::move(transfers))
    , m_actions(std::move(actions))
{
}

// A crumb whose view model has gone refuses every drag, so kindOf is never reached without a view
// model.
bool BreadcrumbDropDelegate::validateDrop(const QMimeData& mimeData) const
{
    return m_viewModel && acceptsDrop(kindOf(mimeData), mimeData);
}

void BreadcrumbDropDelegate::dropEntered(const QMimeData& mimeData) const
{
    if (m_viewModel && highlightsDrop(kindOf(mimeData)))
        setTargeted(true);
}

// The proposed operation follows only the drag's kind, so it can change while the drag moves only
// if that kind changes.
DropOperation BreadcrumbDropDelegate::dropUpdated(const QMimeData& mimeData) const
{
    return m_viewModel ? proposedOperation(kindOf(mimeData)) : DropOperation::forbidden;
}

void BreadcrumbDropDelegate::dropExited() const
{
    setTargeted(false);
}

bool BreadcrumbDropDelegate::performDrop(const QMimeData& mimeData) const
{
    // The highlight is cleared before any check, so the crumb is unlit afterwards even when the
    // drop is refused or the view model has gone.
    setTargeted(false);
    if (!m_viewModel)
        return false;
    switch (kindOf(mimeData)) {
    case PaneDropKind::ownMove:
        move(BrowserDragMimeData::from(&mimeData)->itemIds());
        return true;
    case PaneDropKind::refusedMove:
        return false;
    case PaneDropKind::fromOutside: {
        // The URLs of files another program promised arrive in a nested event loop, in which the crumb
        // and its pane may go: only these copies are used after it.
        const QString targetPath = m_targetPath;
        const QPointer<FileBrowserViewModel> viewModel = m_viewModel;
        const QPointer<TransferViewModel> transfers = m_transfers;
        // With no transfer view model the drop still counts as taken, and nothing is uploaded.
        if (!transfers)
            return true;
        const QStringList paths = DroppedFileUploads::localPaths(mimeData.urls());
        // Both pointers are checked again after localPaths, since either object may have been
        // destroyed while the URLs arrived.
        if (viewModel && transfers)
            DroppedFileUploads::upload(paths, targetPath, *viewModel, *transfers);
        return true;
    }
    }
    // Reached only for a value outside the three listed kinds; each listed kind returns inside the
    // switch.
    return false;
}

// Precondition: m_viewModel is non-null. Each caller checks it first.
PaneDropKind BreadcrumbDropDelegate::kindOf(const QMimeData& mimeData) const
{
    return paneDropKind(mimeData, *m_viewModel,
        [this](const QStringList& itemIds) { return !isOnCurrentFolder() && canMove(itemIds); });
}

bool BreadcrumbDropDelegate::isOnCurrentFolder() const
{
    return m_targetPath == m_viewModel->currentPath();
}

bool BreadcrumbDropDelegate::canMove(const QStringList& itemIds) const
{
    if (m_actions.canMove)
        return m_actions.canMove(itemIds, m_targetPath);
    // The ids become a set, so duplicates collapse: ["a", "a", "b"] is asked about as {a, b}.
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
    // Without a setTargeted action the highlight calls do nothing.
    if (m_actions.setTargeted)
        m_actions.setTargeted(isTargeted);
}
