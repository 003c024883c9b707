#pragma once

#include "Models/Files/FileItem.h"
#include "ViewModels/Browser/FileBrowserDropDelegate.h"
#include "ViewModels/Browser/SubfolderDropDelegate.h"

#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>
#include <optional>

class FileBrowserController;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QWidget;

// The drag-and-drop handling of a browser listing, shared by the list and the grid, and of the pane's
// other content: a drag over a folder entry follows that folder's rules (SubfolderDropDelegate), a drag
// anywhere else the pane's (FileBrowserDropDelegate). The folder that a hovering drag would go into is
// published for the view to highlight. The browser's own entries dropped on a folder are moved there by
// the pane's view model.
//
// It takes the drag events of the widget it is made for (an item view's viewport, or a pane's whole
// content), which accepts drops from then on and which it lives as long as.
class EntryDropHandler : public QObject {
    Q_OBJECT

public:
    // The entry under a position of the drop widget, if any; none for a widget without entries.
    using EntryAt = std::function<std::optional<FileItem>(const QPoint& position)>;

    // entryAt absent: the widget has no entries, only the pane's own target.
    EntryDropHandler(QWidget& target, FileBrowserController& controller, EntryAt entryAt = {});

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The identity of the folder entry highlighted as the drop's target.
    const std::optional<QString>& targetedFolderId() const { return m_targetedFolderId; }

signals:
    void targetedFolderChanged();

private:
    void dragEnter(QDragEnterEvent* event);
    void dragMove(QDragMoveEvent* event);
    void dragLeave();
    void drop(QDropEvent* event);
    // The folder target under position, once it has taken the hovering drag (validateDrop).
    const SubfolderDropDelegate* folderTargetAt(const QPoint& position, const QMimeData& mimeData);
    void leaveFolder();
    // Moves through the pane's view model; none while the pane cannot move entries at all.
    SubfolderDropDelegate::MoveItemsAction moveAction() const;
    void setTargetedFolder(const std::optional<QString>& id);

    QWidget& m_target;
    FileBrowserController& m_controller;
    EntryAt m_entryAt;
    FileBrowserDropDelegate m_paneTarget;
    std::optional<SubfolderDropDelegate> m_folderTarget;
    bool m_folderTakesDrag = false;
    std::optional<QString> m_targetedFolderId;
};
