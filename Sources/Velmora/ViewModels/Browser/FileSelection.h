#pragma once

#include "Models/Files/FileItem.h"

#include <QList>
#include <QSet>
#include <QString>
#include <Qt>

#include <optional>

// Which entries of a browser pane are selected, by identity (FileItem::id()), and the anchor: the
// entry last chosen by a plain click, a Ctrl-click that added it, an arrow key or type-ahead. The
// selection may hold entries that the filter hides; the anchor may name an entry that is no longer
// selected (a Shift-click and a Ctrl-click that removes an entry leave it where it was).
//
// The rules walk the entries as shown (the filtered, sorted list).
struct FileSelection {
    QSet<QString> selected;
    std::optional<QString> anchor;

    bool operator==(const FileSelection&) const = default;

    // Only that entry, which becomes the anchor.
    static FileSelection single(const FileItem& item) { return { { item.id() }, item.id() }; }

    // A click on an entry. Shift with an anchor among the shown entries selects the range between the
    // two (added to the selection with Ctrl, replacing it without), the anchor staying; otherwise Ctrl
    // toggles the entry (an added entry becomes the anchor); otherwise the entry alone is selected.
    FileSelection clicked(
        const QList<FileItem>& shown, const FileItem& item, Qt::KeyboardModifiers modifiers) const;

    // The same click, telling also whether it made the entry the anchor (a plain click, or a Ctrl-click
    // that added it) rather than leaving the anchor where it was (a Shift range, a Ctrl-click that
    // removed it).
    struct Click;
    Click click(const QList<FileItem>& shown, const FileItem& item, Qt::KeyboardModifiers modifiers) const;

    // The down (+1) or up (-1) arrow: the entry after or before the current one, held at both ends.
    // With nothing selected, or a current entry that is not shown, the first entry. Absent when
    // nothing is shown.
    std::optional<FileSelection> stepped(const QList<FileItem>& shown, int step) const;

    // The entry that arrows and type-ahead move from: the anchor, else one of the selected entries
    // (the first in the set's own order).
    std::optional<QString> current() const;
};

struct FileSelection::Click {
    FileSelection selection;
    bool anchored = false;
};

// The position of the entry with that identity in a list, or -1.
qsizetype indexOfId(const QList<FileItem>& items, const QString& id);
