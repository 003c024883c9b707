#pragma once

#include "Models/Files/FileItem.h"
#include "ViewModels/Browser/FilePromiseMimeData.h"

#include <QList>

#include <memory>

class FileBrowserViewModel;
class TransferViewModel;

// What a drag out of a browser pane carries, for the list and the grid alike.
namespace BrowserDragSource {

// The entries a press on `pressed` drags: the pane's selection as shown, in that order, when pressed is
// selected and at least two entries are; else pressed alone.
QList<FileItem> itemsToDrag(const FileItem& pressed, const FileBrowserViewModel& pane);

// The drag of those entries: one file promise each, fetched through the window's transfer queue from
// the pane's device (its AFC client on an iOS pane, the phone on an Android pane), and the pane and
// identities for the browser's own drop targets.
std::unique_ptr<FilePromiseMimeData> mimeData(const QList<FileItem>& items, const FileBrowserViewModel& pane,
    TransferViewModel& transfers, FilePromiseMimeData::FolderMaker makeFolder = {});

} // namespace BrowserDragSource
