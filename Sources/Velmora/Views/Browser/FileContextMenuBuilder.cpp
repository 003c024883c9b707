/*
 * Turns a context-menu plan into QActions: each plan item becomes one action named after it,
 * labelled through the localization lookup and wired to the handler of its kind. Single-item
 * commands pass the plan's target to their handler, set commands pass its identities. menu() wraps
 * the same actions in a menu that deletes itself when closed.
 */
#include "FileContextMenuBuilder.h"

#include "Services/Localization/LanguageManager.h"

#include <QAction>
#include <QMenu>

using Item = FileContextMenuPlan::Item;

FileContextMenuBuilder::FileContextMenuBuilder(Handlers handlers)
    : m_handlers(std::move(handlers))
{
}

// Gives each item a fixed object name so its action can be found by name; the empty string after
// the switch is reached only for a value outside the enum.
QString FileContextMenuBuilder::objectName(Item item)
{
    switch (item) {
    case Item::openFolder:
        return QStringLiteral("contextMenu.openFolder");
    case Item::quickLook:
        return QStringLiteral("contextMenu.quickLook");
    case Item::addToFavorites:
        return QStringLiteral("contextMenu.addToFavorites");
    case Item::removeFromFavorites:
        return QStringLiteral("contextMenu.removeFromFavorites");
    case Item::download:
        return QStringLiteral("contextMenu.download");
    case Item::rename:
        return QStringLiteral("contextMenu.rename");
    case Item::separator:
        return QStringLiteral("contextMenu.separator");
    case Item::deleteItems:
        return QStringLiteral("contextMenu.delete");
    }
    return QString();
}

QList<QAction*> FileContextMenuBuilder::actions(const FileContextMenuPlan& plan, QObject* parent) const
{
    // Wraps a one-item handler: the lambda captures the handler and the plan's target by value
    // when the menu is built, and does nothing if the handler is empty or the plan has no target.
    const auto onTarget = [&plan](const std::function<void(const FileItem&)>& handler) {
        return [handler, target = plan.target] {
            if (handler && target)
                handler(*target);
        };
    };
    // The identities are copied when the menu is built, so a later change of selection does not
    // change what a pending action acts on.
    const auto onIdentities = [&plan](const std::function<void(const QSet<QString>&)>& handler) {
        return [handler, identities = plan.identities] {
            if (handler)
                handler(identities);
        };
    };

    QList<QAction*> actions;
    for (const Item item : plan.items) {
        // Every action, separators included, is parented to the caller's object, which frees it.
        auto* action = new QAction(parent);
        action->setObjectName(objectName(item));
        if (item == Item::separator) {
            action->setSeparator(true);
            actions.append(action);
            continue;
        }
        QString text = L10n::text(FileContextMenuPlan::textKey(item));
        // Only the rename label gets a trailing ellipsis.
        if (item == Item::rename)
            text += QChar(u'\u2026');
        action->setText(text);
        switch (item) {
        case Item::openFolder:
            QObject::connect(action, &QAction::triggered, onTarget(m_handlers.openFolder));
            break;
        case Item::quickLook:
            QObject::connect(action, &QAction::triggered, onTarget(m_handlers.quickLook));
            break;
        case Item::addToFavorites:
        // Both favourite items call the same toggle handler; only their texts differ.
        case Item::removeFromFavorites:
            QObject::connect(action, &QAction::triggered, onTarget(m_handlers.toggleFavorite));
            break;
        case Item::download:
            QObject::connect(action, &QAction::triggered, onIdentities(m_handlers.download));
            break;
        case Item::rename:
            QObject::connect(action, &QAction::triggered, onTarget(m_handlers.rename));
            break;
        case Item::deleteItems:
            QObject::connect(action, &QAction::triggered, onIdentities(m_handlers.deleteItems));
            break;
        case Item::separator:
            break;
        }
        actions.append(action);
    }
    return actions;
}

QMenu* FileContextMenuBuilder::menu(const FileContextMenuPlan& plan, QWidget* parent) const
{
    // An empty plan yields null rather than an empty menu, so callers must check before showing
    // it.
    if (plan.items.isEmpty())
        return nullptr;
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("fileContextMenu"));
    // Closing the menu deletes it and, as their parent, its actions, so callers need not free
    // either.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addActions(actions(plan, menu));
    return menu;
}
