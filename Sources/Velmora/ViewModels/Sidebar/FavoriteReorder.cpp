/*
 * Encodes a dragged favourite as its offset and device udid on two lines under a private MIME
 * type, and reads that back. It also maps a drop's y coordinate to a destination offset among the
 * rendered rows.
 */
#include "FavoriteReorder.h"

#include <QMimeData>

QMimeData* FavoriteReorder::makeMimeData(const DraggedFavorite& favorite)
{
    auto* mimeData = new QMimeData;
    mimeData->setData(
        mimeType, (QString::number(favorite.offset) + QLatin1Char('\n') + favorite.deviceUDID).toUtf8());
    return mimeData;
}

std::optional<FavoriteReorder::DraggedFavorite> FavoriteReorder::draggedFavorite(const QMimeData& mimeData)
{
    if (!mimeData.hasFormat(mimeType))
        return std::nullopt;
    const QString text = QString::fromUtf8(mimeData.data(mimeType));
    const qsizetype newline = text.indexOf(QLatin1Char('\n'));
    // A missing newline, or a newline at position 0 (no offset text), rejects the data; a
    // non-numeric or negative offset is rejected just below.
    if (newline <= 0)
        return std::nullopt;
    bool isNumber = false;
    const int offset = text.left(newline).toInt(&isNumber);
    if (!isNumber || offset < 0)
        return std::nullopt;
    return DraggedFavorite { text.mid(newline + 1), offset };
}

int FavoriteReorder::destinationOffset(const QList<RowSpan>& rows, int y)
{
    for (int offset = 0; offset < rows.size(); ++offset) {
        // Twice the middle, so that an odd height has no rounding.
        if (2 * y < 2 * rows[offset].top + rows[offset].height)
            return offset;
    }
    return int(rows.size());
}
