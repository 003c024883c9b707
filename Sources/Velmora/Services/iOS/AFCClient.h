#pragma once

#include "Bridge/AFCFileInfo.h"
#include "Bridge/CTypes.h"
#include "Models/Files/FileItem.h"
#include "Models/Transfers/TransferProgress.h"
#include "Platform/SerialQueue.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>

class LockdownSession;
class QFile;

// File access to the documents container of one app on one iOS device: house_arrest vends the
// container, AFC lists it, changes it and moves files in and out. Share one client among its users
// through a std::shared_ptr; it frees the AFC client, then the house_arrest client, when the last
// user lets it go. It keeps nothing of the session it was made from.
//
// Every operation blocks its caller and must not be called on the GUI thread. The library calls of
// each operation, and each whole file transfer, run as one item on the client's own serial queue
// ("com.velmora.afc"), so a listing asked for during a transfer waits until the transfer has ended,
// while different clients work in parallel. Folder transfers run one such item per folder and file.
//
// Progress: callbacks are called synchronously, in order, and never after the operation has returned
// or thrown: a file's chunk reports on the client's queue thread, a folder transfer's own reports
// (start, each finished file) on the calling thread, never two at once. They must be quick and must
// not call the client. A receiver that lives on the GUI thread posts each report to itself
// (runOnThreadOf); as the reports are posted before the operation's completion is, they arrive before
// it, and a receiver drops any report for a job that has already ended.
//
// Cancellation: transfers take a std::stop_token, looked at before the device is touched, before
// every upload chunk, after every download chunk, after the loop and between the entries of a folder;
// a file transfer still waiting on the queue behind other work is dropped at the request, without
// waiting for its turn. The end of the application cancels an upload as its stop does, and waits for
// it (TransferProcessRegistry), so that its hidden part does not stay on the device; an upload asked for
// once the application is ending is cancelled before it starts. A cancelled transfer throws
// OperationCancelled. Everything else throws VelmoraError.
class AFCClient {
public:
    // (bytes of the file moved so far, the file's total)
    using ByteProgress = std::function<void(qint64, qint64)>;
    using DirectoryProgress = std::function<void(const TransferProgress&)>;
    // Called on the client's queue just before an upload's last step, with what the device then says
    // of the target (nothing when it is not there); it must not call the client. Throwing keeps the
    // target as it is: the temporary file is removed and the exception reaches the caller. A look at
    // the target that fails is thrown in the same way, without calling the check.
    using ReplaceCheck = std::function<void(const std::optional<AFCFileInfo>& target)>;

    static constexpr const char* houseArrestService = "com.apple.mobile.house_arrest";
    static constexpr const char* queueLabel = "com.velmora.afc";
    // Every chunk of a file transfer, in both directions.
    static constexpr qint64 chunkSize = 1'048'576;
    // Tried in this order when the device refuses to list the container's root.
    static const QStringList rootFallbackPaths;

    // Starts house_arrest on the session, vends the app's documents ("VendDocuments", and
    // "VendContainer" only when the first command cannot be sent) and opens AFC on that connection.
    // Throws VelmoraError: serviceStartFailed from the session, houseArrestFailed ("Client creation
    // failed: <code>", "VendDocuments/VendContainer failed: <code>", "Device error: <text>") or the
    // afcError of the AFC client's creation. A failed construction closes what it opened.
    AFCClient(LockdownSession& session, const QString& bundleId);
    ~AFCClient();

    AFCClient(const AFCClient&) = delete;
    AFCClient& operator=(const AFCClient&) = delete;

    const QString& bundleId() const { return m_bundleId; }
    // "/" until a listing of the root had to fall back; then the fallback path that worked.
    QString workingRootPath() const;

    // The entries of one folder, folders first, each kind sorted by name (localized, ignoring case;
    // equal names keep the device's order). Listing "/" or "" where the device refuses the root with
    // permDenied or objectNotFound lists the first of rootFallbackPaths that works instead. Names that
    // are not one plain component (empty, ".", "..", holding "/") are left out with a logged warning.
    QList<FileItem> listContents(const QString& path);
    // What the device tells of one item; nothing when the device finds nothing there. Any other answer
    // that describes nothing (a failure, no answer at all) throws its afcError.
    std::optional<AFCFileInfo> itemInfo(const QString& path);
    // Gives a file or folder the modification date; throws the afcError of a refusal.
    void setModificationDate(const QString& path, const QDateTime& date);
    // Makes every missing folder on the way too. An existing folder counts as success; an existing file
    // of that name throws VelmoraError::fileIOError "Cannot create the folder <path>: a file of that name
    // exists".
    void createDirectory(const QString& path);
    // Makes one new folder at path for the user, who expects a folder that did not exist: the device
    // reports success for a folder that exists already, so what is at path is looked at first, and
    // anything there (made since the folder was listed, say) is refused with ItemNameTaken. A look that
    // fails otherwise than with "not found" tells nothing and throws its afcError, making nothing.
    void createNewDirectory(const QString& path);
    // Whether path names an existing folder (false for nothing there, or a file). Throws afcError for
    // any other answer of the device.
    bool isFolder(const QString& path);
    // Deletes a file or a folder with everything inside; stops at the first failure.
    void removePath(const QString& path);
    // Deletes a file or an empty folder, never anything inside one: a folder that is not empty stays,
    // with afcError(dirNotEmpty).
    void removeFileOrEmptyFolder(const QString& path);
    // Refuses a target that exists (VelmoraError::fileIOError "An item named "<name>" already exists"),
    // which the device would replace; a change of letter case alone is let through.
    void renamePath(const QString& from, const QString& to);

    // Sends a local file to remotePath (created or replaced) in chunks, each written to its end,
    // reporting (written, the local file's size) after each. The bytes go to a hidden temporary file in
    // remotePath's folder that is renamed over remotePath once all of them are there. A write that the
    // device refuses ends the upload with afcError of its status, a write that takes nothing with
    // afcError(writeError). A local file whose size or modification time (LocalFileVersion of the open
    // file) after the last byte differs from those at the start was written to on the way: it fails with
    // VelmoraError::fileIOError(LocalFileVersion::changedWhileSentDetail(localPath)), whatever its sizes.
    // A failed or cancelled upload removes the temporary file (when the device is still there to do it)
    // and leaves remotePath as it was. A local file that cannot be opened throws
    // VelmoraError::fileIOError "Cannot open local file for reading: <path> (<the system's reason>)".
    // temporaryName: the temporary file's name (HiddenTemporaryName), for a caller that notes it before
    // the upload starts; empty for a new one.
    void uploadFile(const QString& localPath, const QString& remotePath, const ByteProgress& progress = {},
        std::stop_token stopToken = {}, const ReplaceCheck& beforeReplacing = {},
        const QString& temporaryName = {});
    // As uploadFile(), reading from the start of a local file that the caller holds open, whatever its
    // name (localPath, shown in errors) leads to meanwhile. The descriptor stays the caller's. The caller
    // looks for a file written to on the way itself: here only a count of bytes read that differs from
    // the file's size at the start fails, with afcError(writeError).
    void uploadOpenFile(int localDescriptor, const QString& localPath, const QString& remotePath,
        const ByteProgress& progress = {}, std::stop_token stopToken = {},
        const ReplaceCheck& beforeReplacing = {}, const QString& temporaryName = {});
    // Copies remotePath to localPath (folders on the way created), reporting (received, the larger of
    // fileSize and received) after each chunk. The bytes go to a temporary file beside localPath that
    // replaces it only once the whole file has arrived: a failed or cancelled download leaves no
    // partial file and never loses a file that was there before. A temporary file that cannot be made
    // throws VelmoraError::fileIOError "Cannot open local file for writing: <path> (<the system's reason>)".
    void downloadFile(const QString& remotePath, const QString& localPath, qint64 fileSize,
        const ByteProgress& progress = {}, std::stop_token stopToken = {});
    // The first bytes of a file from one read: at most maxBytes, fewer when the file is shorter.
    QByteArray readSampleBytes(const QString& remotePath, quint32 maxBytes);

    // Recreates a local folder tree at remotePath (the folder itself, not its parent), folders before
    // their contents, sorted by path; stops at the first folder or file that fails and throws its error.
    // Links inside the tree, to files, to folders or to nothing, are passed over.
    void uploadDirectory(const QString& localPath, const QString& remotePath,
        const DirectoryProgress& progress = {}, std::stop_token stopToken = {});
    // Copies a container folder tree into localPath (created if missing). A file or folder listing that
    // fails, or an entry whose path could lead outside localPath, is logged and passed over, the rest
    // is copied, and the call then fails with VelmoraError::fileIOError naming how many items failed
    // and the first of them. Entries with unusable names are left out by the listing, as everywhere.
    void downloadDirectory(const QString& remotePath, const QString& localPath,
        const DirectoryProgress& progress = {}, std::stop_token stopToken = {});

private:
    struct Failure {
        QString path;
        QString reason;
    };
    struct RemoteWalk {
        QList<FileItem> items; // pre-order: each folder directly followed by its contents
        QList<Failure> failures; // folders that could not be listed
    };

    // What tells an upload that its local file was written to while it was read.
    enum class SourceCheck {
        // Its size or modification time after the last byte differs from those at the start.
        version,
        // Only a count of bytes read that differs from its size at the start.
        byteCount,
    };

    // The upload of both uploadFile() and uploadOpenFile(), from localFile (open, at its start).
    void uploadFrom(QFile& localFile, SourceCheck sourceCheck, const QString& localPath,
        const QString& remotePath, const ByteProgress& progress, std::stop_token stopToken,
        const ReplaceCheck& beforeReplacing, const QString& temporaryName);
    // The AFC handle; afcError(serviceNotConnected) without one. Only on the queue.
    afc_client_t connection() const;
    static AFCFileInfo getFileInfo(afc_client_t afc, const QString& path);
    // Nothing when the device finds nothing at path; throws afcError for any other failure.
    static std::optional<AFCFileInfo> describedItem(afc_client_t afc, const QString& path);
    static void recursiveDeleteSync(afc_client_t afc, const QString& path);
    // Something other than the item at `from` has the name `to`.
    static bool isNameTaken(afc_client_t afc, const QString& from, const QString& to);
    void setWorkingRootPath(const QString& path);

    RemoteWalk collectRemoteFiles(const QString& path);
    void walkRemote(const QString& path, RemoteWalk& walk);

    // Declared in the order of freeing backwards: the queue stops first, then AFC, then house_arrest.
    HouseArrestClientPtr m_houseArrest;
    AFCClientPtr m_afc;
    const QString m_bundleId;
    mutable std::mutex m_rootMutex;
    QString m_workingRootPath = QStringLiteral("/");
    SerialQueue m_queue { queueLabel };
};
