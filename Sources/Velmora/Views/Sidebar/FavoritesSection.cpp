/*
 * Lays out favourite rows in one column and takes reorder drops for them. Drag enter and drag move
 * both go through destinationFor, which accepts only reorder data for this section's device whose
 * offset lies inside the current rows. It turns the cursor's y into a destination offset using the
 * rows' geometries; the result is kept as the indicator offset and painted as a line. A drop
 * clears the indicator and emits moveRequested with the dragged offset and the destination offset.
 */
#include "FavoritesSection.h"

#include "ViewModels/Sidebar/FavoriteReorder.h"
#include "Views/Sidebar/FavoriteRow.h"
#include "Views/Components/SemanticPalette.h"

#include <QDragEnterEvent>
#include <QPainter>
#include <QVBoxLayout>

FavoritesSection::FavoritesSection(const QString& deviceUDID, QWidget* parent)
    : QWidget(parent)
    , m_deviceUDID(deviceUDID)
{
    setObjectName(QStringLiteral("favoritesSection"));
    setAcceptDrops(true);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

void FavoritesSection::setDeviceUDID(const QString& deviceUDID)
{
    m_deviceUDID = deviceUDID;
}

void FavoritesSection::addRow(FavoriteRow* row)
{
    m_rows.append(row);
    m_layout->addWidget(row);
}

void FavoritesSection::setRows(const QList<FavoriteRow*>& rows)
{
    // The same list in the same order leaves the layout untouched.
    if (rows == m_rows)
        return;
    // Rows left out are only taken out of the layout: they are not deleted and keep their parent.
    for (FavoriteRow* row : std::as_const(m_rows))
        m_layout->removeWidget(row);
    m_rows.clear();
    for (FavoriteRow* row : rows)
        addRow(row);
    update();
}

std::optional<int> FavoritesSection::destinationFor(const QMimeData& mimeData, int y) const
{
    const std::optional<FavoriteReorder::DraggedFavorite> dragged
        = FavoriteReorder::draggedFavorite(mimeData);
    // A stale offset is refused: for example, offset 5 with 3 rows yields nothing.
    if (!dragged || dragged->deviceUDID != m_deviceUDID || dragged->offset >= m_rows.size())
        return std::nullopt;
    QList<FavoriteReorder::RowSpan> spans;
    for (const FavoriteRow* row : m_rows)
        spans.append({ row->geometry().top(), row->geometry().height() });
    return FavoriteReorder::destinationOffset(spans, y);
}

void FavoritesSection::dragEnterEvent(QDragEnterEvent* event)
{
    // Enter uses the move path, so both accept exactly the same drags and set the indicator the
    // same way.
    dragMoveEvent(event);
}

void FavoritesSection::dragMoveEvent(QDragMoveEvent* event)
{
    const std::optional<int> destination
        = destinationFor(*event->mimeData(), event->position().toPoint().y());
    if (!destination) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // The section repaints only when the destination changes, not on every mouse move.
    if (destination != m_indicatorOffset) {
        m_indicatorOffset = destination;
        update();
    }
}

void FavoritesSection::dragLeaveEvent(QDragLeaveEvent*)
{
    m_indicatorOffset.reset();
    update();
}

void FavoritesSection::dropEvent(QDropEvent* event)
{
    m_indicatorOffset.reset();
    update();
    const std::optional<int> destination
        = destinationFor(*event->mimeData(), event->position().toPoint().y());
    if (!destination) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // destinationFor returned a value, so draggedFavorite is known to decode here.
    const int from = FavoriteReorder::draggedFavorite(*event->mimeData())->offset;
    emit moveRequested(from, *destination);
}

void FavoritesSection::paintEvent(QPaintEvent*)
{
    if (!m_indicatorOffset || m_rows.isEmpty())
        return;
    // An offset equal to the row count means after the last row; with 3 rows, offset 3 draws at
    // the bottom of row 2.
    const int y = *m_indicatorOffset < m_rows.size() ? m_rows[*m_indicatorOffset]->geometry().top()
                                                     : m_rows.last()->geometry().bottom();
    QPainter painter(this);
    painter.setPen(QPen(SemanticPalette::color(SemanticColor::accent, palette()), 2));
    painter.drawLine(QPoint(4, y), QPoint(width() - 4, y));
}
