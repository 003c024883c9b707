#pragma once

#include "Models/Devices/DeviceFavorite.h"
#include "Models/Devices/DeviceInfo.h"
#include "Views/Sidebar/SidebarItem.h"

#include <QPoint>

#include <optional>

class FavoriteDropHandler;
class PlainLabel;
class QAction;
class QVBoxLayout;
class SymbolView;

// One favourite folder of the selected device: its name and, inside an iOS app, the app's name. Files
// dragged from the file manager onto it are uploaded into it (the row is highlighted while they
// hover); a click, or Return or Space while it has the focus, asks to open it (clicked); dragging the
// row itself reorders the section (the section takes that drop); its context menu removes it.
//
// Newer values of the same favourite are shown in place (setFavorite). While its menu or its reorder
// drag is open the row runs an event loop of its own, and it must outlive it: a row that leaves the
// sidebar meanwhile is only hidden, and goes once that loop has ended (retire).
class FavoriteRow : public SidebarItem {
    Q_OBJECT

public:
    // offset: the row's position among the device's favourites.
    FavoriteRow(const DeviceFavorite& favorite, const DeviceInfo& device, int offset,
        FavoriteDropHandler& dropHandler, QWidget* parent = nullptr);

    const DeviceFavorite& favorite() const { return m_favorite; }
    int offset() const { return m_offset; }
    bool isDropTargeted() const { return m_isDropTargeted; }
    QAction* removeAction() const { return m_removeAction; }

    void setFavorite(const DeviceFavorite& favorite, const DeviceInfo& device, int offset);
    // Its context menu or its reorder drag is open.
    bool isBusy() const { return m_nestedLoops > 0; }
    // Takes the row away: deleted at once, or hidden until its menu or drag has ended.
    void retire();

signals:
    void removeRequested();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void updateTexts();
    void setDropTargeted(bool targeted);
    void startReorderDrag();
    // Runs a nested event loop of the row's (its menu, its drag) and ends a retired row afterwards.
    template <typename NestedLoop> void runBusy(NestedLoop&& loop);

    DeviceFavorite m_favorite;
    DeviceInfo m_device;
    int m_offset;
    FavoriteDropHandler& m_dropHandler;
    SymbolView* m_symbol = nullptr;
    QVBoxLayout* m_titles = nullptr;
    PlainLabel* m_name = nullptr;
    PlainLabel* m_appName = nullptr;
    QAction* m_removeAction = nullptr;
    bool m_isDropTargeted = false;
    std::optional<QPoint> m_pressPosition;
    int m_nestedLoops = 0;
    bool m_retired = false;
};
