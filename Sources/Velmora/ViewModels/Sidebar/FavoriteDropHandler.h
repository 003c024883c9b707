#pragma once

#include "Models/Devices/DeviceFavorite.h"
#include "Models/Devices/DeviceInfo.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class AFCClient;
class QMimeData;
class TransferViewModel;

// Files and folders dropped from the file manager onto a favourite become uploads into the
// favourite's folder, one per dropped item in the drag's order, through the window's transfer queue.
// An Android phone is reached through the Android file service. For an iOS favourite the drop first
// opens a lockdown session and an AFC client for the favourite's app in a background task (the
// handshake retries and may take seconds) and lends that one client to every upload of the drop; when
// it cannot be opened, the user is told through dropFailed and nothing is queued.
//
// Lives on the GUI thread. It outlives the rows it serves, so a background open that ends after its
// row was rebuilt still queues its uploads.
class FavoriteDropHandler : public QObject {
    Q_OBJECT

public:
    // Opens an AFC client for an app's container; blocks, throws VelmoraError.
    using AFCOpener = std::function<std::shared_ptr<AFCClient>(const QString& udid, const QString& bundleId)>;

    static inline const QString consoleErrorPrefix = QStringLiteral("FavoriteDropDelegate iOS AFC error: ");

    // transferQueue may be absent (or go away): drops are then taken and nothing is queued.
    explicit FavoriteDropHandler(
        TransferViewModel* transferQueue, AFCOpener openAFC = openAFCOverLockdown, QObject* parent = nullptr);

    // A drag is offered to a favourite when it carries URLs and is not a drag of browser entries, whose
    // files exist only once they are asked for. Decided by the drag's formats alone: asking a drag for
    // its URLs may fetch them, so they are read only at the drop.
    static bool acceptsDrag(const QMimeData& mimeData);
    // The dropped local files and folders, in the drag's order; other URLs are skipped.
    static QStringList droppedPaths(const QMimeData& mimeData);

    // True when the drop is taken (it carried local files). Android uploads are queued before it
    // returns; iOS uploads once the background open has ended. A failed open is also told on standard
    // output, a line that begins with consoleErrorPrefix.
    bool performDrop(const DeviceFavorite& favorite, const DeviceInfo& device, const QMimeData& mimeData);

    static std::shared_ptr<AFCClient> openAFCOverLockdown(const QString& udid, const QString& bundleId);

signals:
    // The uploads of one drop are queued (jobCount of them).
    void uploadsQueued(int jobCount);
    // The favourite's folder could not be opened; message is for the user.
    void dropFailed(const QString& message);

private:
    void queueIOSUploads(const DeviceFavorite& favorite, const DeviceInfo& device, const QStringList& paths);
    int enqueueAll(const DeviceFavorite& favorite, const QStringList& paths,
        const std::shared_ptr<AFCClient>& afc, const std::optional<DeviceInfo>& androidDevice);

    QPointer<TransferViewModel> m_transferQueue;
    AFCOpener m_openAFC;
};
