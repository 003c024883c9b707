// The selected entries among those shown, for the commands that act on them.

#include "FileBrowserViewModel.h"

#include <QSet>

std::optional<FileItem> FileBrowserViewModel::selectedSingleItem() const
{
    const QList<FileItem> shown = shownSelection();
    if (shown.size() != 1)
        return std::nullopt;
    return shown.first();
}

std::optional<FileItem> FileBrowserViewModel::selectedSingleFileItem() const
{
    std::optional<FileItem> item = selectedSingleItem();
    if (item && item->isDirectory)
        return std::nullopt;
    return item;
}

QList<FileItem> FileBrowserViewModel::shownItems(const QSet<QString>& ids) const
{
    QList<FileItem> shown;
    if (ids.isEmpty())
        return shown;
    for (const FileItem& item : selectableItems()) {
        if (ids.contains(item.id()))
            shown.append(item);
    }
    return shown;
}

namespace {

// An entry as a question holds it: its path and whether it is a folder.
QString heldKey(const FileItem& entry)
{
    return (entry.isDirectory ? QLatin1Char('d') : QLatin1Char('f')) + entry.path;
}

} // namespace

QList<FileItem> FileBrowserViewModel::stillShown(const QList<FileItem>& held) const
{
    QList<FileItem> shown;
    if (held.isEmpty())
        return shown;
    // Not by identity: an MTP entry's is its handle, which the phone may give anew (after a re-plug, or
    // to the file a transfer has just replaced), while its path names the same entry of the same folder.
    QSet<QString> heldKeys;
    for (const FileItem& entry : held)
        heldKeys.insert(heldKey(entry));
    for (const FileItem& item : selectableItems()) {
        if (heldKeys.contains(heldKey(item)))
            shown.append(item);
    }
    return shown;
}

QList<FileItem> FileBrowserViewModel::noLongerShown(const QList<FileItem>& held) const
{
    QSet<QString> shownKeys;
    for (const FileItem& item : stillShown(held))
        shownKeys.insert(heldKey(item));
    QList<FileItem> gone;
    for (const FileItem& entry : held) {
        if (!shownKeys.contains(heldKey(entry)))
            gone.append(entry);
    }
    return gone;
}
