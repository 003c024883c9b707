#pragma once

#include "Models/DeviceFavorite.h"
#include "Models/DeviceInfo.h"
#include "Views/Components/RoundedPanel.h"

#include <QPoint>

#include <optional>

class FavoriteDropHandler;
class QAction;
class SymbolView;

// One favourite folder of the selected device: its name and, inside an iOS app, the app's name. Files
// dragged from the file manager onto it are uploaded into it (the row is highlighted while they
// hover); a click asks to open it; dragging the row itself reorders the section (the section takes that
// drop); its context menu removes it.
class FavoriteRow : public RoundedPanel {
    Q_OBJECT

public:
    // offset: the row's position among the device's favourites.
    FavoriteRow(const DeviceFavorite& favorite, const DeviceInfo& device, int offset,
        FavoriteDropHandler& dropHandler, QWidget* parent = nullptr);

    const DeviceFavorite& favorite() const { return m_favorite; }
    int offset() const { return m_offset; }
    bool isDropTargeted() const { return m_isDropTargeted; }
    QAction* removeAction() const { return m_removeAction; }

signals:
    void clicked();
    void removeRequested();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setDropTargeted(bool targeted);
    void startReorderDrag();

    DeviceFavorite m_favorite;
    DeviceInfo m_device;
    int m_offset;
    FavoriteDropHandler& m_dropHandler;
    SymbolView* m_symbol = nullptr;
    QAction* m_removeAction = nullptr;
    bool m_isDropTargeted = false;
    std::optional<QPoint> m_pressPosition;
};
