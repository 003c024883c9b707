// The selected entries among those shown, for the commands that act on them.

#include "FileBrowserViewModel.h"

#include <QHash>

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

QList<FileItem> FileBrowserViewModel::stillShown(const QList<FileItem>& held) const
{
    QList<FileItem> shown;
    if (held.isEmpty())
        return shown;
    // An identity alone may name another entry by then (an MTP handle given anew after a re-plug); with
    // its path it names the same entry of the same folder.
    QHash<QString, QString> heldPaths;
    for (const FileItem& entry : held)
        heldPaths.insert(entry.id(), entry.path);
    for (const FileItem& item : selectableItems()) {
        const auto heldPath = heldPaths.constFind(item.id());
        if (heldPath != heldPaths.cend() && *heldPath == item.path)
            shown.append(item);
    }
    return shown;
}
