#include "FileListMenu.h"

#include "Services/Localization/LanguageManager.h"

namespace FileListMenu {

namespace {

Entry favoriteEntry(bool isFavorite)
{
    if (isFavorite)
        return { Action::removeFromFavorites, L10n::text(QStringLiteral("browser.removeFromFavorites")) };
    return { Action::addToFavorites, L10n::text(QStringLiteral("browser.addToFavorites")) };
}

Entry downloadEntry()
{
    return { Action::download, L10n::text(QStringLiteral("browser.download")) };
}

Entry renameEntry()
{
    return { Action::rename, L10n::text(QStringLiteral("browser.rename")) + QChar(0x2026) };
}

Entry deleteEntry()
{
    return { Action::remove, L10n::text(QStringLiteral("browser.delete")) };
}

} // namespace

std::optional<FileItem> target(const QSet<QString>& ids, const QList<FileItem>& shown)
{
    if (ids.size() != 1)
        return std::nullopt;
    const QString& id = *ids.cbegin();
    for (const FileItem& item : shown) {
        if (item.id() == id)
            return item;
    }
    return std::nullopt;
}

QList<Entry> entries(const QSet<QString>& ids, const QList<FileItem>& shown,
    const std::function<bool(const FileItem&)>& isFavorite)
{
    QList<Entry> menu;
    if (ids.isEmpty())
        return menu;
    const std::optional<FileItem> single = target(ids, shown);
    if (single && !single->isDirectory)
        menu.append({ Action::quickLook, L10n::text(QStringLiteral("browser.quickLook")) });
    if (single && single->isDirectory)
        menu.append(favoriteEntry(isFavorite && isFavorite(*single)));
    menu.append(downloadEntry());
    if (single)
        menu.append(renameEntry());
    menu.append({ Action::separator, QString() });
    menu.append(deleteEntry());
    return menu;
}

QList<Entry> tileEntries(const FileItem& item, const std::function<bool(const FileItem&)>& isFavorite)
{
    QList<Entry> menu;
    if (item.isDirectory) {
        menu.append({ Action::openFolder, L10n::text(QStringLiteral("browser.openFolder")) });
        if (isFavorite)
            menu.append(favoriteEntry(isFavorite(item)));
    } else {
        menu.append({ Action::quickLook, L10n::text(QStringLiteral("browser.quickLook")) });
    }
    menu.append(downloadEntry());
    menu.append(renameEntry());
    menu.append({ Action::separator, QString() });
    menu.append(deleteEntry());
    return menu;
}

} // namespace FileListMenu
