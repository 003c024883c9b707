#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

class FileBrowserViewModel;
class TransferViewModel;

// Local files and folders dropped on a browser pane, uploaded through the window's transfer queue.
namespace DroppedFileUploads {

// The local paths of urls, in their order; anything that is not a local file is passed over.
QStringList localPaths(const QList<QUrl>& urls);

// Queues one upload per path into the device folder `folder`, in the given order, each keeping its
// name: through the pane's AFC client on an iOS pane, to the pane's phone on an Android pane.
QList<QUuid> upload(const QStringList& paths, const QString& folder, const FileBrowserViewModel& pane,
    TransferViewModel& transfers);

} // namespace DroppedFileUploads
