/*
 * Decides which entries a drag out of a browser pane carries, and wraps each of them as a file
 * promise in the drag's mime data, tagged with the pane and device.
 */
#include "ViewModels/Browser/BrowserDragSource.h"

#include "ViewModels/Browser/FileBrowserViewModel.h"
#include "ViewModels/Transfers/TransferViewModel.h"

#include <QPointer>

namespace BrowserDragSource {

QList<FileItem> itemsToDrag(const FileItem& pressed, const FileBrowserViewModel& pane)
{
    const QSet<QString>& selected = pane.selectedItems();
    // Pressing inside a selection of two or more drags the selected entries the pane still shows.
    // Pressing outside it, or on a lone selection, drags only the pressed entry.
    if (selected.contains(pressed.id()) && selected.size() >= 2)
        return pane.shownItems(selected);
    return { pressed };
}

std::unique_ptr<FilePromiseMimeData> mimeData(const QList<FileItem>& items, const FileBrowserViewModel& pane,
    TransferViewModel& transfers, FilePromiseMimeData::FolderMaker makeFolder)
{
    const bool isAndroid = pane.isAndroidPane();
    const std::optional<DeviceInfo>& device = pane.activeDevice();
    QList<FilePromisePayload> promises;
    for (const FileItem& item : items) {
        // Android entries get no AFC client; an iOS pane hands over its own. The transfer view
        // model is held through a QPointer.
        promises.append(FilePromisePayload(
            item, isAndroid, isAndroid ? nullptr : pane.afcClient(), QPointer(&transfers), device));
    }
    // Without an active device the drag's udid is empty.
    return std::make_unique<FilePromiseMimeData>(
        &pane, device ? device->udid : QString(), std::move(promises), std::move(makeFolder));
}

} // namespace BrowserDragSource
