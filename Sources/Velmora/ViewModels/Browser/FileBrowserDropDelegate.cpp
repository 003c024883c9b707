#include "ViewModels/Browser/FileBrowserDropDelegate.h"

#include "Platform/PrivateFolder.h"
#include "Services/Android/DeviceFileService.h"
#include "ViewModels/Browser/BrowserDragMimeData.h"
#include "ViewModels/Browser/DroppedFileUploads.h"
#include "ViewModels/Browser/FileBrowserViewModel.h"
#include "ViewModels/Transfers/TransferViewModel.h"

#include <QMimeData>

#include <algorithm>
#include <utility>

FileBrowserDropDelegate::FileBrowserDropDelegate(
    QPointer<FileBrowserViewModel> viewModel, QPointer<TransferViewModel> transfers, QString privateRoot)
    : m_viewModel(std::move(viewModel))
    , m_transfers(std::move(transfers))
    , m_privateRoot(privateRoot.isEmpty() ? PrivateFolder::perUserTemporaryRoot() : std::move(privateRoot))
{
}

QStringList FileBrowserDropDelegate::ownFolderPaths() const
{
    return { m_privateRoot + QLatin1Char('/') + QLatin1String(FileBrowserViewModel::previewCacheFolderName),
        m_privateRoot + QLatin1Char('/') + QLatin1String(DeviceFileService::stagingFolderName) };
}

bool FileBrowserDropDelegate::acceptsDrops() const
{
    return m_viewModel && (m_viewModel->showsEntries() || m_viewModel->listsShownFolderAgain());
}

bool FileBrowserDropDelegate::validateDrop(const QMimeData& mimeData) const
{
    return mimeData.hasUrls() && acceptsDrops();
}

DropOperation FileBrowserDropDelegate::dropUpdated(const QMimeData& mimeData) const
{
    return BrowserDragMimeData::from(&mimeData) ? DropOperation::forbidden : DropOperation::copy;
}

bool FileBrowserDropDelegate::performDrop(const QMimeData& mimeData) const
{
    if (BrowserDragMimeData::from(&mimeData) || !acceptsDrops() || !m_transfers)
        return false;
    const QStringList ownFolders = ownFolderPaths();
    // The URLs of files another program promised arrive in a nested event loop, in which this delegate
    // and its pane may go, or the pane open another folder: only these copies are used after it, and
    // the files go into the folder they were dropped on while the pane still shows it, else nowhere.
    const QPointer<FileBrowserViewModel> viewModel = m_viewModel;
    const QPointer<TransferViewModel> transfers = m_transfers;
    const QString folder = viewModel->currentPath();
    QStringList paths = DroppedFileUploads::localPaths(mimeData.urls());
    if (!viewModel || !transfers || !(viewModel->showsEntries() || viewModel->listsShownFolderAgain())
        || viewModel->currentPath() != folder)
        return true;
    paths.removeIf([&ownFolders](const QString& path) {
        return std::any_of(ownFolders.cbegin(), ownFolders.cend(),
            [&path](const QString& folder) { return path.startsWith(folder); });
    });
    DroppedFileUploads::upload(paths, viewModel->currentPath(), *viewModel, *transfers);
    return true;
}
