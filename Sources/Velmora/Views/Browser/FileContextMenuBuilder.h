#pragma once

#include "ViewModels/Browser/FileContextMenuPlan.h"

#include <QList>

#include <functional>

class QAction;
class QMenu;
class QWidget;

// Builds the QActions of the browser's context menu from a plan, for the list and the grid alike. Texts
// are looked up when the menu is built; each action carries an object name ("contextMenu.<item>") and
// calls back with the plan's target or identities. Handlers left empty make their actions do nothing.
class FileContextMenuBuilder {
public:
    struct Handlers {
        std::function<void(const FileItem&)> openFolder;
        std::function<void(const FileItem&)> quickLook;
        std::function<void(const FileItem&)> toggleFavorite;
        std::function<void(const QSet<QString>&)> download;
        std::function<void(const FileItem&)> rename;
        // Makes the identities the selection, then asks to delete it.
        std::function<void(const QSet<QString>&)> deleteItems;
    };

    explicit FileContextMenuBuilder(Handlers handlers);

    // The actions in menu order (separators included), owned by parent.
    QList<QAction*> actions(const FileContextMenuPlan& plan, QObject* parent) const;
    // A menu of those actions, deleted when it closes; null for a plan without items.
    QMenu* menu(const FileContextMenuPlan& plan, QWidget* parent) const;

    static QString objectName(FileContextMenuPlan::Item item);

private:
    Handlers m_handlers;
};
