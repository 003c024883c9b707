#pragma once

#include <QMimeData>
#include <QPointer>
#include <QString>
#include <QStringList>

class FileBrowserViewModel;

// What a drag that begins in a browser pane carries besides its files: the pane it began in, the device
// that pane shows and the identities of the dragged entries (FileItem::id(), as the pane's selection
// holds them). A drop target moves entries only for a drag of its own pane and device, and then only
// the entries the drag carries; any other drag, from another window or pane or from another program,
// is a drop from outside.
//
// Drags out of a pane build their mime data as this class or one derived from it (which may add file
// formats that are produced lazily). Only a drag within this process hands its targets this very
// object, so a target recognises its own pane by the object, never by bytes that another program could
// send. The identities are also given as the format itemIdsFormat (one per line), so that the drag has
// a format of its own whatever else it carries.
class BrowserDragMimeData : public QMimeData {
    Q_OBJECT

public:
    static inline const QString itemIdsFormat = QStringLiteral("application/x-velmora-browser-items");

    BrowserDragMimeData(const FileBrowserViewModel* sourcePane, QString deviceUDID, QStringList itemIds);

    // The browser drag behind a drop's mime data, or null for any other drag.
    static const BrowserDragMimeData* from(const QMimeData* mimeData);

    // Null once the pane is gone.
    const FileBrowserViewModel* sourcePane() const { return m_sourcePane.data(); }
    const QString& deviceUDID() const { return m_deviceUDID; }
    const QStringList& itemIds() const { return m_itemIds; }

    // The drag began in that pane (still alive) while it showed that device.
    bool isFrom(const FileBrowserViewModel& pane, const QString& deviceUDID) const;

private:
    QPointer<const FileBrowserViewModel> m_sourcePane;
    QString m_deviceUDID;
    QStringList m_itemIds;
};
