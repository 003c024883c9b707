#include "Views/Browser/EntryDropHandler.h"

#include "ViewModels/Browser/BrowserDragMimeData.h"
#include "ViewModels/Browser/FileBrowserController.h"
#include "ViewModels/Transfers/TransferViewModel.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QWidget>

namespace {

Qt::DropAction dropActionOf(DropOperation operation)
{
    return operation == DropOperation::move ? Qt::MoveAction : Qt::CopyAction;
}

// Accepts the event with the operation's action, or refuses it here.
void propose(QDropEvent* event, DropOperation operation)
{
    if (operation == DropOperation::forbidden) {
        event->ignore();
        return;
    }
    event->setDropAction(dropActionOf(operation));
    event->accept();
}

} // namespace

EntryDropHandler::EntryDropHandler(QWidget& target, FileBrowserController& controller, EntryAt entryAt)
    : QObject(&target)
    , m_target(target)
    , m_controller(controller)
    , m_entryAt(std::move(entryAt))
    , m_paneTarget(&controller.viewModel(), &controller.transfers())
{
    m_target.setAcceptDrops(true);
    m_target.installEventFilter(this);
}

bool EntryDropHandler::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &m_target)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
        dragEnter(static_cast<QDragEnterEvent*>(event));
        return true;
    case QEvent::DragMove:
        dragMove(static_cast<QDragMoveEvent*>(event));
        return true;
    case QEvent::DragLeave:
        dragLeave();
        return true;
    case QEvent::Drop:
        drop(static_cast<QDropEvent*>(event));
        return true;
    default:
        return false;
    }
}

void EntryDropHandler::dragEnter(QDragEnterEvent* event)
{
    const QMimeData* mimeData = event->mimeData();
    // The browser's own drags are taken for the folders they may move into, everything else for files;
    // nothing while the pane shows no entries.
    if (!mimeData || !(mimeData->hasUrls() || BrowserDragMimeData::from(mimeData))
        || !m_paneTarget.acceptsDrops()) {
        event->ignore();
        return;
    }
    // Taken everywhere, so that movement over a folder counts; each movement then says what a drop
    // there would do.
    event->acceptProposedAction();
}

void EntryDropHandler::dragMove(QDragMoveEvent* event)
{
    const QMimeData* mimeData = event->mimeData();
    // The pane went on to load another folder (or failed) while the drag hovered.
    if (!mimeData || !m_paneTarget.acceptsDrops()) {
        leaveFolder();
        event->ignore();
        return;
    }
    const QPoint position = event->position().toPoint();
    if (const SubfolderDropDelegate* folder = folderTargetAt(position, *mimeData)) {
        propose(event, folder->dropUpdated(*mimeData));
        return;
    }
    // Over a folder that refuses the drag (it is being dragged itself) nothing else takes it.
    if (m_folderTarget) {
        event->ignore();
        return;
    }
    propose(event,
        m_paneTarget.validateDrop(*mimeData) ? m_paneTarget.dropUpdated(*mimeData)
                                             : DropOperation::forbidden);
}

void EntryDropHandler::dragLeave()
{
    leaveFolder();
}

void EntryDropHandler::drop(QDropEvent* event)
{
    const QMimeData* mimeData = event->mimeData();
    if (!mimeData || !m_paneTarget.acceptsDrops()) {
        leaveFolder();
        event->ignore();
        return;
    }
    const QPoint position = event->position().toPoint();
    const SubfolderDropDelegate* folder = folderTargetAt(position, *mimeData);
    bool taken = false;
    DropOperation operation = DropOperation::forbidden;
    // Promised files arrive in a nested event loop, in which the pane may go, and this handler with its
    // widget: after the drop only the event (the sender's) is touched unless the handler is still there.
    const QPointer<EntryDropHandler> self(this);
    if (folder) {
        operation = folder->dropUpdated(*mimeData);
        taken = folder->performDrop(*mimeData);
    } else if (!m_folderTarget && m_paneTarget.validateDrop(*mimeData)) {
        operation = m_paneTarget.dropUpdated(*mimeData);
        taken = m_paneTarget.performDrop(*mimeData);
    }
    if (self)
        leaveFolder();
    if (taken)
        propose(event, operation);
    else
        event->ignore();
}

const SubfolderDropDelegate* EntryDropHandler::folderTargetAt(
    const QPoint& position, const QMimeData& mimeData)
{
    std::optional<FileItem> entry = m_entryAt ? m_entryAt(position) : std::nullopt;
    if (entry && !entry->isDirectory)
        entry.reset();
    if (m_folderTarget && entry && m_folderTarget->targetFolder().id() == entry->id())
        return m_folderTakesDrag ? &*m_folderTarget : nullptr;
    leaveFolder();
    if (!entry)
        return nullptr;
    const QString id = entry->id();
    m_folderTarget.emplace(std::move(*entry), &m_controller.viewModel(), &m_controller.transfers(),
        moveAction(),
        [this, id](bool isTargeted) { setTargetedFolder(isTargeted ? std::optional(id) : std::nullopt); });
    m_folderTakesDrag = m_folderTarget->validateDrop(mimeData);
    if (!m_folderTakesDrag)
        return nullptr;
    m_folderTarget->dropEntered(mimeData);
    return &*m_folderTarget;
}

SubfolderDropDelegate::MoveItemsAction EntryDropHandler::moveAction() const
{
    FileBrowserViewModel& viewModel = m_controller.viewModel();
    if (!viewModel.canMoveToFolderPaths())
        return {};
    return [pane = QPointer(&viewModel)](const QStringList& itemIds, const FileItem& folder) {
        if (pane)
            pane->moveItemsToPath(QSet<QString>(itemIds.cbegin(), itemIds.cend()), folder.path);
    };
}

void EntryDropHandler::leaveFolder()
{
    if (m_folderTarget && m_folderTakesDrag)
        m_folderTarget->dropExited();
    m_folderTarget.reset();
    m_folderTakesDrag = false;
    setTargetedFolder(std::nullopt);
}

void EntryDropHandler::setTargetedFolder(const std::optional<QString>& id)
{
    if (m_targetedFolderId == id)
        return;
    m_targetedFolderId = id;
    emit targetedFolderChanged();
}
