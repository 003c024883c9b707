#pragma once

#include <QList>
#include <QWidget>

#include <optional>

class FavoriteRow;
class QMimeData;
class QVBoxLayout;

// The rows of the favourites section, which take a dragged favourite and tell where it should go
// (moveRequested, offsets within the device's favourites). Only a favourite of the same device is
// taken; a line shows where it would land. The section stays while the sidebar changes, so that a drag
// that hovers over it keeps its target.
class FavoritesSection : public QWidget {
    Q_OBJECT

public:
    explicit FavoritesSection(const QString& deviceUDID = QString(), QWidget* parent = nullptr);

    const QString& deviceUDID() const { return m_deviceUDID; }
    void setDeviceUDID(const QString& deviceUDID);
    void addRow(FavoriteRow* row);
    // The section's rows from now on, top to bottom. Rows left out are no longer laid out here; the
    // caller decides what becomes of them.
    void setRows(const QList<FavoriteRow*>& rows);
    const QList<FavoriteRow*>& rows() const { return m_rows; }

signals:
    void moveRequested(int fromOffset, int toOffset);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The destination offset at y, or nothing when the drag is not one of this device's favourites.
    std::optional<int> destinationFor(const QMimeData& mimeData, int y) const;

    QString m_deviceUDID;
    QVBoxLayout* m_layout = nullptr;
    QList<FavoriteRow*> m_rows;
    std::optional<int> m_indicatorOffset;
};
