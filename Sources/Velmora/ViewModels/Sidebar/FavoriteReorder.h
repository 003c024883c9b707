#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class QMimeData;

// Reordering a device's favourites by dragging one row of the sidebar's favourites section: what the
// drag carries, and where a drop lands. Offsets count within the favourites of that one device.
class FavoriteReorder {
public:
    // Private to this application: a drag of a favourite never leaves the sidebar as a file.
    static inline const QString mimeType = QStringLiteral("application/x-velmora-favorite-offset");

    struct DraggedFavorite {
        QString deviceUDID;
        int offset = 0;
        bool operator==(const DraggedFavorite&) const = default;
    };

    // The vertical extent of one row in the section's coordinates.
    struct RowSpan {
        int top = 0;
        int height = 0;
        bool operator==(const RowSpan&) const = default;
    };

    static QMimeData* makeMimeData(const DraggedFavorite& favorite);
    // Nothing for a drag that carries no favourite, or a malformed one.
    static std::optional<DraggedFavorite> draggedFavorite(const QMimeData& mimeData);

    // The offset before which a favourite dropped at y lands, as the favourites manager's move takes
    // it: before the first row whose middle lies below y, else after the last row (the row count).
    // rows are in the section's order, top to bottom.
    static int destinationOffset(const QList<RowSpan>& rows, int y);
};
