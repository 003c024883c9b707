#pragma once

#include "ViewModels/Browser/DropOperation.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class FileBrowserViewModel;
class QMimeData;
class TransferViewModel;

// The drop rules of a browser pane's whole content (the listing's background and every content state):
// local files dragged in from another program are uploaded into the folder on screen, in the order of
// the drag, except files of the application's own temporary folders (preview copies and Android staging,
// which a drag out may have handed around). A drag that began in any browser pane of this process is
// refused here: it moves entries only onto a folder. While the pane shows no entries (it is loading
// another folder, shows a failure or the guide of a locked phone) every drop is refused: the folder on
// record may be one the user has just left, or one missing on the device. A pane that lists again the
// folder whose entries it showed takes drops into that folder, also behind its loading page.
//
// Lives on the GUI thread; reads the folder on screen at the drop.
class FileBrowserDropDelegate {
public:
    // privateRoot: the per-user private folder that holds the application's temporary folders; the
    // application's own when empty.
    FileBrowserDropDelegate(QPointer<FileBrowserViewModel> viewModel, QPointer<TransferViewModel> transfers,
        QString privateRoot = {});

    // Whether the pane takes drops at all now: it shows its entries (an empty folder counts), or lists
    // again the folder whose entries it showed.
    bool acceptsDrops() const;
    bool validateDrop(const QMimeData& mimeData) const;
    DropOperation dropUpdated(const QMimeData& mimeData) const;
    // True when the drop was taken: the uploads (possibly none) were queued.
    bool performDrop(const QMimeData& mimeData) const;

    // The application's temporary folders whose files are never uploaded from here. The test is a plain
    // prefix test on the path, as the folders are named without a trailing separator.
    QStringList ownFolderPaths() const;

private:
    QPointer<FileBrowserViewModel> m_viewModel;
    QPointer<TransferViewModel> m_transfers;
    QString m_privateRoot;
};
