#pragma once

#include "Models/Files/FileItem.h"
#include "Views/Browser/FileGridLayout.h"

#include <QListView>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class EntryDragHandler;
class EntryDropHandler;
class FileBrowserController;
class FileBrowserViewModel;
class FileGridTile;
class FileListModel;
class ListingSelectionBinding;
class QMenu;

// The grid mode of a browser pane: the listing's model as tiles in as many columns as the width allows.
// It shares the list's model and the view model's selection; a click selects by the grid's own rules
// (Shift ranges from the grid's own anchor), a double click opens, typed letters jump by type-ahead,
// and a right click offers the tile's menu, which acts on that entry alone. What the entries' commands
// do is the browser's: the grid only calls back. Tiles are painted, not built, so a folder of thousands
// of entries costs only what is on screen.
//
// With drag and drop attached, tiles drag their entries out (EntryDragHandler, with the grid's click
// rules), files dropped on a folder tile go into that folder, the browser's own entries dropped on one
// move there, and drops between the tiles follow the pane's rules (EntryDropHandler). The folder tile a
// drag would go into is outlined.
class FileGridView : public QListView {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(const FileItem&)> onOpenItem;
        std::function<void(const FileItem&)> onQuickLook;
        std::function<void(const FileItem&)> onRename;
        std::function<void(const QSet<QString>&)> onDelete;
        std::function<void(const QSet<QString>&)> onDownload;
        // Both or neither: without them the menu offers no favourite item.
        std::function<bool(const FileItem&)> isFavorite;
        std::function<void(const FileItem&)> onToggleFavorite;
    };

    FileGridView(FileBrowserViewModel& viewModel, FileListModel& model, Callbacks callbacks,
        QWidget* parent = nullptr);

    // The grid's anchor for Shift ranges; a grid that comes on screen anew starts without one.
    const std::optional<QString>& anchor() const { return m_anchor; }
    void forgetAnchor() { m_anchor.reset(); }
    const FileGridLayout& columnLayout() const { return m_layout; }

    // Makes the tiles drag sources and drop targets of the pane; once.
    void attachDragAndDrop(FileBrowserController& controller);
    EntryDragHandler* dragHandler() const { return m_dragHandler; }
    EntryDropHandler* dropHandler() const { return m_dropHandler; }

    // A single click on an entry's tile, by the grid's rules.
    void clickItem(const FileItem& item, Qt::KeyboardModifiers modifiers);

    // The entry whose tile is at pos in the viewport; none between tiles.
    std::optional<FileItem> itemAt(const QPoint& pos) const;
    // The tile of the entry with that identity, in the viewport; empty when it is not shown.
    QRect tileRectOf(const QString& id) const;
    // Opens the tile's menu at pos in the viewport (as a right click there would) and returns it; none
    // between tiles. The menu deletes itself when closed.
    QMenu* openContextMenu(const QPoint& pos);

    QModelIndex indexAt(const QPoint& point) const override;

protected:
    void keyboardSearch(const QString& search) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void updateColumns();

    FileBrowserViewModel& m_viewModel;
    FileListModel& m_model;
    Callbacks m_callbacks;
    FileGridTile* m_tile;
    ListingSelectionBinding* m_selection;
    EntryDragHandler* m_dragHandler = nullptr;
    EntryDropHandler* m_dropHandler = nullptr;
    FileGridLayout m_layout;
    std::optional<QString> m_anchor;
};
