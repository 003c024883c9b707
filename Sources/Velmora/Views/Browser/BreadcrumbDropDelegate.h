#pragma once

#include "ViewModels/Browser/DropOperation.h"
#include "ViewModels/Browser/PaneDropKind.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class FileBrowserViewModel;
class QMimeData;
class TransferViewModel;

// The drop rules of one crumb, whose folder is targetPath (see PaneDropKind).
//
// A drag of entries out of the crumb's own pane, on the device the pane shows, moves exactly the entries
// the drag carries into the crumb's folder; the folder on screen refuses it (the entries are there
// already), and so does a pane that would move none of them there: refused, never accepted and ignored.
// Every other drag (local files from the file manager, and a drag from another pane or window, which
// never moves anything here) uploads its local files into the crumb's folder, the folder on screen
// included.
//
// The calls follow a drag over the crumb: validateDrop when it enters (refused drags go no further),
// then dropEntered, dropUpdated while it moves, dropExited when it leaves, or performDrop when it is
// released. The crumb is highlighted from dropEntered to dropExited or performDrop.
class BreadcrumbDropDelegate {
public:
    // Moves the pane's entries with those identities into the folder at targetPath; their failures are
    // the mover's to report.
    using MoveItemsAction = std::function<void(const QStringList& itemIds, const QString& targetPath)>;
    // Whether moving the entries with those identities to targetPath would move anything.
    using MovePermission = std::function<bool(const QStringList& itemIds, const QString& targetPath)>;

    // Absent actions are the view model's own: FileBrowserViewModel::moveItemsToPath and
    // canMoveItemsToPath.
    struct Actions {
        MoveItemsAction moveItems;
        MovePermission canMove;
        std::function<void(bool isTargeted)> setTargeted;
    };

    BreadcrumbDropDelegate(QString targetPath, QPointer<FileBrowserViewModel> viewModel,
        QPointer<TransferViewModel> transfers, Actions actions);

    bool validateDrop(const QMimeData& mimeData) const;
    void dropEntered(const QMimeData& mimeData) const;
    DropOperation dropUpdated(const QMimeData& mimeData) const;
    void dropExited() const;
    // True when the drop was taken: a move started, or the uploads (possibly none) queued.
    bool performDrop(const QMimeData& mimeData) const;

    const QString& targetPath() const { return m_targetPath; }

private:
    PaneDropKind kindOf(const QMimeData& mimeData) const;
    bool isOnCurrentFolder() const;
    bool canMove(const QStringList& itemIds) const;
    void move(const QStringList& itemIds) const;
    void setTargeted(bool isTargeted) const;

    QString m_targetPath;
    QPointer<FileBrowserViewModel> m_viewModel;
    QPointer<TransferViewModel> m_transfers;
    Actions m_actions;
};
