/*
 * Classifies a drag over a pane's drop target, then derives from that kind whether the target
 * accepts it, highlights it and which operation it proposes.
 */
#include "ViewModels/Browser/PaneDropKind.h"

#include "ViewModels/Browser/BrowserDragMimeData.h"
#include "ViewModels/Browser/FileBrowserViewModel.h"

#include <QMimeData>

PaneDropKind paneDropKind(const QMimeData& mimeData, const FileBrowserViewModel& pane,
    const std::function<bool(const QStringList& itemIds)>& takes)
{
    const BrowserDragMimeData* drag = BrowserDragMimeData::from(&mimeData);
    const auto& device = pane.activeDevice();
    // A pane with no active device checks the drag against an empty device id.
    if (!drag || !drag->isFrom(pane, device ? device->udid : QString()))
        return PaneDropKind::fromOutside;
    // An own drag that carries nothing is refused without asking takes.
    if (drag->itemIds().isEmpty() || !takes(drag->itemIds()))
        return PaneDropKind::refusedMove;
    return PaneDropKind::ownMove;
}

bool acceptsDrop(PaneDropKind kind, const QMimeData& mimeData)
{
    switch (kind) {
    case PaneDropKind::ownMove:
        return true;
    case PaneDropKind::refusedMove:
        return false;
    case PaneDropKind::fromOutside:
        // A foreign drag is accepted only when it offers URLs to upload.
        return mimeData.hasUrls();
    }
    // Reached only for a value outside the enum's cases.
    return false;
}

bool highlightsDrop(PaneDropKind kind)
{
    return kind != PaneDropKind::refusedMove;
}

DropOperation proposedOperation(PaneDropKind kind)
{
    switch (kind) {
    case PaneDropKind::ownMove:
        return DropOperation::move;
    case PaneDropKind::refusedMove:
        return DropOperation::forbidden;
    case PaneDropKind::fromOutside:
        return DropOperation::copy;
    }
    return DropOperation::forbidden;
}
