#pragma once

#include "Models/Files/FileItem.h"
#include "ViewModels/Browser/DropOperation.h"
#include "ViewModels/Browser/PaneDropKind.h"

#include <QPointer>
#include <QStringList>

#include <functional>

class FileBrowserViewModel;
class QMimeData;
class TransferViewModel;

// The drop rules of one folder entry of a browser pane (a folder row of the list, a folder tile of the
// grid).
//
// A drag of entries out of this same pane, on the device the pane shows, moves exactly the entries the
// drag carries (their identities, not whatever is selected at the drop) into the folder; a drag that
// carries the folder itself is refused, so a folder never goes into itself. Every other drag (local
// files from another program, or a drag from another pane or window, which moves nothing here) uploads
// its local files into the folder, all of them.
//
// The calls follow a drag over the folder: validateDrop when it enters (refused drags go no further),
// then dropEntered, dropUpdated while it moves, dropExited when it leaves, or performDrop when it is
// released. The folder is highlighted from dropEntered to dropExited or performDrop.
class SubfolderDropDelegate {
public:
    // Moves the pane's entries with those identities into folder; failures are the mover's to report.
    using MoveItemsAction = std::function<void(const QStringList& itemIds, const FileItem& folder)>;

    SubfolderDropDelegate(FileItem targetFolder, QPointer<FileBrowserViewModel> viewModel,
        QPointer<TransferViewModel> transfers, MoveItemsAction moveItems,
        std::function<void(bool isTargeted)> setTargeted = {});

    bool validateDrop(const QMimeData& mimeData) const;
    void dropEntered(const QMimeData& mimeData) const;
    DropOperation dropUpdated(const QMimeData& mimeData) const;
    void dropExited() const;
    // True when the drop was taken: a move started, or the uploads (possibly none) queued.
    bool performDrop(const QMimeData& mimeData) const;

    const FileItem& targetFolder() const { return m_targetFolder; }

private:
    PaneDropKind kindOf(const QMimeData& mimeData) const;
    void setTargeted(bool isTargeted) const;

    FileItem m_targetFolder;
    QPointer<FileBrowserViewModel> m_viewModel;
    QPointer<TransferViewModel> m_transfers;
    MoveItemsAction m_moveItems;
    std::function<void(bool)> m_setTargeted;
};
