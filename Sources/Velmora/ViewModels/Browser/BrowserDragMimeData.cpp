/*
 * Builds the browser's drag payload and recognises it again on drop. The constructor also stores
 * the ids as newline-joined UTF-8 under itemIdsFormat. isFrom compares the stored pane and device
 * with the drop target's.
 */
#include "ViewModels/Browser/BrowserDragMimeData.h"

#include "ViewModels/Browser/FileBrowserViewModel.h"

#include <utility>

BrowserDragMimeData::BrowserDragMimeData(
    const FileBrowserViewModel* sourcePane, QString deviceUDID, QStringList itemIds)
    : m_sourcePane(sourcePane)
    , m_deviceUDID(std::move(deviceUDID))
    , m_itemIds(std::move(itemIds))
{
    setData(itemIdsFormat, m_itemIds.join(QLatin1Char('\n')).toUtf8());
}

const BrowserDragMimeData* BrowserDragMimeData::from(const QMimeData* mimeData)
{
    // qobject_cast yields null for mime data of any other class.
    return qobject_cast<const BrowserDragMimeData*>(mimeData);
}

bool BrowserDragMimeData::isFrom(const FileBrowserViewModel& pane, const QString& deviceUDID) const
{
    // The pane pointer is null once that pane is destroyed, so a drag that outlives its pane is
    // never taken as its own.
    return m_sourcePane && m_sourcePane.data() == &pane && m_deviceUDID == deviceUDID;
}
