#pragma once

#include "Models/Files/FileItem.h"

#include <QSet>
#include <QString>
#include <QTableView>

#include <optional>

class EntryDragHandler;
class EntryDropHandler;
class FileBrowserController;
class FileListModel;
class ListingSelectionBinding;

// The list mode of a browser pane: the listing's model as a table of Name, Size and Modified. Its
// selection is the view model's selectedItems (kept in step both ways), a click on a name cell selects
// through the view model's click rules, a header click sets the view model's sort order, a double click
// opens the row, and a right click offers the listing's context menu. Whenever the selection changes,
// its first entry is scrolled into view.
//
// Name cells drag their entries out (EntryDragHandler); files dropped on a folder row go into that
// folder, the browser's own entries dropped on one move there, and drops elsewhere on the table follow
// the pane's rules (EntryDropHandler). The folder row a drag would go into is outlined.
class FileTableView : public QTableView {
    Q_OBJECT
public:
    FileTableView(FileBrowserController& controller, FileListModel& model, QWidget* parent = nullptr);

    static constexpr int nameMinimumWidth = 200;
    static constexpr int nameIdealWidth = 400;
    // The Size and Modified columns' widths at the usual font; a larger font widens them to their
    // widest texts.
    static constexpr int sizeWidth = 80;
    static constexpr int modifiedWidth = 120;

    // Opens the context menu for the row at pos in the viewport (as a right click there would), and
    // returns it; none outside the rows. The menu deletes itself when closed.
    class QMenu* openContextMenu(const QPoint& pos);

    EntryDragHandler& dragHandler() const { return *m_dragHandler; }
    EntryDropHandler& dropHandler() const { return *m_dropHandler; }

signals:
    // The menu's Download for these entries: the browser asks for a folder and queues them.
    void downloadRequested(const QSet<QString>& ids);

protected:
    void changeEvent(QEvent* event) override;
    // Typed letters jump by the view model's type-ahead, as in the grid.
    void keyboardSearch(const QString& search) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Gives Size and Modified their widths for the font: at least the usual ones, and room for the
    // widest text each can show.
    void fitColumnsToFont();
    void showSortOrder();
    void sortByColumn(int column);
    // The entry of the row at pos in the viewport; with nameOnly, only over its name cell.
    std::optional<FileItem> entryAt(const QPoint& pos, bool nameOnly) const;

    FileBrowserController& m_controller;
    FileListModel& m_model;
    EntryDragHandler* m_dragHandler;
    EntryDropHandler* m_dropHandler;
    ListingSelectionBinding* m_selection;
};
