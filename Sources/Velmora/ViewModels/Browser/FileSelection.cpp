/*
 * Computes new selections of entry identities from clicks and arrow steps, measured against the
 * list as it is shown. Each method returns a new FileSelection and leaves this one unchanged. The
 * anchor is where Shift ranges start and what stepping moves from.
 */
#include "FileSelection.h"

#include <algorithm>

// Linear search by identity; -1 when the entry is not among the shown items.
qsizetype indexOfId(const QList<FileItem>& items, const QString& id)
{
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i).id() == id)
            return i;
    }
    return -1;
}

std::optional<QString> FileSelection::current() const
{
    if (anchor)
        return anchor;
    // Without an anchor this is the set's first element in hash order, not in list order.
    if (!selected.isEmpty())
        return *selected.cbegin();
    return std::nullopt;
}

FileSelection FileSelection::clicked(
    const QList<FileItem>& shown, const FileItem& item, Qt::KeyboardModifiers modifiers) const
{
    return click(shown, item, modifiers).selection;
}

FileSelection::Click FileSelection::click(
    const QList<FileItem>& shown, const FileItem& item, Qt::KeyboardModifiers modifiers) const
{
    const bool extend = modifiers.testFlag(Qt::ShiftModifier);
    const bool toggle = modifiers.testFlag(Qt::ControlModifier);
    const QString id = item.id();

    // A range needs both the anchor and the clicked entry to be shown. Otherwise the click falls
    // through to a toggle or a plain click. For example, anchor at row 2 and a click on row 5
    // select rows 2 to 5, or add them to the selection with Ctrl, and the anchor stays.
    if (extend && anchor && !shown.isEmpty()) {
        const qsizetype from = indexOfId(shown, *anchor);
        const qsizetype to = indexOfId(shown, id);
        if (from >= 0 && to >= 0) {
            QSet<QString> range;
            for (qsizetype i = std::min(from, to); i <= std::max(from, to); ++i)
                range.insert(shown.at(i).id());
            return { { toggle ? selected | range : range, anchor }, false };
        }
    }
    if (toggle) {
        FileSelection next = *this;
        // Ctrl-click on a selected entry removes it and leaves the anchor as it was, reported as
        // not anchored.
        if (next.selected.remove(id))
            return { next, false };
        next.selected.insert(id);
        next.anchor = id;
        return { next, true };
    }
    return { single(item), true };
}

std::optional<FileSelection> FileSelection::stepped(const QList<FileItem>& shown, int step) const
{
    if (shown.isEmpty())
        return std::nullopt;
    // With nothing selected, either direction selects the first shown entry.
    if (selected.isEmpty())
        return single(shown.first());
    const qsizetype position = indexOfId(shown, *current());
    if (position < 0)
        return single(shown.first());
    // Clamping holds the selection at the ends: position 0 with step -1 stays at 0.
    const qsizetype target = std::clamp(position + step, qsizetype(0), shown.size() - 1);
    return single(shown.at(target));
}
