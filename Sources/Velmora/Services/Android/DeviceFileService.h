#pragma once

#include "Models/Devices/DeviceInfo.h"
#include "Models/Devices/LiveDeviceInfo.h"
#include "Models/Files/FileItem.h"
#include "Models/Transfers/TransferProgress.h"
#include "Services/Android/ADBCommandRunner.h"
#include "Services/Android/ADBPushTarget.h"
#include "Services/Android/ADBToolLocator.h"
#include "Services/Android/ADBTransferProcess.h"
#include "Services/Android/MTPFolderReader.h"
#include "Services/Android/MTPFolderReadings.h"
#include "Services/Android/MTPHandleCache.h"
#include "Services/Android/MTPSession.h"
#include "Services/Android/MTPSessionTurns.h"
#include "Services/Android/MTPTransportFactory.h"
#include "Services/Android/MTPWork.h"
#include "Services/Android/PhoneFolderNames.h"
#include "Services/Android/StagedItem.h"
#include "Services/Android/StagingRegistry.h"
#include "Services/Devices/ConflictingAppChecker.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

class MTPClient;
class MTPReplaceRecord;

// Every file operation on an Android phone. Each call chooses its way anew: the adb tool when the phone
// is in Turbo Mode and the tool is found, otherwise (or when the tool's attempt does not succeed) MTP over
// a transport and client made for that one call, which open session 1, use the phone's first storage and
// are let go when the call ends (closing the session only on success).
//
// A phone serves one MTP session at a time, so the calls take turns on it (MTPSessionTurns): a call
// that needs MTP waits until the calls that reached the phone before it have ended their sessions, and
// never opens a second session while it holds one. Only fetchLiveDeviceInfo() does not wait: a refresh
// of the figures comes again soon. The calls that may wait take a stop token: its request ends the wait
// at once with OperationCancelled (the caller no longer wants the work: a folder left, a row cancelled,
// a pane closed, a sync pair removed), and a call whose stop was requested before its turn came sends
// the phone nothing. While a call waits, its pool thread does not count against the pool's limit
// (BlockingWait), so that the work that holds the phone, and the work asked for next, find a thread. A
// call whose session ends at a time-out of the phone ends the waits of the calls behind it with its
// error. Turns, handles and folder readings are kept per attached phone
// (DeviceInfo::attachedDeviceKey()): two phones that report one serial number never wait for each other.
// A folder whose handle is kept from earlier is used by its path only once the phone has confirmed that
// the path still names it (resolveMTPHandle()): the phone's own apps rename and replace folders.
//
// Every operation acts on the phone it is given and on no other: a record that does not name an Android
// phone (no identifier, or no USB vendor and product, which would let the transport pick whichever phone
// it finds first) is refused. The operations block: call them from a background task, never from the
// GUI thread.
class DeviceFileService {
public:
    struct Dependencies {
        MTPTransportFactory transportFactory;
        ADBToolLocator toolLocator;
        ConflictingAppChecker conflictChecker;
        // The private per-user folder in which the staging folder is made.
        QString privateRoot;
        // Time as transfers see it (upload estimates, the watch on adb push and pull).
        ADBTransferProcess::Clock clock = [] { return std::chrono::steady_clock::now(); };
        // How long stageItemForDrag() waits for its copy before it answers with an item still copying.
        std::chrono::milliseconds stagingWait { 2000 };
        // The per-user folder that a restart keeps, in which replaces over MTP are recorded until they
        // end; empty: they are recorded in the private folder, which a restart may empty.
        QString stateRoot;
    };

    // The name of the folder for files staged for dragging and previewing.
    static constexpr const char* stagingFolderName = "VelmoraAndroidStaging";
    // The name of the folder of the records of replaces over MTP that have not ended.
    static constexpr const char* replaceRecordFolderName = "mtp-replaces";
    // Status-form commands (mkdir, rm, mv) may work through a large tree on the phone.
    static constexpr std::chrono::milliseconds fileCommandTimeLimit { 600000 };
    // dumpsys and df answer at once; the device manager waits for them on every refresh.
    static constexpr std::chrono::milliseconds detailsCommandTimeLimit { 15000 };
    static constexpr quint32 sessionID = 1;
    // The exit status by which the rename and new-folder command lines say that the new name is taken
    // (EEXIST); mv and mkdir themselves end with 1 on their failures.
    static constexpr int nameTakenStatus = 17;
    // The exit status by which the new-folder command line says that the parent folder is not there
    // (ENOTDIR).
    static constexpr int missingFolderStatus = 20;
    // The exit status by which the delete command line says that nothing is at the path (ENOENT); rm
    // itself ends with 1 on its failures.
    static constexpr int missingItemStatus = 2;

    // The exit status by which the command line that puts a pushed file in place says that a folder
    // holds the file's name (EISDIR).
    static constexpr int folderInTheWayStatus = 21;

    // The process-wide service: USB transports, the tool at its install locations, the staging folder
    // under the per-user folder in the system's temporary directory, and the records of replaces in the
    // user's state folder. Made once, on first use.
    static DeviceFileService& shared();

    explicit DeviceFileService(Dependencies dependencies);
    DeviceFileService(const DeviceFileService&) = delete;
    DeviceFileService& operator=(const DeviceFileService&) = delete;

    // The entries of a folder, in the order the tool or the phone gives them, with paths that keep the
    // caller's folder path as their prefix ("/" and "" stand for "/sdcard"). No device (or a record that
    // names no Android phone) gives an empty list and touches nothing. A folder that cannot be read
    // throws VelmoraError: "Folder not found: <path>", "No storage available", or "Could not read the
    // folder <path>: <the MTP error>"; MTP failures are also logged as "MTP fetch notice: %s". When the
    // tool listed the folder as empty and the MTP attempt that follows fails, the folder is empty.
    // Entries whose phone-given names are not one plain component are left out. Over MTP every entry is
    // described, and kept as the folder's reading for later looks at it (MTPFolderReadings).
    // An entry whose date the phone does not tell is dated undatedAs (now, unless given); given nothing,
    // it stays without a date.
    QList<FileItem> listDirectory(const QString& path, const DeviceInfo& device,
        const std::optional<QDateTime>& undatedAs = QDateTime::currentDateTimeUtc(),
        const std::stop_token& stop = {}, const MTPWork& work = {});

    // What holds the name at path on the phone now, looked at by itself: nothing when no item holds it
    // (in any letter case, as the phone's storage finds names) or a folder on the way is not there.
    // Through the tool, one "ls -lad" of the path, whose row is read as a folder listing reads it (a
    // symbolic link as a folder); over MTP (also when the tool does not answer), the entry of the name
    // among the folder's handles (MTPFolderReader: the folder is not read whole again on the phone's
    // attachment), described anew by its handle, with the phone's spelling of the name, and its handle;
    // an entry of the reading that the phone's description shows under another name or in another folder
    // (its apps renamed it keeping its handle, or gave its handle number to another file) holds nothing,
    // and the folder is looked at again (MTPFolderReader::confirmedEntryNamed()). A look that gets no answer,
    // or an error for one, decides nothing: it throws. An entry whose date the phone does not tell is dated
    // undatedAs.
    std::optional<FileItem> lookAtItem(const QString& path, const DeviceInfo& device,
        const std::optional<QDateTime>& undatedAs = QDateTime::currentDateTimeUtc(),
        const std::stop_token& stop = {}, const MTPWork& work = {});

    // Makes the folder `name` in parentPath ("/" stands for "/sdcard"); a folder of that name that is
    // there already counts as made. Throws MissingFolder when parentPath is not there (it is never made
    // on the way), VelmoraError for a refused device or name or a phone without storage, and the MTP
    // library's errors as they come; OperationCancelled when stop is requested while it waits for the
    // phone.
    void createFolder(const QString& name, const QString& parentPath, const DeviceInfo& device,
        const std::stop_token& stop = {}, const MTPWork& work = {});
    // The same for a folder the user makes, who expects one that did not exist: refused with
    // ItemNameTaken when parentPath holds anything of that name already (made there since it was listed,
    // say), as "mkdir -p" would take an existing folder for the new one. Over MTP the folder's names are
    // read in the session that makes the folder; a failure to read them throws and makes nothing. A name
    // that some storages take for one the folder holds (PhoneFolderNames::Match::maybeSame) is refused
    // with PhoneNameClash::mayBeOneName() over MTP, and through the tool where the phone finds it taken.
    void createNewFolder(const QString& name, const QString& parentPath, const DeviceInfo& device,
        const std::stop_token& stop = {});
    // Deletes a file or a folder with its contents. An item that is not there throws VelmoraError
    // "Not found: <path>": through the tool when the phone has nothing at the path; over MTP an item
    // without a handle (one the tool listed), or with a handle of an earlier attachment of the phone (it
    // was plugged in again since the listing, and may give that handle to another object), is found by
    // its path, and one that is not there throws the same. Over MTP nothing is deleted unless the phone's
    // own description of the object shows it as the caller knows it (see locateItem()); otherwise
    // ItemNoLongerAsListed is thrown.
    void deleteFile(const FileItem& item, const DeviceInfo& device, const std::stop_token& stop = {},
        const MTPWork& work = {});
    // Deletes a folder over MTP only when it holds nothing, listed in the same session right before the
    // deletion (MTP deletes a folder with everything in it). Found by its path as deleteFile() does;
    // throws VelmoraError "<path> is not empty" when anything is inside.
    void deleteEmptyFolderOverMTP(const FileItem& folder, const DeviceInfo& device,
        const std::stop_token& stop = {}, const MTPWork& work = {});
    // Gives the item a new name in its folder; found by its path over MTP as deleteFile() does. Throws
    // VelmoraError "An item named "<name>" already exists" when the folder holds that name already,
    // instead of replacing that item, and PhoneNameClash::mayBeOneName() for a name that some storages
    // take for one the folder holds: over MTP always, through the tool where the phone finds it taken.
    // Over MTP the item, and an entry that holds the name, count only as the phone describes them now:
    // ItemNoLongerAsListed as deleteFile() throws it, and no refusal for an entry renamed since its folder
    // was read.
    void renameItem(const FileItem& item, const QString& newName, const DeviceInfo& device,
        const std::stop_token& stop = {}, const MTPWork& work = {});
    // Puts the item, keeping its name, into the folder destinationFolder ("/" stands for "/sdcard"),
    // with its contents. Throws VelmoraError "An item named "<name>" already exists" when that folder
    // holds the name already, instead of replacing that item (and PhoneNameClash::mayBeOneName() as
    // renameItem() does); "Folder not found: <path>" over MTP for a folder that is not there; and the
    // tool's or the phone's refusal of a folder moved into itself.
    void moveItem(const FileItem& item, const QString& destinationFolder, const DeviceInfo& device,
        const std::stop_token& stop = {});

    // Battery level and volumes; never fails: what could not be read is absent or empty. A phone that
    // another call of this service uses over MTP is not waited for: the answer then says that the phone
    // was in use (LiveDeviceInfo::phoneInUse) and holds what the tool read, if anything.
    LiveDeviceInfo fetchLiveDeviceInfo(const DeviceInfo& device);

    std::optional<QString> findAdbBinary() const;
    bool isAdbDeviceConnected(const std::optional<QString>& serial) const;
    bool isConflictingAppRunning() const;
    void killConflictingAgents() const;
    // The tool's listing of a folder; empty on any failure.
    QList<FileItem> fetchViaAdb(const QString& adbPath, const QString& path) const;
    // The shell command line that renames oldPath to newPath unless newPath names another item, in
    // which case it ends with nameTakenStatus and changes nothing.
    static QString renameCommandLine(const QString& oldPath, const QString& newPath);
    // The shell command line that removes what is at path, a folder with its contents; when nothing is
    // there it ends with missingItemStatus.
    static QString deleteCommandLine(const QString& path);
    // The shell command line that makes the folder folderPath inside parentPath unless parentPath is not
    // a folder, in which case it ends with missingFolderStatus and makes nothing.
    static QString createFolderCommandLine(const QString& parentPath, const QString& folderPath);
    // The same, ending with nameTakenStatus and making nothing when anything is at folderPath.
    static QString createNewFolderCommandLine(const QString& parentPath, const QString& folderPath);
    // The shell command line that puts the pushed file at temporaryPath in place of the file at
    // targetPath unless a folder is at targetPath, in which case it ends with folderInTheWayStatus and
    // moves nothing.
    static QString placeCommandLine(const QString& temporaryPath, const QString& targetPath);

    // An Android path as a path below the storage root: "/sdcard/DCIM" and "/storage/emulated/0/DCIM"
    // give "/DCIM", the roots themselves and "" give "/", "Music" gives "/Music"; anything else is kept.
    // White space in front of the path goes; at its end it belongs to the last name ("/sdcard/a.txt "
    // gives "/a.txt ").
    static QString normalizePath(const QString& path);

    // The handle of the folder at a normalised path on the device's storage, walking from the storage's
    // top level and remembering each folder found. A folder remembered from earlier is used once the
    // phone's description of it (and of each remembered folder above it) shows the name, folder and
    // storage that the path says; where it does not (the phone's apps renamed or moved it keeping its
    // handle), or the phone refuses to describe it (it says the handle is not there: deleted, maybe made
    // again), it and what was remembered below it are forgotten and the path is walked from there, each
    // folder found confirmed the same way. A folder is asked about once for the phone's sessions after the
    // first work.sessionsBefore (MTPWork: once for the caller's whole work); by default once in the
    // running session. Throws VelmoraError::fileIOError "Folder not found: " with shownPath
    // (the normalised path when empty) when a component is missing or names a file, and the client's
    // errors as they come.
    quint32 resolveMTPHandle(const QString& normalizedPath, MTPClient& client, quint32 storageID,
        const DeviceInfo& device, const QString& shownPath = {}, const MTPWork& work = {});

    // ---- Transfers ----
    //
    // Each transfer tries the adb tool first when the phone is in Turbo Mode and the tool is found
    // ("push" and "pull", watched every filePollInterval, or folderPollInterval for a folder pull), and
    // goes on over MTP in the same call when the tool does not succeed (a folder pull goes on item by
    // item). Progress callbacks run synchronously on the calling thread, in order, never after the call
    // has returned or thrown; they must be quick and must not call the service.
    //
    // Cancellation: a stop request ends a running push or pull (its child process is killed) and is
    // looked at between the chunks of an MTP transfer and between the entries of a folder; the call then
    // throws OperationCancelled. A download writes into a private folder beside its destination (inside
    // it, for a folder pull) and moves the finished file (or folder contents) into place, so a failed or
    // cancelled download leaves no partial file and keeps what was at the destination.

    // (bytes moved so far, bytes in total)
    using ByteProgress = std::function<void(qint64, qint64)>;
    // What an upload through the tool looks at by itself.
    enum class UploadChecks {
        // What holds the name on the phone (a file there is replaced only by a whole new one), and the
        // local file's LocalFileVersion before and after the copy (a push, or an MTP send).
        targetAndSource,
        // Neither: the caller sends under a fresh hidden name of its own making and handles a save made
        // meanwhile its own way (the sync, which sends a link to a file it holds open). A look at such a
        // name would cost a command per file of a sync and tell nothing.
        none,
    };
    using DirectoryProgress = std::function<void(const TransferProgress&)>;

    static constexpr std::chrono::milliseconds filePollInterval { 100 };
    static constexpr std::chrono::milliseconds folderPollInterval { 250 };
    // The upload estimate, used while the phone does not answer "stat": this rate, no less than
    // minimumEstimatedDuration for the whole file, and never beyond estimateCap of it.
    static constexpr qint64 estimatedPushRate = 20'971'520;
    static constexpr std::chrono::milliseconds minimumEstimatedDuration { 500 };
    static constexpr double estimateCap = 0.9;
    // A pull is ended when nothing more has arrived for this long: longer than the tool needs to list
    // a large tree on the phone before the first byte comes.
    static constexpr std::chrono::milliseconds transferStallLimit { 120000 };
    // A push cannot be measured for sure (the phone may not answer "stat"), so it is given the stall
    // limit plus its size at this rate, far below what USB carries.
    static constexpr qint64 slowestPushRate = 1'048'576;
    static constexpr std::chrono::milliseconds statTimeLimit { 10000 };

    // Sends a local file into the phone folder remoteParentPath ("/" stands for "/sdcard"), keeping its
    // name; a local folder goes to uploadDirectory(), with progress (completed + current file bytes,
    // total or 1). Whether the name is free is decided as the phone's storage decides it
    // (PhoneFolderNames): a name held in another case of ASCII letters is taken; one that only some
    // storages take for a name the folder holds is refused, naming both (PhoneNameClash::mayBeOneName()),
    // over MTP always, through the tool where the phone's own look finds it taken. Over MTP the folder
    // must exist ("Folder not found: <path>"), and is looked at before the file goes (its handles, and the
    // entries of those not read before on the phone's attachment: see MTPFolderReader); a file of the name
    // there is replaced (replaceOverMTP: it stays as it was when the new one does not arrive whole), a folder
    // of the name is not ("Cannot replace the folder <path> with a file"). What holds the name counts as the
    // phone describes it: a folder or a name that may be the same is refused only once the phone's own
    // description of it confirms the look, and the file to replace is described anew once the new one is
    // whole; one that the phone's apps renamed meanwhile keeping its handle (or whose handle number the
    // phone gave to another file) stays, and the new file takes the name beside it. A step of the replace
    // whose answer does not come is judged by a look at the folder: the upload succeeds when the new file
    // holds the name, and fails with the step's error otherwise, the phone's file under its name again; where
    // the phone went, the next session with it settles the replace. A replace whose record cannot be written
    // is not started: VelmoraError::fileIOError "<name> was not replaced: the replace could not be
    // recorded: ", naming the folder and why. A local file written while it is sent over MTP (its size or
    // modification time changed by its last byte) fails the upload with
    // LocalFileVersion::changedWhileSentDetail and leaves no object of it on the phone.
    //
    // Through the tool, a file that the phone holds under the name already (or may hold: a look that
    // fails tells nothing) stays as it is until the new one is whole: the push goes to a hidden
    // temporary file beside it (HiddenTemporaryName), which then takes the name; a push that stops
    // leaves the phone's file and no temporary. A free name is pushed to directly. A folder of the
    // name is never pushed into: VelmoraError::fileIOError "Cannot replace the folder <path> with a
    // file". Unless checks says otherwise, the local file is described (LocalFileVersion) before
    // the push and after it: when it changed meanwhile, what arrived is removed and the upload fails
    // with LocalFileVersion::changedWhileSentDetail().
    void uploadFile(const QString& localPath, const QString& remoteParentPath, const DeviceInfo& device,
        const ByteProgress& progress = {}, std::stop_token stop = {},
        UploadChecks checks = UploadChecks::targetAndSource, const MTPWork& work = {});
    // Copies a listed phone file to localPath (its own name included; missing folders on the way are
    // made). Over MTP it needs the item's handle ("No MTP handle for file <name>"); one of an earlier
    // attachment of the phone is not used, the file is found by its path as deleteFile() finds it.
    void downloadFile(const FileItem& item, const QString& localPath, const DeviceInfo& device,
        const ByteProgress& progress = {}, std::stop_token stop = {});
    // Recreates a local folder and everything below it inside the phone folder remoteParentPath, folders
    // before their contents; the first file that fails ends it (what was sent stays). Symbolic links
    // inside it are skipped with a logged line, on either route: one may lead anywhere on this computer.
    // Each file is sent as uploadFile() sends it, the names each phone folder holds read from one
    // listing of it, through the tool or over MTP (a look for each file only where that listing is not
    // complete, or shows only a name that some storages take for the file's). A second entry of one local
    // folder that the phone holds as one name with an earlier one (a.jpg beside A.jpg) ends it
    // (PhoneNameClash::notSentBeside()), the earlier one sent.
    void uploadDirectory(const QString& localPath, const QString& remoteParentPath, const DeviceInfo& device,
        const DirectoryProgress& progress, std::stop_token stop = {});
    // Copies the contents of a phone folder into the local folder localPath (made when missing): files
    // replace files of their name, folders merge. Item by item, a listing that fails (listDirectory()'s
    // errors) or a file that fails ends it, and the files copied before stay; entries whose names could
    // lead out of localPath are left out by the listing, and refused should one come through ("Unsafe
    // name from the device: <name>"). Entries that the tool lists as symbolic links are skipped with a
    // logged line: one that leads back to a folder above it would be copied for ever.
    void downloadDirectory(const FileItem& item, const QString& localPath, const DeviceInfo& device,
        const DirectoryProgress& progress, std::stop_token stop = {});

    // Bytes of a push of `size` bytes reported after `elapsed` while the phone gives no size: below the
    // size, at most estimateCap of it.
    static qint64 estimatedPushedBytes(qint64 size, std::chrono::steady_clock::duration elapsed);
    static std::chrono::milliseconds pushTimeLimit(qint64 size);

    // ---- Staging for drag and preview ----

    // Copies a phone file (or a folder with its contents) into the staging folder, at a path of its own
    // for this phone and path (a folder named by a hash of both, holding the item under its name), and
    // returns at once. Never throws: the returned item is ready, still copying (file() finishes when it
    // has ended), or failed (why: a refused device or name, no staging folder, or the copy's error). A
    // finished copy of the same phone and path whose size and date still match the item is handed out
    // without copying again; a copy that is running is shared. The caller wants the copy until `wanted` is
    // requested to stop (for good when it cannot be): a copy that no caller wants any more is stopped,
    // also while it waits for the phone (StagingCopyDemand). May be called on the GUI thread: the copy
    // runs on the pool for long work.
    StagedItem stageItem(const FileItem& item, const DeviceInfo& device, const std::stop_token& wanted);
    // stageItem() for a caller that wants the copy for good (a drag), which then waits for it at most
    // stagingWait (2 s by default), and no longer once stop is requested (the copy goes on).
    StagedItem stageItemForDrag(
        const FileItem& item, const DeviceInfo& device, const std::stop_token& stop = {});

    // The folder for staged files, made with mode 0700 under the private root (and made again by a copy
    // that finds it gone); absent when the private root could not be made or is not to be trusted.
    const std::optional<QString>& stagingDirectory() const { return m_stagingDirectory; }
    const MTPHandleCache& handleCache() const { return m_handleCache; }
    // The turns of the MTP sessions on each phone, by DeviceInfo::attachedDeviceKey().
    const MTPSessionTurns& sessionTurns() const { return m_turns; }
    // Forgets what is known of the phones of that identifier, none of which is in the device list any
    // more (their folders' handles and readings).
    void forgetDevice(const QString& udid);
    // A piece of work of many calls on the phone that begins now (MTPWork): given to each of its calls,
    // the phone is asked about each folder of their paths once for all of them.
    MTPWork beginWork(const DeviceInfo& device) const;

private:
    // Where an item is on the phone: its handle, its storage and its folder's handle, and the entries of
    // that folder when they had to be looked at to find it.
    struct LocatedItem {
        quint32 handle = 0;
        quint32 storageID = 0;
        quint32 parent = 0;
        std::optional<MTPFolderReader::Contents> siblings;
    };

    // Throws VelmoraError::deviceNotFound unless the record names one Android phone.
    static void requireDevice(const DeviceInfo& device);
    static bool isUsableDevice(const DeviceInfo& device);
    // The tool's path when the call is to go through it first.
    std::optional<QString> turboToolPath(const DeviceInfo& device) const;
    // Renames or moves oldPath to newPath with the tool: true when done, false when the caller is to go
    // on over MTP; throws the refusal of newName when newPath names another item.
    static bool moveViaAdb(
        const QString& adbPath, const QString& oldPath, const QString& newPath, const QString& newName);
    // After the phone found `name` taken in `folder`: the folder's own spelling when the folder's listing
    // shows only a name that some storages take for it (the phone's storage folds the two together), so
    // that the refusal names both; none when it holds the name for certain or shows nothing of it.
    static std::optional<QString> mayBeHolderViaAdb(
        const QString& adbPath, const QString& folder, const QString& name);
    // Runs one shell command line in the status form.
    static ADBCommandRunner::Result runShellCommand(const QString& adbPath, const QString& commandLine);
    // A client on a fresh transport for the device, with session 1 open, once the phone's turn has come
    // (a stop request ends the wait with OperationCancelled). The session holds the turn until it goes.
    MTPSession openMTPSession(const DeviceInfo& device, const std::stop_token& stop = {}) const;
    // The same at once, or none when another call uses the phone or waits for it.
    std::optional<MTPSession> openMTPSessionIfFree(const DeviceInfo& device) const;
    std::shared_ptr<MTPTransportProtocol> makeTransport(const DeviceInfo& device) const;
    MTPSession startSession(
        const DeviceInfo& device, MTPSessionTurn turn, std::shared_ptr<MTPTransportProtocol> transport) const;
    // Looks at the phone's folders over the client's session, with what earlier looks read.
    MTPFolderReader readerFor(MTPClient& client, const DeviceInfo& device) const;
    // The phone's first storage; a phone without one has its session closed and throws "No storage
    // available".
    static quint32 firstStorage(MTPClient& client);
    // The item's handle when it names the item in the client's session: it was listed over the attachment
    // the session runs on. After the phone was plugged in again the same handle may name another object.
    // A handle that comes without its attachment (an item put together by its user, not listed) is
    // taken as it is.
    static std::optional<quint32> handleInSession(const FileItem& item, const MTPClient& client);
    // The item by its handle when it has one of this session (handleInSession), otherwise by its path:
    // its folder is resolved and the entry of its name (and, for a listed item, of its kind) looked up
    // there. Throws "Not found: <path>" when there is no such entry. Either way the phone's own
    // description of the handle must show the item as it is known (a listing or a reading is a picture
    // of the past: the phone's apps rename files keeping their handles, and give removed objects' handle
    // numbers to new ones): by its handle, one GetObjectInfo, and ItemNoLongerAsListed (the readings
    // corrected) when it does not (showsAsListed()) or the phone says that the handle is gone
    // (MTPFolderReader::goneAnswer()); by its path, the entry confirmed
    // (MTPFolderReader::confirmed()), the folder looked at again where the phone describes it otherwise.
    LocatedItem locateItem(
        const FileItem& item, MTPFolderReader& reader, const DeviceInfo& device, const MTPWork& work = {});
    // Whether the phone's description of the folder `handle` shows it as `name` in `parent` on the
    // storage; where it shows otherwise the readings take the description. False also where the phone
    // refuses to describe it (the handle is not there); a phone that does not answer throws.
    static bool showsFolderAt(
        MTPFolderReader& reader, quint32 handle, quint32 storageID, quint32 parent, const QString& name);
    // The folder at a canonical path as it was found: the handle the cache keeps for it (a listing of its
    // parent, or a walk, found it there), not confirmed again; else the folder there now
    // (resolveMTPHandle()). It tells whether an object is in the folder in which a listing showed it: a
    // folder the phone's apps renamed since holds the same objects, and a new folder of the path other
    // ones.
    quint32 listedFolderHandle(
        const QString& canonical, MTPClient& client, quint32 storageID, const DeviceInfo& device);
    // Whether the phone's own description of a handle shows the item it stands for where the item is
    // known: under the item's name (as the phone's storage compares names), in the folder in which it was
    // listed (listedFolderHandle() of the item's folder path) on the storage it was listed from
    // (FileItem::mtpStorage; at the top level of an item that does not tell, the first storage, which
    // listings show), and, for a listed item, of its kind.
    bool showsAsListed(
        const MTPObjectInfo& info, const FileItem& item, MTPClient& client, const DeviceInfo& device);
    // As MTPFolderReader::confirmedEntryNamed(), for a look taken after the phone refused to make an
    // entry of the name in folder: a look that fails finds nothing, so that the refusal stands (the
    // caller rethrows it).
    static std::optional<MTPFolderReader::Entry> entryBehindRefusal(
        MTPFolderReader& reader, quint32 storageID, quint32 folder, const QString& name);
    // Throws "An item named ..." (after closing the session) when the item's folder holds newName, and
    // PhoneNameClash::mayBeOneName() when it holds only a name that may be the same; an entry of the
    // name counts only once the phone's own description of it confirms it (MTPFolderReader).
    static void requireFreeName(MTPFolderReader& reader, const LocatedItem& item, const QString& newName);
    // lookAtItem() over MTP.
    std::optional<FileItem> lookAtItemOverMTP(const QString& path, const DeviceInfo& device,
        const std::optional<QDateTime>& undatedAs, const std::stop_token& stop, const MTPWork& work);
    // Makes a folder; with onlyNew, refuses a name that parentPath holds already.
    void makeFolder(const QString& name, const QString& parentPath, const DeviceInfo& device, bool onlyNew,
        const std::stop_token& stop = {}, const MTPWork& work = {});

    struct FolderListing {
        QList<FileItem> items;
        QSet<QString> linkPaths; // the items that the tool listed as symbolic links
    };
    // listDirectory() with the links it found; a stop request ends a wait for the phone.
    FolderListing listFolder(const QString& path, const DeviceInfo& device,
        const std::optional<QDateTime>& undatedAs = QDateTime::currentDateTimeUtc(),
        const std::stop_token& stop = {}, const MTPWork& work = {});
    QList<FileItem> listOverMTP(const QString& path, const DeviceInfo& device,
        const std::optional<QDateTime>& undatedAs, const std::stop_token& stop, const MTPWork& work);
    void readDetailsViaAdb(const QString& adbPath, LiveDeviceInfo& details) const;
    void readDetailsOverMTP(const DeviceInfo& device, LiveDeviceInfo& details) const;

    // Transfers.
    // The phone folder that receives an upload: one trailing "/" is dropped from a path that has more.
    static QString uploadParent(const QString& remoteParentPath);
    // The phone path of an item named `name` uploaded into that folder ("/" stands for "/sdcard").
    static QString uploadTarget(const QString& parent, const QString& name);
    // knownTarget: what the caller's listing shows at the target, if it could tell; else the route looks.
    void uploadSingleFile(const QString& localPath, const QString& remoteParentPath, const DeviceInfo& device,
        const ByteProgress& progress, const std::stop_token& stop, UploadChecks checks,
        std::optional<PhoneFolderNames::Kind> knownTarget = std::nullopt, const MTPWork& work = {});
    // The names a phone folder holds, read with the tool when given, else over MTP; nothing when they
    // could not all be read. A phone that left MTP unanswered throws its error; a stop request ends a wait
    // for the phone with OperationCancelled.
    std::optional<PhoneFolderNames> namesInFolder(const QString& folder, const DeviceInfo& device,
        const std::optional<QString>& adbPath, const std::stop_token& stop, const MTPWork& work = {});
    // The names of the folder's children in the client's session; nothing when one of them cannot be
    // described. A listing that fails throws the client's error.
    static std::optional<PhoneFolderNames> namesOverMTP(
        MTPFolderReader& reader, quint32 storageID, quint32 folder);
    // Pushes to `pushed`: the target itself, or a temporary file beside it that takes the target's name
    // once whole. True when done, false when the caller is to go on over MTP.
    bool pushViaAdb(const QString& adbPath, const QString& localPath, const QString& target,
        const QString& pushed, qint64 size, UploadChecks checks, const ByteProgress& progress,
        const std::stop_token& stop) const;
    // knownTarget as for uploadSingleFile(); unknown, the folder is looked at in the upload's session.
    void uploadOverMTP(const QString& localPath, const QString& name, const QString& parent,
        const DeviceInfo& device, const ByteProgress& progress, const std::stop_token& stop,
        UploadChecks checks, std::optional<PhoneFolderNames::Kind> knownTarget, const MTPWork& work);
    // Sends the upload's file as an object of the given name into the upload's folder; gives its handle
    // (0 when the phone does not name it).
    using SendFile = std::function<quint32(const std::string& objectName)>;
    // The phone's file that the upload replaces, as the phone describes it once the new file is whole
    // (MTPFileReplace::Replaced).
    using ReplacedFile = std::function<std::optional<quint32>()>;
    // Puts the file that send() sends in place of the phone's file that replaced() names in `folder`
    // (folderPath, normalised), named `name` (MTPFileReplace), recorded until it has ended
    // (MTPReplaceRecord); where replaced() names none, the new file takes the free name. The phone's file
    // keeps its name until the new one has all of its bytes, and gets it back should the new one not
    // take it; a step whose answer is lost is judged by a look at the folder. Nothing is sent when the
    // record cannot be written.
    void replaceOverMTP(MTPFolderReader& reader, const DeviceInfo& device, quint32 storageID,
        const QString& folderPath, quint32 folder, const ReplacedFile& replaced, const QString& name,
        const SendFile& send);
    // Finishes or undoes the replaces on this phone that earlier sessions recorded and did not end (the
    // phone went midway), so that each file is found under its own name again. Failures are logged;
    // what could not be settled stays recorded for the next session. A record goes only once the hidden
    // copies it names were found (its folder in any letter case) and settled: one whose copies this phone
    // does not show (another phone that reports the same identifier, a folder renamed or gone) stays, is
    // looked for again on the next attachment only, and goes once its copies have not been found for
    // MTPReplaceRecord::expiry.
    void settleEarlierReplaces(MTPClient& client, const DeviceInfo& device) const;
    // The records of the phone's replaces that no running replace holds, each locked and read: in the
    // record folder, and in the one where earlier versions kept them.
    std::vector<std::unique_ptr<MTPReplaceRecord>> idleReplaceRecords(const QString& udid) const;
    // Deletes the object (found by its name in `folder` when its handle is 0); a failure is logged only.
    static void deleteQuietly(
        MTPFolderReader& reader, quint32 storageID, quint32 folder, quint32 handle, const std::string& name);
    bool pullViaAdb(const QString& adbPath, const FileItem& item, const QString& localPath,
        const ByteProgress& progress, const std::stop_token& stop) const;
    void downloadOverMTP(const FileItem& item, const QString& localPath, const DeviceInfo& device,
        const ByteProgress& progress, const std::stop_token& stop);
    bool pullFolderViaAdb(const QString& adbPath, const FileItem& item, const QString& localPath,
        const DirectoryProgress& progress, const std::stop_token& stop) const;
    void downloadItemByItem(const FileItem& item, const QString& localPath, const DeviceInfo& device,
        const DirectoryProgress& progress, const std::stop_token& stop);
    void copyForStaging(const FileItem& item, const DeviceInfo& device, const QString& stagedPath,
        const std::stop_token& stop);

    MTPTransportFactory m_transportFactory;
    ADBToolLocator m_toolLocator;
    ConflictingAppChecker m_conflictChecker;
    // Mutable: opening a session (in const operations too) may find a re-plugged phone's handles stale.
    mutable MTPHandleCache m_handleCache;
    mutable MTPFolderReadings m_folderReadings;
    // The replace records whose copies were looked for and not found, by their temporary name, with the
    // attachment of that look on each attached phone (DeviceInfo::attachedDeviceKey()) that reports the
    // record's identifier: they are not looked for again on that phone until it is plugged in again.
    mutable std::mutex m_missedReplacesMutex;
    mutable QHash<QString, QHash<QString, QString>> m_missedReplaces;
    // The attached phones whose folders the caches above keep, by identifier, for forgetDevice().
    mutable std::mutex m_phoneKeysMutex;
    mutable QMultiHash<QString, QString> m_phoneKeys;
    std::optional<QString> m_stagingDirectory;
    // Where replaces over MTP are recorded until they end (MTPReplaceRecord): in the state folder (without
    // one, the private folder), made when a replace needs it.
    QString m_replaceRecordRoot;
    QString m_replaceRecordFolder;
    // Where earlier versions recorded them, in the private folder: records a restart spared are settled.
    std::optional<QString> m_earlierReplaceRecordFolder;
    ADBTransferProcess::Clock m_clock;
    std::chrono::milliseconds m_stagingWait;
    // Mutable: the details of a phone (a const operation) take their turn too. Before the staging
    // copies, so that it outlives their sessions.
    mutable MTPSessionTurns m_turns;
    // Last, so that it goes first: its running copies use the members above.
    StagingRegistry m_staging;
};
