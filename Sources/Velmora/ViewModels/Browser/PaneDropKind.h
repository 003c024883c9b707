#pragma once

#include "ViewModels/Browser/DropOperation.h"

#include <QStringList>

#include <functional>

class FileBrowserViewModel;
class QMimeData;

// How a drop target of a browser pane (a folder entry, a crumb) takes a drag. A drag of entries out of
// that same pane, on the device the pane shows (BrowserDragMimeData), is a move of exactly the entries it
// carries, which the target takes or refuses; every other drag (local files from another program, or a
// drag from another pane or window, which never moves anything there) brings local files to upload.
enum class PaneDropKind {
    ownMove, // entries of this pane and device that the target takes
    refusedMove, // entries of this pane and device that the target refuses
    fromOutside, // anything else: local files to upload
};

// The kind of a drag over a target of pane; takes tells whether the target takes the pane's own entries
// with those identities (never asked for an empty list, which is refused).
PaneDropKind paneDropKind(const QMimeData& mimeData, const FileBrowserViewModel& pane,
    const std::function<bool(const QStringList& itemIds)>& takes);

// Whether the target accepts the drag at all: a move it takes, or a drag that offers files.
bool acceptsDrop(PaneDropKind kind, const QMimeData& mimeData);
// Whether the target is highlighted while the drag hovers over it: unless it refuses the move.
bool highlightsDrop(PaneDropKind kind);
// What the target proposes while the drag hovers over it.
DropOperation proposedOperation(PaneDropKind kind);
