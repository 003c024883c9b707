// The selected entries among those shown, for the commands that act on them.

#include "FileBrowserViewModel.h"

std::optional<FileItem> FileBrowserViewModel::selectedSingleItem() const
{
    const QSet<QString>& selected = selectedItems();
    if (selected.size() != 1)
        return std::nullopt;
    const QString& id = *selected.cbegin();
    for (const FileItem& item : selectableItems()) {
        if (item.id() == id)
            return item;
    }
    return std::nullopt;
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
