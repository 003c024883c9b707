// What the pane shows (filter and sort order) and how clicks, arrow keys and typed letters select.

#include "FileBrowserViewModel.h"

const QList<FileItem>& FileBrowserViewModel::filteredItems() const
{
    if (!m_filteredItems)
        m_filteredItems = m_arranger.arrange(m_searchText, m_sortOrder);
    return *m_filteredItems;
}

const QList<FileItem>& FileBrowserViewModel::selectableItems() const
{
    static const QList<FileItem> none;
    return showsEntries() ? filteredItems() : none;
}

void FileBrowserViewModel::selectItem(const FileItem& item, Qt::KeyboardModifiers modifiers)
{
    if (!showsEntries())
        return;
    setSelection(m_selection.clicked(filteredItems(), item, modifiers));
}

void FileBrowserViewModel::selectItem(
    const FileItem& item, Qt::KeyboardModifiers modifiers, std::optional<QString>& viewAnchor)
{
    if (!showsEntries())
        return;
    const FileSelection::Click click
        = FileSelection { m_selection.selected, viewAnchor }.click(filteredItems(), item, modifiers);
    if (click.anchored)
        viewAnchor = click.selection.anchor;
    setSelection({ click.selection.selected, click.anchored ? click.selection.anchor : m_selection.anchor });
}

void FileBrowserViewModel::selectNextItem()
{
    if (std::optional<FileSelection> next = m_selection.stepped(selectableItems(), 1))
        setSelection(std::move(*next));
}

void FileBrowserViewModel::selectPreviousItem()
{
    if (std::optional<FileSelection> previous = m_selection.stepped(selectableItems(), -1))
        setSelection(std::move(*previous));
}

void FileBrowserViewModel::handleTypeahead(const QString& character)
{
    if (std::optional<FileItem> item = m_typeahead.type(character, selectableItems(), m_selection.current()))
        setSelection(FileSelection::single(*item));
}
