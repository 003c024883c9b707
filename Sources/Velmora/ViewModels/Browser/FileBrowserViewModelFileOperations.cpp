// Changing the entries on the device: a new folder, deleting, renaming and moving into a folder.

#include "FileBrowserViewModel.h"

#include "Bridge/ErrorDescription.h"
#include "Bridge/MissingFolder.h"
#include "Platform/Background.h"
#include "Platform/ItemNameRule.h"
#include "Platform/ItemNameTaken.h"
#include "Platform/ItemNoLongerAsListed.h"
#include "Platform/QueuedContinuation.h"
#include "Services/Android/DeviceFileService.h"
#include "Services/Localization/LanguageManager.h"
#include "ViewModels/Browser/Breadcrumbs.h"
#include "ViewModels/Browser/ItemNameRefusalText.h"

#include <QPromise>

namespace {

constexpr const char* deleteFailurePrefix = "Failed to delete ";
constexpr const char* renameFailurePrefix = "Failed to rename ";
constexpr const char* moveFailurePrefix = "Failed to move ";

// What the user reads about a failed change; a folder gone from the device is named in the interface
// language, a name the device holds already is refused as a name the listing shows is, and an entry the
// device no longer holds as it was listed is no longer shown. On the GUI thread only, where the language
// is read.
QString describeChangeError(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ItemNoLongerAsListed&) {
        return FileBrowserViewModel::noLongerShownText();
    } catch (const MissingFolder& missing) {
        return L10n::text(QStringLiteral("browser.parentFolderMissing")) + QStringLiteral(": ")
            + missing.path();
    } catch (const ItemNameTaken& taken) {
        return ItemNameRefusalText::shown(ItemNameRule::Refusal::taken, taken.name());
    } catch (...) {
        return describeError(error);
    }
}

QString failureLine(const char* prefix, const QString& name, const QString& why)
{
    return QString::fromLatin1(prefix) + name + QStringLiteral(": ") + why;
}

// What a run over several entries did: the entries the device changed and those that failed, with why.
struct EntryResults {
    QList<FileItem> changed;
    QList<std::pair<QString, std::exception_ptr>> failed;

    // One line per failed entry. On the GUI thread only (describeChangeError()).
    QStringList failureLines(const char* failurePrefix) const
    {
        QStringList lines;
        for (const auto& [name, why] : failed)
            lines.append(failureLine(failurePrefix, name, describeChangeError(why)));
        return lines;
    }
};

// Changes the entries one after another, each finished before the next starts; a failure is noted and
// the next entry tried. Runs on a background thread.
template <typename Change> EntryResults changeEach(const QList<FileItem>& entries, Change change)
{
    EntryResults results;
    for (const FileItem& entry : entries) {
        try {
            if (change(entry))
                results.changed.append(entry);
        } catch (...) {
            results.failed.append({ entry.name, std::current_exception() });
        }
    }
    return results;
}

// A path that lies inside folder.
bool isInside(const QString& path, const QString& folder)
{
    return path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

} // namespace

DeviceItemEditor FileBrowserViewModel::itemEditor()
{
    if (isAndroidPane())
        return DeviceItemEditor::forAndroid(androidFiles(), *m_activeDevice, m_paneGone.get_token());
    if (m_afcClient)
        return DeviceItemEditor::forContainer(m_afcClient);
    return {};
}

std::optional<QString> FileBrowserViewModel::newNameProblem(
    const QString& name, const std::optional<FileItem>& renamed) const
{
    const QString trimmed = name.trimmed();
    if (renamed && trimmed == renamed->name)
        return std::nullopt;
    if (const std::optional<ItemNameRule::Refusal> refusal = ItemNameRule::refusal(trimmed))
        return ItemNameRefusalText::shown(*refusal, trimmed);
    for (const FileItem& item : items()) {
        if (item.name == trimmed)
            return ItemNameRefusalText::shown(ItemNameRule::Refusal::taken, trimmed);
    }
    return std::nullopt;
}

QFuture<void> FileBrowserViewModel::createFolder(const QString& name)
{
    setOperationFailures({});
    const QString trimmed = name.trimmed();
    if (const std::optional<QString> problem = newNameProblem(trimmed)) {
        setOperationFailures({ *problem });
        return QtFuture::makeReadyFuture();
    }
    const DeviceItemEditor editor = itemEditor();
    if (!editor.hasDeviceAccess())
        return QtFuture::makeReadyFuture();

    return relistAfter(
        runLongRunning([editor, parent = m_currentPath, trimmed] { editor.createFolder(parent, trimmed); }),
        QString());
}

QFuture<void> FileBrowserViewModel::relistAfter(const QFuture<void>& change, const QString& failurePrefix)
{
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    continueOnThreadOf(this, change, [this, done, failurePrefix](const QFuture<void>& result) {
        QStringList failures;
        try {
            QFuture<void>(result).waitForFinished();
        } catch (...) {
            failures.append(failurePrefix + describeChangeError(std::current_exception()));
        }
        // Listed again after a failure too, as after a failed delete: what the change ran into (an entry
        // of that name made elsewhere, the folder itself gone) shows under the failure.
        relistShowing(failures).then(QtFuture::Launch::Sync, [done] { done->finish(); });
    });
    return done->future();
}

QFuture<QList<FileItem>> FileBrowserViewModel::deleteItems(const QSet<QString>& identities)
{
    // Only what the user can see: a selected entry that the filter hides stays.
    return deleteEntries(shownItems(identities));
}

QFuture<QList<FileItem>> FileBrowserViewModel::deleteHeldItems(const QList<FileItem>& held)
{
    return onceShownFolderListed<QList<FileItem>>([this, held] {
        QStringList notShown;
        for (const FileItem& entry : noLongerShown(held))
            notShown.append(failureLine(deleteFailurePrefix, entry.name, noLongerShownText()));
        const QList<FileItem> entries = stillShown(held);
        // Gone from the pane, nothing is deleted and nothing listed: a listing of another folder may be
        // under way, which one of this folder must not overtake.
        if (entries.isEmpty()) {
            setOperationFailures(notShown);
            return QtFuture::makeReadyFuture(QList<FileItem>());
        }
        return deleteEntries(entries, notShown);
    });
}

QFuture<QList<FileItem>> FileBrowserViewModel::deleteEntries(
    const QList<FileItem>& entries, const QStringList& notShown)
{
    setOperationFailures({});
    auto done = std::make_shared<QPromise<QList<FileItem>>>();
    done->start();
    const QFuture<EntryResults> deleting = runLongRunning([editor = itemEditor(), entries] {
        return changeEach(entries, [&editor](const FileItem& entry) { return editor.remove(entry); });
    });
    continueOnThreadOf(this, deleting, [this, done, notShown](const QFuture<EntryResults>& result) {
        const EntryResults results = result.result();
        relistShowing(notShown + results.failureLines(deleteFailurePrefix))
            .then(QtFuture::Launch::Sync, [this, done, deleted = results.changed] {
                // Runs on this thread: the listing's future finishes there.
                if (m_onItemDeleted)
                    m_onItemDeleted();
                done->addResult(deleted);
                done->finish();
            });
    });
    return done->future();
}

QFuture<void> FileBrowserViewModel::renameItem(const FileItem& item, const QString& newName)
{
    setOperationFailures({});
    const QString trimmed = newName.trimmed();
    if (trimmed == item.name)
        return QtFuture::makeReadyFuture();
    if (const std::optional<QString> problem = newNameProblem(trimmed, item)) {
        setOperationFailures({ failureLine(renameFailurePrefix, item.name, *problem) });
        return QtFuture::makeReadyFuture();
    }
    const DeviceItemEditor editor = itemEditor();
    if (!editor.hasDeviceAccess())
        return QtFuture::makeReadyFuture();

    return relistAfter(runLongRunning([editor, item, trimmed] { editor.rename(item, trimmed); }),
        failureLine(renameFailurePrefix, item.name, QString()));
}

QFuture<void> FileBrowserViewModel::renameHeldItem(const FileItem& held, const QString& newName)
{
    return onceShownFolderListed<void>([this, held, newName] {
        const QList<FileItem> shown = stillShown({ held });
        if (shown.isEmpty()) {
            setOperationFailures({ failureLine(renameFailurePrefix, held.name, noLongerShownText()) });
            return QtFuture::makeReadyFuture();
        }
        return renameItem(shown.first(), newName);
    });
}

QFuture<void> FileBrowserViewModel::createFolderIn(const QString& folder, const QString& name)
{
    return onceShownFolderListed<void>([this, folder, name] {
        // The pane has left the folder, or is on its way to another one.
        if (m_currentPath != folder || m_isLoading) {
            // The folder as its crumb names it: the root by the app's or the storage's name.
            const QList<PathComponent> crumbs = isAndroidPane()
                ? Breadcrumbs::forAndroid(folder)
                : Breadcrumbs::forContainer(folder, m_rootPath, m_appName);
            const QString shownName = crumbs.isEmpty() ? folder : crumbs.last().name;
            setOperationFailures(
                { L10n::text(QStringLiteral("browser.folderNoLongerShown")).arg(name.trimmed(), shownName) });
            return QtFuture::makeReadyFuture();
        }
        return createFolder(name);
    });
}

QString FileBrowserViewModel::noLongerShownText()
{
    return L10n::text(QStringLiteral("browser.itemNoLongerShown"));
}

QList<FileItem> FileBrowserViewModel::movableEntries(
    const QList<FileItem>& entries, const QString& destinationPath) const
{
    // The Android file service is left to refuse a folder moved into itself, with its own words.
    if (isAndroidPane())
        return entries;
    QList<FileItem> movable;
    for (const FileItem& entry : entries) {
        if (entry.path != destinationPath && !isInside(destinationPath, entry.path))
            movable.append(entry);
    }
    return movable;
}

QFuture<void> FileBrowserViewModel::moveSelectedItems(const FileItem& destination)
{
    if (!destination.isDirectory)
        return QtFuture::makeReadyFuture();
    const QList<FileItem> entries = shownItems(m_selection.selected);
    // Dropped onto itself or onto one of the dragged entries: nothing at all happens.
    for (const FileItem& entry : entries) {
        if (entry.id() == destination.id())
            return QtFuture::makeReadyFuture();
    }
    return moveEntries(entries, destination.path);
}

QFuture<void> FileBrowserViewModel::moveSelectedItemsToPath(const QString& path)
{
    return moveItemsToPath(m_selection.selected, path);
}

QFuture<void> FileBrowserViewModel::moveItemsToPath(const QSet<QString>& identities, const QString& path)
{
    if (path == m_currentPath)
        return QtFuture::makeReadyFuture();
    return moveEntries(shownItems(identities), path);
}

bool FileBrowserViewModel::canMoveToFolderPaths() const
{
    return isAndroidPane() || m_afcClient != nullptr;
}

bool FileBrowserViewModel::canMoveItemsToPath(const QSet<QString>& identities, const QString& path) const
{
    return path != m_currentPath && canMoveToFolderPaths()
        && !movableEntries(shownItems(identities), path).isEmpty();
}

bool FileBrowserViewModel::canMoveSelectedItemsToPath(const QString& path) const
{
    return canMoveItemsToPath(m_selection.selected, path);
}

QFuture<void> FileBrowserViewModel::moveEntries(
    const QList<FileItem>& entries, const QString& destinationPath)
{
    setOperationFailures({});
    const QList<FileItem> movable = movableEntries(entries, destinationPath);
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    const QFuture<EntryResults> moving = runLongRunning([editor = itemEditor(), movable, destinationPath] {
        return changeEach(
            movable, [&](const FileItem& entry) { return editor.move(entry, destinationPath); });
    });
    continueOnThreadOf(this, moving, [this, done](const QFuture<EntryResults>& result) {
        setSelectedItems({});
        relistShowing(result.result().failureLines(moveFailurePrefix)).then(QtFuture::Launch::Sync, [done] {
            done->finish();
        });
    });
    return done->future();
}

QFuture<void> FileBrowserViewModel::relistShowing(const QStringList& failures)
{
    // The user may have opened another folder while the change ran: that one is listed, not the one left.
    const QFuture<void> listing = relist();
    if (failures.isEmpty())
        return listing;
    return continueOnThreadOf(
        this, listing, [this, failures](const QFuture<void>&) { setOperationFailures(failures); });
}
